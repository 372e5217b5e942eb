#pragma once

// Helpers for the image layer's tests: a writer for hand-built files, and one
// way of running a driver or the whole layer over bytes in memory and printing
// the outcome, so that a failed expectation shows both sides as "640x480" or
// "truncated" instead of an opaque std::expected.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/byte_source.hpp"
#include "imaging/error.hpp"
#include "imaging/header_drivers.hpp"
#include "imaging/header_reader.hpp"

namespace imaging::testing {

class Bytes {
 public:
  Bytes& u8(std::uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& le16(std::uint16_t v) { return u8(low(v)).u8(low(v >> 8)); }
  Bytes& le32(std::uint32_t v) {
    return u8(low(v)).u8(low(v >> 8)).u8(low(v >> 16)).u8(low(v >> 24));
  }
  Bytes& be16(std::uint16_t v) { return u8(low(v >> 8)).u8(low(v)); }
  Bytes& be32(std::uint32_t v) {
    return u8(low(v >> 24)).u8(low(v >> 16)).u8(low(v >> 8)).u8(low(v));
  }
  Bytes& text(std::string_view s) {
    for (const char c : s) u8(static_cast<std::uint8_t>(c));
    return *this;
  }
  Bytes& fill(std::size_t n, std::uint8_t v = 0) {
    data_.insert(data_.end(), n, v);
    return *this;
  }
  Bytes& append(std::span<const std::uint8_t> more) {
    data_.insert(data_.end(), more.begin(), more.end());
    return *this;
  }

  std::size_t size() const { return data_.size(); }
  std::span<const std::uint8_t> view() const { return data_; }
  std::vector<std::uint8_t>& data() { return data_; }

 private:
  static std::uint8_t low(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }
  std::vector<std::uint8_t> data_;
};

using Result = std::expected<ImageHeader, Error>;

constexpr Result size(std::uint32_t width, std::uint32_t height) {
  return ImageHeader{width, height};
}
constexpr Result refused(Error why) { return std::unexpected(why); }

inline std::string describe(Error e) {
  switch (e) {
    case Error::unrecognised:
      return "unrecognised";
    case Error::truncated:
      return "truncated";
    case Error::malformed:
      return "malformed";
    case Error::too_large:
      return "too_large";
  }
  return "error " + std::to_string(static_cast<int>(e));
}

inline std::string describe(const Result& r) {
  if (!r) return describe(r.error());
  return std::to_string(r->width) + "x" + std::to_string(r->height);
}

inline std::string describe(const std::expected<Identified, Error>& r) {
  if (!r) return describe(r.error());
  return std::string(r->driver->name) + " " + std::to_string(r->header.width) + "x" +
         std::to_string(r->header.height);
}

// What one driver makes of the bytes, the way the registry would run it; a
// failed identification test shows as unrecognised.
struct DriverRun {
  Result result;
  std::size_t extra_reads = 0;
};

inline DriverRun run_driver(const HeaderDriver& driver, std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  HeaderReader reader(source);
  if (!driver.accept(reader.prefix())) return {refused(Error::unrecognised), 0};
  Result r = driver.read_header(reader);
  return {r, reader.extra_reads()};
}

inline std::expected<Identified, Error> identify(const HeaderDrivers& layer,
                                                 std::span<const std::uint8_t> bytes) {
  MemorySource source(bytes);
  return layer.identify(source);
}

}  // namespace imaging::testing
