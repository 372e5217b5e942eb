#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// The file version of a Windows executable, read from its bytes alone: every
// occurrence of the signature of a version resource's fixed file-information
// record (VS_FIXEDFILEINFO) counts, wherever it lies, as long as its target
// operating system is one of the Windows or DOS values.

inline constexpr std::uint32_t VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr std::size_t kBlockSize = 128;
// A block must reach to the end of its target-system field to count.
inline constexpr std::size_t kShortestBlock = 36;

inline constexpr std::uint32_t VOS_DOS = 0x00010000;
inline constexpr std::uint32_t VOS_NT = 0x00040000;
// NOLINTNEXTLINE(bugprone-reserved-identifier): Windows' own name for it
inline constexpr std::uint32_t VOS__WINDOWS32 = 0x00000004;
inline constexpr std::uint32_t VOS_DOS_WINDOWS16 = 0x00010001;
inline constexpr std::uint32_t VOS_DOS_WINDOWS32 = 0x00010004;
inline constexpr std::uint32_t VOS_NT_WINDOWS32 = 0x00040004;

// The offsets of the signature in bytes, in file order, never overlapping.
std::vector<std::size_t> signature_offsets(std::span<const std::uint8_t> bytes);

// The fixed-info blocks of the file: 128 bytes from each signature on, or
// fewer where the file ends sooner. None for a file that cannot be read.
std::vector<std::vector<std::uint8_t>> findsignatures(std::string_view file);

// The highest accepted version of the bytes as a key "0003000a:0002000c"
// (most significant half, then least, in lower-case hexadecimal digits).
std::optional<std::string> highest_version_key(std::span<const std::uint8_t> bytes);

// The version text ("3.2.2.12") of the highest accepted version in the file
// named fn, or nothing. With prt set, a file without a version also writes
// "No Version Information Available" as a line to standard output.
std::optional<std::string> calcversioninfo(std::string_view fn, bool prt = false);

// Turns a version key into the version text.
std::string parsver(std::string_view key);

// Game releases from 3.2.2.12 on, within major version 3, show PNG pictures.
bool png_allowed(std::string_view version_text);

}  // namespace game
