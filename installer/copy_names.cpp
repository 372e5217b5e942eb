#include "installer/copy_names.hpp"

#include "fitting/fitter.hpp"
#include "game/pictures.hpp"
#include "text/windows_names.hpp"

namespace installer {
namespace {

// Enough numbers for every picture a folder can hold.
constexpr unsigned kMostNumbers = 1'000'000;

}  // namespace

bool TakenNames::take(std::string_view name) { return keys_.insert(text::name_key(name)).second; }

bool TakenNames::has(std::string_view name) const { return keys_.contains(text::name_key(name)); }

std::string TakenNames::claim(std::string_view name) {
  std::string held = text::windows_name(name);
  if (take(held)) return held;
  return claim_numbered_held(held);
}

std::string TakenNames::claim_numbered(std::string_view name) {
  return claim_numbered_held(text::windows_name(name));
}

std::string TakenNames::claim_numbered_held(const std::string& held) {
  unsigned& next = next_number_.try_emplace(held, 2).first->second;
  for (; next < kMostNumbers; ++next) {
    if (std::string numbered = text::numbered_name(held, next); take(numbered)) {
      ++next;
      return numbered;
    }
  }
  return {};
}

CopyNames::CopyNames(const std::vector<Picture>& goodfiles, const game::Rules& rules) {
  for (const Picture& picture : goodfiles) {
    if (picture.settled == Settled::kept ||
        (picture.settled == Settled::to_fit && rules.shows(picture.format) &&
         !in_other_form(picture)))
      kept_.take(text::windows_name(picture.name));
  }
}

std::string CopyNames::name_for(const Picture& source, imaging::Format copy) {
  if (copy == source.format && !in_other_form(source)) return written_.claim(source.name);
  const std::string extension(game::copy_extension(copy));
  const std::string stem(text::stem_of(source.name));
  std::string name;
  for (const std::string& candidate : {stem + extension, source.name + extension}) {
    if (const std::string held = text::windows_name(candidate); kept_.take(held)) {
      name = held;
      break;
    }
  }
  if (name.empty()) name = kept_.claim_numbered(source.name + extension);
  if (name.empty()) return {};
  return written_.claim(name);
}

std::vector<std::string> name_copies(const std::vector<Picture>& goodfiles) {
  TakenNames taken;
  std::vector<std::string> held;
  held.reserve(goodfiles.size());
  for (const Picture& picture : goodfiles) held.push_back(text::windows_name(picture.name));
  std::vector<std::string> names(goodfiles.size());
  // Every picture whose name no earlier one has keeps it, a name Windows
  // holds as it is before one made from a name it cannot hold ("a_b.jpg"
  // keeps its name beside "a:b.jpg"); then the rest take numbers, in listing
  // order, so that no number takes a name a picture has of its own.
  for (const bool held_as_it_is : {true, false}) {
    for (std::size_t i = 0; i < goodfiles.size(); ++i) {
      if ((held[i] == goodfiles[i].name) == held_as_it_is && taken.take(held[i]))
        names[i] = held[i];
    }
  }
  for (std::size_t i = 0; i < goodfiles.size(); ++i) {
    if (names[i].empty()) names[i] = taken.claim_numbered(held[i]);
  }
  return names;
}

}  // namespace installer
