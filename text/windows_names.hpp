#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// File names as Windows holds and compares them, for the names the program
// gives the copies it makes: the game runs on Windows (or under Wine), so a
// name it cannot open, or one that Windows takes for another already there,
// loses a picture whatever disk the program itself writes to.
namespace text {

// How long a name may be: Windows counts UTF-16 units, a Linux file system
// counts bytes (of UTF-8); a name must fit both counts.
struct NameLength {
  std::size_t utf16_units = 255;
  std::size_t bytes = 255;
};
#ifdef _WIN32
inline constexpr NameLength kLongestName{255, static_cast<std::size_t>(-1)};
#else
inline constexpr NameLength kLongestName{255, 255};
#endif

// The name in the form Windows compares names in, whatever their letter
// case: each letter by its simple case folding, letters that Windows'
// upper-case table makes one taken as one too (so "É.jpg" and "é.jpg", and
// "I.jpg" and "ı.jpg", have one key). Bytes that are no UTF-8 stay as they are.
std::string name_key(std::string_view name);

// Whether Windows takes the two names for one.
inline bool same_name(std::string_view a, std::string_view b) { return name_key(a) == name_key(b); }

// The name made one Windows can hold and the game can open: bytes that are no
// UTF-8, control characters and < > : " / \ | ? * become "_"; dots and spaces
// at its end go; a device's name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9, with any extension) gets a "_" after it; a name too long loses the end
// of its stem, keeping its extension. A name that is fine is itself.
std::string windows_name(std::string_view name, NameLength longest = kLongestName);

// The name's stem and extension: the extension from the last "." on, none
// for a name whose only dot is its first character.
std::string_view stem_of(std::string_view name);
std::string_view extension_of(std::string_view name);

// The numbered form of a name that is taken: "IMG_0001 (2).jpg" for n = 2,
// shortened in its stem where it would be too long.
std::string numbered_name(std::string_view name, unsigned n, NameLength longest = kLongestName);

}  // namespace text
