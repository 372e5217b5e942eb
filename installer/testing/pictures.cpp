/*
 * Builds picture content as strings: the sized pictures from the imaging fixtures through one
 * shared conversion, the other forms from literal heads that state no width or height.
 */
#include "installer/testing/pictures.hpp"

#include "imaging/testing/fixtures.hpp"

// The image layer's own test builders, as the file content a test writes.
namespace installer::testing {
namespace {

namespace fx = imaging::testing;

std::string text_of(const imaging::testing::Bytes& bytes) {
  const auto view = bytes.view();
  return std::string(view.begin(), view.end());
}

}  // namespace

std::string gif_picture(std::uint16_t width, std::uint16_t height) {
  return text_of(fx::gif("GIF89a", width, height));
}

std::string bmp_picture(std::int32_t width, std::int32_t height) {
  return text_of(fx::bitmap(40, fx::stored(width), fx::stored(height)));
}

std::string png_picture(std::uint32_t width, std::uint32_t height) {
  fx::Bytes b;
  fx::png_signature(b);
  fx::png_ihdr(b, width, height);
  fx::png_idat_and_end(b);
  return text_of(b);
}

std::string jpeg_picture(std::uint16_t width, std::uint16_t height) {
  return text_of(fx::jpeg(0xC0, width, height));
}

std::string other_form_picture(const std::string& form) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, at which a plain literal would end. The length stands apart
  // from ftyp since \x18 would take the f as another hex digit.
  std::string head;
  if (form == "heif")
    head =
        "\0\0\0\x18"
        "ftypheic\0\0\0\0mif1heic"s;
  if (form == "avif")
    head =
        "\0\0\0\x1c"
        "ftypavif\0\0\0\0avifmif1miaf"s;
  if (form == "webp") head = "RIFF\x24\0\0\0WEBPVP8 "s;
  if (form == "tiff") head = "II*\0\x08\0\0\0"s;
  // An unknown form leaves the head empty, giving the 64 filler bytes alone.
  return head + std::string(64, '\x55');
}

}  // namespace installer::testing
