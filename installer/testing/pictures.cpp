#include "installer/testing/pictures.hpp"

namespace installer::testing {

namespace {

void put16le(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32le(std::string& s, std::uint32_t v) {
  put16le(s, v & 0xFFFF);
  put16le(s, v >> 16);
}
void put16be(std::string& s, std::uint32_t v) {
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
  s.push_back(static_cast<char>(v & 0xFF));
}
void put32be(std::string& s, std::uint32_t v) {
  put16be(s, v >> 16);
  put16be(s, v & 0xFFFF);
}

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char ch : bytes) {
    crc ^= static_cast<std::uint8_t>(ch);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void png_chunk(std::string& s, const std::string& type, const std::string& data) {
  put32be(s, static_cast<std::uint32_t>(data.size()));
  const std::string body = type + data;
  s += body;
  put32be(s, crc32(body));
}

}  // namespace

std::string gif_picture(std::uint16_t width, std::uint16_t height) {
  std::string s = "GIF89a";
  put16le(s, width);
  put16le(s, height);
  s += std::string("\x80\x00\x00", 3);  // global colour table of 2 entries follows
  s += std::string(6, '\0');
  s += ",";  // image descriptor; the rest is never read
  return s + std::string(16, '\0');
}

std::string bmp_picture(std::int32_t width, std::int32_t height) {
  std::string s = "BM";
  put32le(s, 0);   // file size (readers ignore it)
  put32le(s, 0);   // reserved
  put32le(s, 54);  // offset of the pixels
  put32le(s, 40);  // BITMAPINFOHEADER
  put32le(s, static_cast<std::uint32_t>(width));
  put32le(s, static_cast<std::uint32_t>(height));
  put16le(s, 1);   // planes
  put16le(s, 24);  // bits per pixel
  s += std::string(24, '\0');
  return s + std::string(12, '\x7f');
}

std::string png_picture(std::uint32_t width, std::uint32_t height) {
  std::string s("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put32be(ihdr, width);
  put32be(ihdr, height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);
  png_chunk(s, "IHDR", ihdr);
  png_chunk(s, "IDAT", std::string(10, '\0'));
  return s;
}

std::string jpeg_picture(std::uint16_t width, std::uint16_t height) {
  std::string s("\xFF\xD8", 2);
  s += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
  s += std::string("\xFF\xC0\x00\x11\x08", 5);
  put16be(s, height);
  put16be(s, width);
  s += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  s += std::string("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
  return s + std::string(32, '\x55');
}

}  // namespace installer::testing
