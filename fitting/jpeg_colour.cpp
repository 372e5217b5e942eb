/*
 * Walks a JPEG's segments up to the first scan, noting Adobe's marker and collecting the ICC
 * profile's numbered parts. The parts are views into the file's bytes, copied only once the set
 * proves complete and within the size limit. A rejected profile leaves icc empty but keeps
 * adobe_marker.
 */
#include "fitting/jpeg_colour.hpp"

#include <cstring>
#include <map>
#include <string_view>

#include "fitting/icc_header.hpp"
#include "imaging/jpeg_segments.hpp"

namespace fitting {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool starts_with(Bytes b, std::string_view text) {
  return b.size() >= text.size() && std::memcmp(b.data(), text.data(), text.size()) == 0;
}

}  // namespace

JpegColour jpeg_colour(std::span<const std::uint8_t> file) {
  JpegColour colour;
  constexpr std::uint8_t kApp2 = 0xE2, kApp14 = 0xEE, kStartOfScan = 0xDA;
  // The explicit length keeps the closing NUL in the mark; built from the bare literal, the view
  // would stop before it.
  constexpr std::string_view kIccMark("ICC_PROFILE\0", 12);
  // The parts by their sequence numbers (1 on), as many as the first said.
  std::map<int, Bytes> parts;
  int count = 0;
  bool consistent = true;
  std::size_t at = 2;
  while (at < file.size()) {
    const auto segment = imaging::jpeg_segment_at(file, at);
    if (!segment || segment->marker == kStartOfScan) break;
    at = segment->next;
    const Bytes payload = segment->payload;
    if (segment->marker == kApp14 && starts_with(payload, "Adobe")) {
      colour.adobe_marker = true;
    } else if (segment->marker == kApp2 && starts_with(payload, kIccMark) &&
               payload.size() >= kIccMark.size() + 2) {
      const int number = payload[kIccMark.size()];
      const int of = payload[kIccMark.size() + 1];
      if (number == 0 || number > of || (count != 0 && of != count) || parts.contains(number)) {
        consistent = false;
      }
      count = of;
      parts[number] = payload.subspan(kIccMark.size() + 2);
    }
  }
  // Accepted numbers are distinct and lie in 1 to count, so an equal size means none is missing:
  // parts 1 and 3 of 3 give 2 and fail.
  if (!consistent || count == 0 || parts.size() != static_cast<std::size_t>(count)) {
    return colour;
  }
  std::size_t total = 0;
  for (const auto& [number, part] : parts) total += part.size();
  if (total == 0 || total > kLargestProfile) return colour;
  colour.icc.reserve(total);
  // The map iterates by sequence number, so parts stored out of order still join correctly.
  for (const auto& [number, part] : parts) {
    colour.icc.insert(colour.icc.end(), part.begin(), part.end());
  }
  return colour;
}

}  // namespace fitting
