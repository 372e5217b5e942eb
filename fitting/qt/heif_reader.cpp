#include "fitting/qt/heif_reader.hpp"

#include <libheif/heif.h>

#include <QByteArray>
#include <cmath>
#include <cstring>
#include <memory>

#include "fitting/hdr_to_sdr.hpp"
#include "imaging/image.hpp"

namespace fitting::qt {
namespace {

struct ContextFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
  void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
  void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// The primary picture's colour: its ICC profile where it carries one, else
// its coded colour (nclx).
ColourDescription colour_of(const heif_image_handle& handle) {
  // Stays empty when neither kind of colour can be read, and in_srgb then leaves the pixels as
  // they are.
  ColourDescription description;
  const auto type = heif_image_handle_get_color_profile_type(&handle);
  if (type == heif_color_profile_type_prof || type == heif_color_profile_type_rICC) {
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(&handle);
    // An empty or oversized profile ends the search here, with no fall back to the coded colour.
    if (size == 0 || size > kLargestProfile) return description;
    description.icc.resize(size);
    // A failed read may leave the buffer filled with zeros or part of a profile; clearing it makes
    // the description say that there is none.
    if (heif_image_handle_get_raw_color_profile(&handle, description.icc.data()).code !=
        heif_error_Ok)
      description.icc.clear();
    return description;
  }
  // libheif allocates this structure, so its two numbers are copied out before it is freed. They
  // stay H.273 code points: primaries 12 with transfer 13, for example, become Display P3 with
  // sRGB's curve in coded_profile.
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_handle_get_nclx_color_profile(&handle, &nclx).code == heif_error_Ok &&
      nclx != nullptr) {
    description.coded = CodedColour{static_cast<int>(nclx->color_primaries),
                                    static_cast<int>(nclx->transfer_characteristics)};
    heif_nclx_color_profile_free(nclx);
  }
  return description;
}

// Whether the primary picture is HDR: its coded colour says PQ or HLG (a
// file may carry it beside an ICC profile, which colour_of gives first), or
// its profile's cicp tag does.
std::optional<HdrColour> hdr_of(const heif_image_handle& handle, const ColourDescription& colour) {
  if (colour.coded) return hdr_colour(colour.coded->primaries, colour.coded->transfer);
  heif_color_profile_nclx* nclx = nullptr;
  if (heif_image_handle_get_nclx_color_profile(&handle, &nclx).code == heif_error_Ok &&
      nclx != nullptr) {
    const auto hdr = hdr_colour(static_cast<int>(nclx->color_primaries),
                                static_cast<int>(nclx->transfer_characteristics));
    heif_nclx_color_profile_free(nclx);
    if (hdr) return hdr;
  }
  return hdr_colour_of_profile(colour.icc);
}

// A decoded picture of 16-bit samples (R, G, B and maybe alpha, little-endian),
// its HDR values turned into sRGB's.
QImage in_sdr(const heif_image& decoded, HdrColour hdr, bool alpha) {
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(&decoded, heif_channel_interleaved, &stride);
  const int width = heif_image_get_width(&decoded, heif_channel_interleaved);
  const int height = heif_image_get_height(&decoded, heif_channel_interleaved);
  const int bits = heif_image_get_bits_per_pixel_range(&decoded, heif_channel_interleaved);
  const int channels = alpha ? 4 : 3;
  const std::size_t row = std::size_t(width) * channels;
  if (plane == nullptr || width <= 0 || height <= 0 || stride <= 0 || bits < 8 || bits > 16 ||
      std::size_t(stride) < row * 2)
    return {};
  QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return {};
  HdrToSdr turning(hdr, bits);
  std::vector<std::uint16_t> samples(row);
  const auto samples_of = [&](int y) {
    std::memcpy(samples.data(), plane + std::size_t(y) * std::size_t(stride), row * 2);
    return samples.data();
  };
  for (int y = 0; y < height; ++y) turning.see(samples_of(y), std::uint32_t(width), channels);
  // ARGB32's rows are B, G, R, A in a little-endian memory.
  for (int y = 0; y < height; ++y)
    turning.turn(samples_of(y), std::uint32_t(width), channels, image.scanLine(y));
  return image;
}

}  // namespace

QImage read_heif(std::span<const std::uint8_t> bytes, ColourDescription& colour) {
  const std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
  if (!context) return {};
  // The library's own bound, a square of that side, holds while the file's
  // boxes are read; the picture's own size is checked below.
  heif_context_set_maximum_image_size_limit(
      context.get(), static_cast<int>(std::sqrt(static_cast<double>(imaging::kMaxPixels))));
  // The program fits one picture on each core already.
  heif_context_set_max_decoding_threads(context.get(), 0);
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr)
          .code != heif_error_Ok)
    return {};
  heif_image_handle* primary = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
    return {};
  const std::unique_ptr<const heif_image_handle, HandleRelease> handle(primary);
  const int width = heif_image_handle_get_width(primary);
  const int height = heif_image_handle_get_height(primary);
  if (width <= 0 || height <= 0 ||
      std::uint64_t(width) * std::uint64_t(height) > imaging::kMaxPixels)
    return {};
  const bool alpha = heif_image_handle_has_alpha_channel(primary) != 0;
  const std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) return {};
  // HDR values are read at 16 bits, where the picture has more than 8, and
  // turned into sRGB's here: as 8 bits of their own curve, they would be
  // shown flat and grey.
  ColourDescription described = colour_of(*primary);
  const std::optional<HdrColour> hdr = hdr_of(*primary, described);
  const bool deep = hdr && heif_image_handle_get_luma_bits_per_pixel(primary) > 8;
  options->convert_hdr_to_8bit = deep ? 0 : 1;
  const heif_chroma chroma =
      deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* decoded_raw = nullptr;
  if (heif_decode_image(primary, &decoded_raw, heif_colorspace_RGB, chroma, options.get()).code !=
      heif_error_Ok)
    return {};
  const std::unique_ptr<const heif_image, ImageRelease> decoded(decoded_raw);
  if (deep) {
    QImage image = in_sdr(*decoded, *hdr, alpha);
    // Its pixels are sRGB's now.
    if (!image.isNull()) {
      colour = ColourDescription{};
      colour.srgb = true;
    }
    return image;
  }
  // Of 8 bits, an HDR picture's values are turned with the others' (the
  // colour description says what they are).
  if (hdr && !described.coded)
    described.coded = CodedColour{hdr->primaries, hdr->transfer == HdrTransfer::pq ? 16 : 18};
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
  const int out_width = heif_image_get_width(decoded.get(), heif_channel_interleaved);
  const int out_height = heif_image_get_height(decoded.get(), heif_channel_interleaved);
  if (plane == nullptr || out_width <= 0 || out_height <= 0 || stride <= 0) return {};
  QImage image(out_width, out_height, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  if (image.isNull()) return {};
  const std::size_t row = std::size_t(out_width) * (alpha ? 4 : 3);
  if (std::size_t(stride) < row) return {};
  for (int y = 0; y < out_height; ++y) {
    std::memcpy(image.scanLine(y), plane + std::size_t(y) * std::size_t(stride), row);
  }
  colour = std::move(described);
  return image;
}

}  // namespace fitting::qt
