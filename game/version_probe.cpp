// The fixed file-information record (VS_FIXEDFILEINFO) of a Windows version
// resource: a 32-bit signature 0xFEEF04BD, the structure version, the file
// version as two 32-bit halves (major.minor, build.revision), the product
// version, flags, and at offset 32 the target operating system. All fields are
// little-endian. Layout: Microsoft's VS_FIXEDFILEINFO documentation.
#include "game/version_probe.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/file_bytes.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace game {
namespace {

// 0xFEEF04BD in little-endian order, so it can be compared with the file's bytes as they stand.
constexpr std::uint8_t kSignature[4] = {0xBD, 0x04, 0xEF, 0xFE};

// Each byte is widened to unsigned before its shift, since p[3] << 24 on a promoted int could
// reach the sign bit. Reading byte by byte also lets a record start at any address.
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares the whole field, not single bits: 0 and 0x00020002 match no case, so their records are
// refused.
bool is_accepted_system(std::uint32_t os) {
  switch (os) {
    case VOS_DOS:
    case VOS_NT:
    case VOS__WINDOWS32:
    case VOS_DOS_WINDOWS16:
    case VOS_DOS_WINDOWS32:
    case VOS_NT_WINDOWS32:
      return true;
    default:
      return false;
  }
}

bool signature_at(const std::uint8_t* p) { return std::memcmp(p, kSignature, 4) == 0; }

// from_chars leaves value untouched when it finds no digits, so such a group reads as 0.
std::uint32_t hex_value(std::string_view digits) {
  std::uint32_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return value;
}

}  // namespace

std::vector<std::size_t> signature_offsets(std::span<const std::uint8_t> bytes) {
  std::vector<std::size_t> offsets;
  const std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  if (size < 4) return offsets;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: where the first two signature bytes stand
  // together, which in random bytes is once in 65,536 places, then the rest is
  // compared one place at a time.
  const __m128i first = _mm_set1_epi8(static_cast<char>(kSignature[0]));
  const __m128i second = _mm_set1_epi8(static_cast<char>(kSignature[1]));
  // b is loaded one byte further on than a and reaches data[i + 16], so 17 bytes must remain.
  while (i + 17 <= size) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    // Bit k is set when bytes i + k and i + k + 1 equal the first two signature bytes.
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second))));
    std::size_t next = i + 16;
    while (mask != 0) {
      // The lowest bit comes first, which keeps the offsets ascending. It is cleared before either
      // continue, or the loop would not end.
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      mask &= mask - 1;
      // A candidate at i + 15 needs bytes up to i + 18, two more than the loop condition promises.
      if (at + 4 > size || !signature_at(data + at)) continue;
      if (!offsets.empty() && at < offsets.back() + 4) continue;  // overlaps the one before
      offsets.push_back(at);
      // A signature at i + 14 ends just before i + 18, so the next step starts there and not
      // inside it.
      next = std::max(next, at + 4);
    }
    i = next;
  }
#endif
  // Takes the places too near the end for a sixteen-byte step, or the whole input without SSE2.
  for (; i + 4 <= size; ++i) {
    if (signature_at(data + i) && (offsets.empty() || i >= offsets.back() + 4)) {
      offsets.push_back(i);
      // Together with the loop's ++i this moves four bytes on, past the signature.
      i += 3;
    }
  }
  return offsets;
}

std::vector<std::vector<std::uint8_t>> findsignatures(std::string_view file) {
  std::vector<std::vector<std::uint8_t>> blocks;
  const auto contents = platform::FileBytes::open(file);
  if (!contents) return blocks;
  const auto bytes = contents->bytes();
  for (const std::size_t at : signature_offsets(bytes)) {
    const auto block = bytes.subspan(at, std::min(kBlockSize, bytes.size() - at));
    blocks.emplace_back(block.begin(), block.end());
  }
  return blocks;
}

std::optional<std::string> highest_version_key(std::span<const std::uint8_t> bytes) {
  std::optional<std::string> best;
  for (const std::size_t at : signature_offsets(bytes)) {
    // Must come before le32(block + 32), which reads bytes 32 to 35 of the block.
    if (bytes.size() - at < kShortestBlock) continue;
    const std::uint8_t* block = bytes.data() + at;
    if (!is_accepted_system(le32(block + 32))) continue;
    // Eight digits, a colon, eight digits and the closing null.
    char key[18];
    std::snprintf(key, sizeof key, "%08x:%08x", le32(block + 8), le32(block + 12));
    if (!best || *best < key) best = key;
  }
  return best;
}

std::optional<std::string> calcversioninfo(std::string_view fn, bool prt) {
  std::optional<std::string> key;
  // A file that cannot be opened leaves key empty and ends like one without an accepted record.
  if (const auto contents = platform::FileBytes::open(fn)) {
    key = highest_version_key(contents->bytes());
  }
  if (!key) {
    if (prt) std::puts("No Version Information Available");
    return std::nullopt;
  }
  return parsver(*key);
}

std::string parsver(std::string_view key) {
  // The groups start at 0, 4, 9 and 13, with the colon at 8, so a full key has 17 characters;
  // substr would throw on a start beyond the end.
  if (key.size() < 17) return "0.0.0.0";
  return std::to_string(hex_value(key.substr(0, 4))) + "." +
         std::to_string(hex_value(key.substr(4, 4))) + "." +
         std::to_string(hex_value(key.substr(9, 4))) + "." +
         std::to_string(hex_value(key.substr(13, 4)));
}

bool png_allowed(std::string_view version_text) {
  long parts[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    // At most four components: the last takes the rest of the text.
    const auto dot = (i < 3) ? version_text.find('.') : std::string_view::npos;
    const std::string_view part = version_text.substr(0, dot);
    long value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // A component counts only when it is a number to its last character: in "3.2.2.12.5" the
    // fourth is "12.5" and becomes 0.
    parts[i] = (error == std::errc() && end == part.data() + part.size()) ? value : 0;
    if (dot == std::string_view::npos) break;
    version_text.remove_prefix(dot + 1);
  }
  const long major = parts[0], minor = parts[1], build = parts[2], revision = parts[3];
  return major == 3 && minor >= 2 && (minor > 2 || (build == 2 && revision >= 12));
}

}  // namespace game
