// The WBMP reader over any bytes, as the layer runs it: opening, then loading
// the pixels; and whatever opens and loads is written back to the same bytes
// of header and raster.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "imaging/codec/wbmp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const imaging::Registry layer = [] {
    imaging::Registry r;
    r.add(imaging::wbmp::driver());
    return r;
  }();
  imaging::MemorySource source(std::span<const std::uint8_t>(data, size));
  auto file = layer.open(source);
  if (!file) return 0;
  if ((*file)->width() == 0) std::abort();
  const auto image = imaging::load(**file);
  if (!image) return 0;
  if (image->pixels.size() != std::size_t{image->width} * image->height) std::abort();
  imaging::VectorSink sink;
  if (!imaging::wbmp::_save(*image, sink, "x.wbmp")) std::abort();
  // Read back, the written file gives the same picture.
  imaging::MemorySource again(sink.bytes());
  auto reopened = layer.open(again);
  if (!reopened) std::abort();
  const auto back = imaging::load(**reopened);
  if (!back || !(*back == *image)) std::abort();
  return 0;
}
