#include "installer/destination_names.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "installer/copy_names.hpp"
#include "platform/copy_target.hpp"
#include "text/windows_names.hpp"

namespace installer {
namespace {

// Whether the two files hold the same bytes, read as they are now; a file
// that cannot be read to its end holds other bytes.
bool same_bytes(platform::ReadFile& a, platform::ReadFile& b) {
  if (a.size() != b.size()) return false;
  std::array<std::uint8_t, 65536> left{};
  std::array<std::uint8_t, 65536> right{};
  for (std::uint64_t done = 0; done < a.size();) {
    const std::size_t n = a.read_at(done, left);
    if (n == 0 || b.read_at(done, std::span(right).first(n)) != n ||
        !std::equal(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n), right.begin())) {
      return false;
    }
    done += n;
  }
  return true;
}

// What a file of the destination is to a picture's copy.
enum class Match { same, other_bytes, no_file };

class Destination {
 public:
  Destination(const platform::Folder& folder, const std::vector<std::string>& own_names)
      : folder_(folder) {
    for (const std::string& name : folder.entries().value_or(std::vector<std::string>{})) {
      // A copy's temporary file of another run is no file of the user's.
      if (name.starts_with(platform::CopyTarget::kTemporaryStart)) continue;
      names_[text::name_key(name)].push_back(name);
      taken_.take(name);
    }
    for (const std::string& name : own_names) {
      taken_.take(name);
      copies_.take(name);
    }
  }

  // What the destination holds under names that Windows takes for this one
  // (a Linux folder may hold several): the name of the very file or bytes of
  // the picture among them, else of another file, else of something that is
  // no file; nothing where it holds none.
  std::optional<std::pair<Match, std::string>> holding(std::string_view name,
                                                       const Picture& picture) const {
    const auto found = names_.find(text::name_key(name));
    if (found == names_.end()) return std::nullopt;
    std::pair<Match, std::string> best{Match::no_file, found->second.front()};
    for (const std::string& held : found->second) {
      const Match seen = match(held, picture);
      if (seen == Match::same) return std::pair{seen, held};
      if (seen == Match::other_bytes && best.first == Match::no_file) best = {seen, held};
    }
    return best;
  }

  Match match(const std::string& held, const Picture& picture) const {
    auto there = folder_.open_file(held);
    if (!there) return Match::no_file;
    if (there->seen().volume == picture.seen.volume && there->seen().index == picture.seen.index)
      return Match::same;
    // Of another length than the picture as it was examined, it holds other
    // bytes (and a picture changed since is examined again when it is copied).
    if (there->size() != picture.size()) return Match::other_bytes;
    auto own = picture.folder->open_file(picture.name);
    return own && same_bytes(*own, *there) ? Match::same : Match::other_bytes;
  }

  // The numbered name of the copy under which the destination holds its
  // bytes already, if any: one that an earlier run's "Keep both" gave it.
  std::optional<std::string> kept_before(const Picture& picture,
                                         const std::string& own_name) const {
    for (unsigned n = 2;; ++n) {
      const std::string numbered = text::numbered_name(own_name, n);
      const auto held = holding(numbered, picture);
      if (!held) return std::nullopt;
      // Another copy of the run has that name for itself.
      if (!copies_.has(numbered) && held->first == Match::same) return held->second;
    }
  }

  std::string numbered(const std::string& name) { return taken_.claim_numbered(name); }

 private:
  const platform::Folder& folder_;
  std::unordered_map<std::string, std::vector<std::string>> names_;
  // The destination's names and the copies', and the copies' alone.
  TakenNames taken_;
  TakenNames copies_;
};

}  // namespace

DestinationNames names_in(const platform::Folder& folder, const std::vector<Picture>& goodfiles,
                          const std::vector<std::string>& own_names,
                          const std::function<void()>& between_files) {
  Destination destination(folder, own_names);
  DestinationNames names;
  for (std::size_t i = 0; i < goodfiles.size() && i < own_names.size(); ++i) {
    const Picture& picture = goodfiles[i];
    const std::string& own_name = own_names[i];
    if (between_files) between_files();
    const auto held = destination.holding(own_name, picture);
    std::string replacing = own_name;
    std::string keeping = own_name;
    if (held) {
      switch (held->first) {
        case Match::same:
          replacing = keeping = held->second;
          break;
        case Match::no_file:
          replacing = keeping = destination.numbered(own_name);
          break;
        case Match::other_bytes:
          if (const auto before = destination.kept_before(picture, own_name)) {
            replacing = keeping = *before;
          } else {
            names.replaced.push_back(held->second);
            replacing = held->second;
            keeping = destination.numbered(own_name);
          }
          break;
      }
    }
    names.replacing.push_back(std::move(replacing));
    names.keeping.push_back(std::move(keeping));
  }
  return names;
}

void give_names(std::vector<Picture>& goodfiles, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < goodfiles.size() && i < names.size(); ++i)
    goodfiles[i].copy_name = names[i];
}

}  // namespace installer
