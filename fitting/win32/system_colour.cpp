#include "fitting/win32/system_colour.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <icm.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

#include "fitting/icc_header.hpp"

namespace fitting::win32 {
namespace {

struct CloseProfile {
  void operator()(HPROFILE profile) const { CloseColorProfile(profile); }
};
using Profile = std::unique_ptr<void, CloseProfile>;

struct DeleteTransform {
  void operator()(HTRANSFORM transform) const { DeleteColorTransform(transform); }
};
using Transform = std::unique_ptr<void, DeleteTransform>;

// A profile opened from its bytes where they are a profile of the colours
// given. The engine is handed the length its header gives; the bytes outlive
// the profile.
Profile opened(std::span<const std::uint8_t> bytes, IccSpace space) {
  const auto header = icc_header(bytes);
  if (!header || header->space != space) return nullptr;
  PROFILE profile{PROFILE_MEMBUFFER, const_cast<std::uint8_t*>(bytes.data()),
                  static_cast<DWORD>(header->size)};
  return Profile(OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING));
}

// LCS_sRGB, which the headers spell as a multi-character constant.
constexpr DWORD kSrgbSpace = 0x73524742;

// The system's sRGB profile ("sRGB Color Space Profile.icm"; Wine has one
// too), of version 2.
Profile system_srgb() {
  wchar_t path[MAX_PATH + 1] = {};
  DWORD size = sizeof path - sizeof path[0];
  if (!GetStandardColorSpaceProfileW(nullptr, kSrgbSpace, path, &size) || path[0] == 0) {
    return nullptr;
  }
  PROFILE profile{PROFILE_FILENAME, path,
                  static_cast<DWORD>((std::wcslen(path) + 1) * sizeof path[0])};
  return Profile(OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING));
}

Transform transform_between(const Profile& from, const Profile& to) {
  if (!from || !to) return nullptr;
  HPROFILE both[] = {from.get(), to.get()};
  DWORD intent = INTENT_PERCEPTUAL;
  return Transform(CreateMultiProfileTransform(both, 2, &intent, 1, BEST_MODE, INDEX_DONT_CARE));
}

// From the picture's profile into sRGB, perceptually as the Linux program
// turns them: into the program's own sRGB profile (srgb_profile.hpp), whose
// version 4 has the engine compensate the black point, else into the
// system's, where the engine takes no profile of version 4.
Transform into_srgb(const Profile& from, std::span<const std::uint8_t> own) {
  Transform transform = transform_between(from, opened(own, IccSpace::rgb));
  return transform ? std::move(transform) : transform_between(from, system_srgb());
}

// The source's pixels, 4 bytes each, in the layout given, as BGRx in `out`.
// The rows go as one run: Wine's engine passes over the rows' strides.
bool translated(const Transform& transform, const std::uint8_t* from, BMFORMAT layout,
                std::uint32_t width, std::uint32_t height, std::uint8_t* out) {
  const DWORD stride = width * 4;
  return transform &&
         TranslateBitmapBits(transform.get(), const_cast<std::uint8_t*>(from), layout, width,
                             height, stride, out, BM_xRGBQUADS, stride, nullptr, 0);
}

bool sized(std::uint32_t width, std::uint32_t height, std::size_t bytes) {
  return width != 0 && height != 0 && width <= bytes / 4 / height &&
         bytes == std::size_t{width} * height * 4;
}

}  // namespace

bool rgb_into_srgb(std::span<const std::uint8_t> profile, Pixels& pixels,
                   std::span<const std::uint8_t> srgb) {
  if (!sized(pixels.width, pixels.height, pixels.bgra.size())) return false;
  const Transform transform = into_srgb(opened(profile, IccSpace::rgb), srgb);
  std::vector<std::uint8_t> out(pixels.bgra.size());
  if (!translated(transform, pixels.bgra.data(), BM_xRGBQUADS, pixels.width, pixels.height,
                  out.data())) {
    return false;
  }
  // The engine leaves the fourth byte as it likes.
  for (std::size_t i = 3; i < out.size(); i += 4) out[i] = pixels.bgra[i];
  pixels.bgra = std::move(out);
  return true;
}

std::optional<Pixels> inks_into_srgb(std::span<const std::uint8_t> profile,
                                     std::span<const std::uint8_t> inks, std::uint32_t width,
                                     std::uint32_t height, std::span<const std::uint8_t> srgb) {
  if (!sized(width, height, inks.size())) return std::nullopt;
  const Transform transform = into_srgb(opened(profile, IccSpace::cmyk), srgb);
  Pixels pixels{width, height, std::vector<std::uint8_t>(inks.size())};
  // BM_KYMCQUADS names the 32-bit value from its high byte: in memory C, M,
  // Y, K (BM_CMYKQUADS, K first in memory, is not in Wine's engine).
  if (!translated(transform, inks.data(), BM_KYMCQUADS, width, height, pixels.bgra.data())) {
    return std::nullopt;
  }
  for (std::size_t i = 3; i < pixels.bgra.size(); i += 4) pixels.bgra[i] = 255;
  return pixels;
}

namespace {

std::optional<std::vector<std::uint8_t>> press_profile_from_disk() {
  wchar_t system[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  const std::filesystem::path path =
      std::wstring(system, length) + L"\\spool\\drivers\\color\\RSWOP.icm";
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kLargestProfile) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return std::nullopt;
  return bytes;
}

}  // namespace

// Read once, on the first CMYK picture without a profile of its own.
std::optional<std::vector<std::uint8_t>> press_profile() {
  static const std::optional<std::vector<std::uint8_t>> bytes = press_profile_from_disk();
  return bytes;
}

}  // namespace fitting::win32
