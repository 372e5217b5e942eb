#pragma once

#include <cstdint>
#include <string>

namespace installer::testing {

// Smallest whole headers of each format, followed by a few bytes of pixels.
std::string gif_picture(std::uint16_t width, std::uint16_t height);
std::string bmp_picture(std::int32_t width, std::int32_t height);
std::string png_picture(std::uint32_t width, std::uint32_t height);
std::string jpeg_picture(std::uint16_t width, std::uint16_t height);

// The first bytes of a file in a form the game cannot show, as the program
// tells it: heif, avif, webp or tiff; the rest is filler.
std::string other_form_picture(const std::string& form);

}  // namespace installer::testing
