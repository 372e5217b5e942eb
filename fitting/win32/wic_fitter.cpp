#include "fitting/win32/wic_fitter.hpp"

#include <propidl.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "fitting/exif_orientation.hpp"
#include "fitting/fit.hpp"
#include "fitting/hdr_to_sdr.hpp"
#include "fitting/icc_header.hpp"
#include "fitting/jpeg_colour.hpp"
#include "fitting/pixels.hpp"
#include "fitting/win32/system_colour.hpp"
#include "fitting/win32/wic_decoders.hpp"
#include "imaging/image.hpp"

using Microsoft::WRL::ComPtr;

// Debian's mingw-w64 headers lack the decoder's scaled-decode interface
// (wincodec.h of the Windows SDK declares it; the layout is WIC's own).
MIDL_INTERFACE("3B16811B-6A43-4ec9-B713-3D5A0C13B940")
IWICBitmapSourceTransform : public IUnknown {
 public:
  virtual HRESULT STDMETHODCALLTYPE CopyPixels(
      const WICRect* rect, UINT width, UINT height, WICPixelFormatGUID* format,
      WICBitmapTransformOptions transform, UINT stride, UINT size, BYTE* buffer) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT * width, UINT * height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID * format) = 0;
  virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform,
                                                         BOOL * supported) = 0;
};
__CRT_UUID_DECL(IWICBitmapSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d, 0x5a, 0x0c,
                0x13, 0xb9, 0x40)

namespace fitting::win32 {
namespace {

constexpr float kJpegQuality = 0.9f;
// WICJpegYCrCbSubsampling444, which Debian's mingw-w64 headers do not name.
constexpr BYTE kJpegSubsampling444 = 3;

bool fits_in(std::uint64_t width, std::uint64_t height) {
  return width != 0 && height != 0 && width * height <= imaging::kMaxPixels;
}

// The orientation the metadata reader gives; Wine's JPEG decoder has no Exif
// metadata, so the file's own Exif block is read where the reader gives none.
int orientation_of(IWICBitmapFrameDecode& frame, std::span<const std::uint8_t> jpeg) {
  ComPtr<IWICMetadataQueryReader> reader;
  if (SUCCEEDED(frame.GetMetadataQueryReader(&reader))) {
    PROPVARIANT value;
    PropVariantInit(&value);
    int orientation = 0;
    if (SUCCEEDED(reader->GetMetadataByName(L"/app1/ifd/{ushort=274}", &value)) &&
        value.vt == VT_UI2 && value.uiVal >= 1 && value.uiVal <= 8) {
      orientation = value.uiVal;
    }
    PropVariantClear(&value);
    if (orientation != 0) return orientation;
  }
  return exif_orientation(jpeg);
}

// A TIFF's orientation, from its first directory.
int tiff_orientation_of(IWICBitmapFrameDecode& frame) {
  ComPtr<IWICMetadataQueryReader> reader;
  if (FAILED(frame.GetMetadataQueryReader(&reader))) return 1;
  PROPVARIANT value;
  PropVariantInit(&value);
  int orientation = 1;
  if (SUCCEEDED(reader->GetMetadataByName(L"/ifd/{ushort=274}", &value)) && value.vt == VT_UI2 &&
      value.uiVal >= 1 && value.uiVal <= 8) {
    orientation = value.uiVal;
  }
  PropVariantClear(&value);
  return orientation;
}

// A decode at 1/8, 1/4 or 1/2 of the stored size, the smallest that still
// covers width x height, where the decoder offers one (WIC's JPEG decoder on
// Windows does; Wine's offers none). Nothing when it offers none that helps.
std::optional<Pixels> scaled_decode(IWICBitmapFrameDecode& frame, Size stored, std::uint32_t width,
                                    std::uint32_t height) {
  ComPtr<IWICBitmapSourceTransform> transform;
  if (FAILED(frame.QueryInterface(IID_PPV_ARGS(&transform)))) return std::nullopt;
  for (const std::uint32_t reduction : {8u, 4u, 2u}) {
    UINT w = (stored.width + reduction - 1) / reduction;
    UINT h = (stored.height + reduction - 1) / reduction;
    if (FAILED(transform->GetClosestSize(&w, &h))) return std::nullopt;
    if (w < width || h < height || w >= stored.width || !fits_in(w, h)) continue;
    // The JPEG decoder hands out its own 24-bit BGR rather than BGRA.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(transform->GetClosestPixelFormat(&format))) return std::nullopt;
    const bool three = format == GUID_WICPixelFormat24bppBGR;
    if (!three && format != GUID_WICPixelFormat32bppBGRA && format != GUID_WICPixelFormat32bppBGR) {
      return std::nullopt;
    }
    const std::size_t stride = std::size_t{w} * (three ? 3 : 4);
    std::vector<std::uint8_t> rows(stride * h);
    const WICPixelFormatGUID asked = format;
    if (FAILED(transform->CopyPixels(nullptr, w, h, &format, WICBitmapTransformRotate0,
                                     static_cast<UINT>(stride), static_cast<UINT>(rows.size()),
                                     rows.data())) ||
        format != asked) {
      return std::nullopt;
    }
    Pixels pixels{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4)};
    const bool opaque = format != GUID_WICPixelFormat32bppBGRA;
    for (std::size_t from = 0, to = 0; to < pixels.bgra.size(); from += three ? 3 : 4, to += 4) {
      std::copy_n(&rows[from], 3, &pixels.bgra[to]);
      pixels.bgra[to + 3] = opaque ? 255 : rows[from + 3];
    }
    return pixels;
  }
  return std::nullopt;
}

std::optional<Pixels> full_decode(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame,
                                  Size stored) {
  if (!fits_in(stored.width, stored.height)) return std::nullopt;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory.CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(&frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0, WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  Pixels pixels{stored.width, stored.height,
                std::vector<std::uint8_t>(std::size_t{stored.width} * stored.height * 4)};
  if (FAILED(converter->CopyPixels(nullptr, stored.width * 4, static_cast<UINT>(pixels.bgra.size()),
                                   pixels.bgra.data()))) {
    return std::nullopt;
  }
  return pixels;
}

// The first embedded ICC profile of the frame, as a colour context.
ComPtr<IWICColorContext> embedded_profile(IWICImagingFactory& factory,
                                          IWICBitmapFrameDecode& frame) {
  UINT count = 0;
  if (FAILED(frame.GetColorContexts(0, nullptr, &count)) || count == 0) return nullptr;
  std::vector<ComPtr<IWICColorContext>> contexts(std::min(count, 16u));
  std::vector<IWICColorContext*> raw;
  for (auto& context : contexts) {
    if (FAILED(factory.CreateColorContext(&context))) return nullptr;
    raw.push_back(context.Get());
  }
  UINT got = 0;
  if (FAILED(frame.GetColorContexts(static_cast<UINT>(raw.size()), raw.data(), &got))) {
    return nullptr;
  }
  for (UINT i = 0; i < std::min<UINT>(got, static_cast<UINT>(raw.size())); ++i) {
    WICColorContextType type;
    if (SUCCEEDED(contexts[i]->GetType(&type)) && type == WICColorContextProfile) {
      return contexts[i];
    }
  }
  return nullptr;
}

// A JPEG's embedded profile read from its own segments, where WIC's decoder
// gives none (Wine's gives none of a JPEG's).
ComPtr<IWICColorContext> jpeg_profile(IWICImagingFactory& factory,
                                      std::span<const std::uint8_t> jpeg) {
  JpegColour colour = jpeg_colour(jpeg);
  ComPtr<IWICColorContext> context;
  if (colour.icc.empty() || FAILED(factory.CreateColorContext(&context)) ||
      FAILED(
          context->InitializeFromMemory(colour.icc.data(), static_cast<UINT>(colour.icc.size())))) {
    return nullptr;
  }
  return context;
}

// A colour context's ICC profile as bytes, no longer than the largest
// profile.
std::optional<std::vector<std::uint8_t>> profile_bytes(IWICColorContext& context) {
  UINT size = 0;
  if (FAILED(context.GetProfileBytes(0, nullptr, &size)) || size == 0 || size > kLargestProfile) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(size);
  UINT got = 0;
  if (FAILED(context.GetProfileBytes(size, bytes.data(), &got)) || got != size) {
    return std::nullopt;
  }
  return bytes;
}

// Inks turned into sRGB pixels by WIC's own colour transform, where the
// system's colour engine made nothing of them.
std::optional<Pixels> wic_inks_into_srgb(IWICImagingFactory& factory,
                                         std::vector<std::uint8_t>& inks, Size stored,
                                         IWICColorContext& profile) {
  ComPtr<IWICColorContext> srgb;
  ComPtr<IWICBitmap> bitmap;
  ComPtr<IWICColorTransform> transform;
  // Exif's colour space 1 is sRGB.
  if (FAILED(factory.CreateColorContext(&srgb)) || FAILED(srgb->InitializeFromExifColorSpace(1)) ||
      FAILED(factory.CreateBitmapFromMemory(
          stored.width, stored.height, GUID_WICPixelFormat32bppCMYK, stored.width * 4,
          static_cast<UINT>(inks.size()), inks.data(), &bitmap)) ||
      FAILED(factory.CreateColorTransformer(&transform)) ||
      FAILED(transform->Initialize(bitmap.Get(), &profile, srgb.Get(),
                                   GUID_WICPixelFormat32bppBGRA))) {
    return std::nullopt;
  }
  Pixels pixels{stored.width, stored.height, std::vector<std::uint8_t>(inks.size())};
  if (FAILED(transform->CopyPixels(nullptr, stored.width * 4, static_cast<UINT>(pixels.bgra.size()),
                                   pixels.bgra.data()))) {
    return std::nullopt;
  }
  return pixels;
}

// A CMYK picture (a print shop's JPEG, a prepress TIFF) at full size, its
// inks turned into sRGB through its own profile or Windows' press profile,
// by the system's colour engine or else WIC's colour transform: a format
// converter would turn them into colours without any. Nothing where the
// picture is not CMYK or neither can; it is then decoded as any other.
std::optional<Pixels> cmyk_decode(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame,
                                  Size stored, IWICColorContext* profile) {
  WICPixelFormatGUID format;
  if (FAILED(frame.GetPixelFormat(&format)) ||
      (format != GUID_WICPixelFormat32bppCMYK && format != GUID_WICPixelFormat64bppCMYK) ||
      !fits_in(stored.width, stored.height)) {
    return std::nullopt;
  }
  const auto bytes = profile != nullptr ? profile_bytes(*profile) : press_profile();
  ComPtr<IWICColorContext> inks_profile(profile);
  if (!inks_profile && bytes &&
      (FAILED(factory.CreateColorContext(&inks_profile)) ||
       FAILED(
           inks_profile->InitializeFromMemory(bytes->data(), static_cast<UINT>(bytes->size()))))) {
    inks_profile.Reset();
  }
  if (!bytes && !inks_profile) return std::nullopt;
  // Both transforms take 8 bits an ink.
  ComPtr<IWICBitmapSource> source(&frame);
  if (format == GUID_WICPixelFormat64bppCMYK) {
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory.CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(&frame, GUID_WICPixelFormat32bppCMYK, WICBitmapDitherTypeNone,
                                     nullptr, 0, WICBitmapPaletteTypeCustom))) {
      return std::nullopt;
    }
    source = converter;
  }
  std::vector<std::uint8_t> inks(std::size_t{stored.width} * stored.height * 4);
  if (FAILED(source->CopyPixels(nullptr, stored.width * 4, static_cast<UINT>(inks.size()),
                                inks.data()))) {
    return std::nullopt;
  }
  if (bytes) {
    if (auto pixels = inks_into_srgb(*bytes, inks, stored.width, stored.height)) return pixels;
  }
  if (!inks_profile) return std::nullopt;
  return wic_inks_into_srgb(factory, inks, stored, *inks_profile.Get());
}

HRESULT set_option(IPropertyBag2& options, const wchar_t* name, VARIANT value) {
  PROPBAG2 option{};
  option.pstrName = const_cast<LPOLESTR>(name);
  return options.Write(1, &option, &value);
}

// Quality 90, and colour at full resolution: halved chroma costs a fitted
// photo about 2 dB against ImageMagick's own copy.
bool set_jpeg_options(IPropertyBag2& options) {
  VARIANT quality;
  VariantInit(&quality);
  quality.vt = VT_R4;
  quality.fltVal = kJpegQuality;
  if (FAILED(set_option(options, L"ImageQuality", quality))) return false;
  VARIANT subsampling;
  VariantInit(&subsampling);
  subsampling.vt = VT_UI1;
  subsampling.bVal = kJpegSubsampling444;
  // Windows 7's encoder has no such option; it then halves the chroma.
  set_option(options, L"JpegYCrCbSubsampling", subsampling);
  return true;
}

std::optional<std::vector<std::uint8_t>> stream_bytes(IStream& stream) {
  STATSTG stat{};
  if (FAILED(stream.Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > UINT_MAX) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stat.cbSize.QuadPart));
  if (FAILED(stream.Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr))) return std::nullopt;
  ULONG read = 0;
  if (FAILED(stream.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) ||
      read != bytes.size()) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::vector<std::uint8_t>> encoded(IWICImagingFactory& factory, const Pixels& pixels,
                                                 Format format, bool transparent,
                                                 IWICColorContext* profile) {
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return std::nullopt;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (FAILED(factory.CreateEncoder(*wic_decoder(format).container, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, &options))) {
    return std::nullopt;
  }
  if (format == Format::jpeg && !set_jpeg_options(*options.Get())) {
    return std::nullopt;
  }
  if (FAILED(frame->Initialize(options.Get())) ||
      FAILED(frame->SetSize(pixels.width, pixels.height))) {
    return std::nullopt;
  }
  // The encoder may grant another format than the one asked for (Wine's BMP
  // encoder writes no alpha); WriteSource converts to whatever it granted.
  WICPixelFormatGUID wanted =
      transparent ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->SetPixelFormat(&wanted))) return std::nullopt;
  // Not every encoder takes a profile (none of Wine's does); the copy goes
  // without one rather than not at all.
  if (profile != nullptr) frame->SetColorContexts(1, &profile);
  ComPtr<IWICBitmap> bitmap;
  if (FAILED(factory.CreateBitmapFromMemory(
          pixels.width, pixels.height, GUID_WICPixelFormat32bppBGRA, pixels.width * 4,
          static_cast<UINT>(pixels.bgra.size()), const_cast<BYTE*>(pixels.bgra.data()), &bitmap)) ||
      FAILED(frame->WriteSource(bitmap.Get(), nullptr)) || FAILED(frame->Commit()) ||
      FAILED(encoder->Commit())) {
    return std::nullopt;
  }
  return stream_bytes(*stream.Get());
}

bool has_decoder(IWICImagingFactory& factory, const GUID& container) {
  ComPtr<IWICBitmapDecoder> decoder;
  return SUCCEEDED(factory.CreateDecoder(container, nullptr, &decoder));
}

// An HDR picture (PQ or HLG, as its HEIF's or AVIF's boxes or its profile's
// cicp tag say) at full size and 16 bits a channel, its values tone-mapped
// into sRGB by the fitting's own code: WIC's colour transform has no
// profile of HDR's curves, and 8 bits of them show flat and grey. Nothing
// where the picture is no HDR one, or the system cannot decode it so.
std::optional<Pixels> hdr_decode(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame,
                                 Size stored, std::span<const std::uint8_t> picture, Format format,
                                 IWICColorContext* profile) {
  std::optional<HdrColour> hdr;
  switch (wic_decoder(format).hdr) {
    case HdrPlace::heif_boxes:
      hdr = hdr_colour_of_heif(picture);
      break;
    case HdrPlace::png_chunks:
      hdr = hdr_colour_of_png(picture);
      break;
    case HdrPlace::profile_only:
      break;
  }
  if (!hdr && profile != nullptr) {
    if (const auto icc = profile_bytes(*profile)) hdr = hdr_colour_of_profile(*icc);
  }
  if (!hdr || !fits_in(stored.width, stored.height)) return std::nullopt;
  const std::size_t row = std::size_t{stored.width} * 4;
  ComPtr<IWICFormatConverter> converter;
  if (SUCCEEDED(factory.CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(&frame, GUID_WICPixelFormat64bppRGBA, WICBitmapDitherTypeNone,
                                      nullptr, 0, WICBitmapPaletteTypeCustom))) {
    std::vector<std::uint16_t> rgba(row * stored.height);
    if (rgba.size() * 2 > UINT_MAX ||
        FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(row * 2),
                                     static_cast<UINT>(rgba.size() * 2),
                                     reinterpret_cast<BYTE*>(rgba.data())))) {
      return std::nullopt;
    }
    Pixels pixels{stored.width, stored.height, std::vector<std::uint8_t>(row * stored.height)};
    HdrToSdr turning(*hdr, 16);
    for (std::uint32_t y = 0; y < stored.height; ++y) turning.see(&rgba[y * row], stored.width, 4);
    for (std::uint32_t y = 0; y < stored.height; ++y)
      turning.turn(&rgba[y * row], stored.width, 4, &pixels.bgra[y * row]);
    return pixels;
  }
  // A system that gives no 16 bits (not every converter makes them of every
  // decoder's format): the values' 8 bits.
  std::optional<Pixels> eight = full_decode(factory, frame, stored);
  if (eight) hdr_to_sdr(*eight, *hdr);
  return eight;
}

// The imaging factory of a worker thread: its own, in the thread's own
// multithreaded apartment, both let go as the thread ends.
class WorkerFactory {
 public:
  WorkerFactory() {
    joined_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_DISABLE_OLE1DDE));
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory_)))) {
      factory_.Reset();
    }
  }
  ~WorkerFactory() {
    factory_.Reset();
    if (joined_) CoUninitialize();
  }
  WorkerFactory(const WorkerFactory&) = delete;
  WorkerFactory& operator=(const WorkerFactory&) = delete;
  IWICImagingFactory* get() const { return factory_.Get(); }

 private:
  bool joined_ = false;
  ComPtr<IWICImagingFactory> factory_;
};

// The pixels, as the picture's profile says they are meant, turned into sRGB
// through WIC's colour transform, where the system's colour engine made
// nothing of them: a game shows the values as sRGB. False where WIC gives
// none; the pixels are then as they were.
bool wic_into_srgb(IWICImagingFactory& factory, IWICColorContext& from, Pixels& pixels) {
  ComPtr<IWICColorContext> srgb;
  // Exif's colour space 1 is sRGB.
  if (FAILED(factory.CreateColorContext(&srgb)) || FAILED(srgb->InitializeFromExifColorSpace(1))) {
    return false;
  }
  const UINT stride = pixels.width * 4;
  ComPtr<IWICBitmap> bitmap;
  ComPtr<IWICColorTransform> transform;
  if (FAILED(factory.CreateBitmapFromMemory(
          pixels.width, pixels.height, GUID_WICPixelFormat32bppBGRA, stride,
          static_cast<UINT>(pixels.bgra.size()), pixels.bgra.data(), &bitmap)) ||
      FAILED(factory.CreateColorTransformer(&transform)) ||
      FAILED(
          transform->Initialize(bitmap.Get(), &from, srgb.Get(), GUID_WICPixelFormat32bppBGRA))) {
    return false;
  }
  std::vector<std::uint8_t> converted(pixels.bgra.size());
  if (FAILED(transform->CopyPixels(nullptr, stride, static_cast<UINT>(converted.size()),
                                   converted.data()))) {
    return false;
  }
  pixels.bgra = std::move(converted);
  return true;
}

// A picture as WIC has opened it: its first frame, its orientation and its
// embedded profile.
class WicPicture final : public OpenedPicture {
 public:
  WicPicture(IWICImagingFactory& factory, std::span<const std::uint8_t> picture, Format format)
      : factory_(factory), picture_(picture), format_(format) {}

  bool read() {
    // The stream only reads the bytes, whatever its signature says.
    if (FAILED(factory_.CreateStream(&stream_)) ||
        FAILED(stream_->InitializeFromMemory(const_cast<BYTE*>(picture_.data()),
                                             static_cast<DWORD>(picture_.size()))) ||
        FAILED(factory_.CreateDecoderFromStream(stream_.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &decoder_)) ||
        FAILED(decoder_->GetFrame(0, &frame_)) ||
        FAILED(frame_->GetSize(&stored_.width, &stored_.height))) {
      return false;
    }
    switch (wic_decoder(format_).orientation) {
      case Orientation::exif:
        orientation_ = orientation_of(*frame_.Get(), picture_);
        break;
      case Orientation::first_ifd:
        orientation_ = tiff_orientation_of(*frame_.Get());
        break;
      case Orientation::upright:
        orientation_ = 1;
        break;
    }
    profile_ = embedded_profile(factory_, *frame_.Get());
    if (!profile_ && wic_decoder(format_).profile_in_segments)
      profile_ = jpeg_profile(factory_, picture_);
    return true;
  }
  Size stored() const override { return stored_; }
  int orientation() const override { return orientation_; }

  std::optional<Pixels> decoded(Size at_least) override {
    if (auto hdr =
            hdr_decode(factory_, *frame_.Get(), stored_, picture_, format_, profile_.Get())) {
      profile_.Reset();  // its pixels are sRGB's now
      return hdr;
    }
    auto pixels = cmyk_decode(factory_, *frame_.Get(), stored_, profile_.Get());
    inks_in_srgb_ = pixels.has_value();
    if (!pixels && wic_decoder(format_).scales)
      pixels = scaled_decode(*frame_.Get(), stored_, at_least.width, at_least.height);
    if (!pixels) pixels = full_decode(factory_, *frame_.Get(), stored_);
    return pixels;
  }

  // Turned into sRGB, the copy carries no profile: pixels without one are
  // sRGB to every viewer. Where the system cannot, it keeps the picture's.
  void into_srgb(Pixels& pixels) override {
    if (inks_in_srgb_) {
      profile_.Reset();
      return;
    }
    if (!profile_) return;
    const auto bytes = profile_bytes(*profile_.Get());
    if ((bytes && rgb_into_srgb(*bytes, pixels)) ||
        wic_into_srgb(factory_, *profile_.Get(), pixels))
      profile_.Reset();
  }

  std::optional<std::vector<std::uint8_t>> encoded(const Pixels& pixels, Format format,
                                                   bool transparent) override {
    return fitting::win32::encoded(factory_, pixels, format, transparent, profile_.Get());
  }

 private:
  IWICImagingFactory& factory_;
  std::span<const std::uint8_t> picture_;
  Format format_;
  ComPtr<IWICStream> stream_;
  ComPtr<IWICBitmapDecoder> decoder_;
  ComPtr<IWICBitmapFrameDecode> frame_;
  Size stored_;
  int orientation_ = 1;
  ComPtr<IWICColorContext> profile_;
  bool inks_in_srgb_ = false;
};

}  // namespace

IWICImagingFactory* WicFitter::factory_here() const {
  if (std::this_thread::get_id() == made_on_) return factory_.Get();
  thread_local WorkerFactory worker;
  return worker.get();
}

unsigned WicFitter::workers() const { return kMostWorkers; }

std::string WicFitter::missing_decoder(Format format) const {
  const WicDecoder& decoder = wic_decoder(format);
  if (!factory_ || decoder.missing == nullptr || has_decoder(*factory_.Get(), *decoder.container))
    return {};
  return decoder.missing;
}

WicFitter::WicFitter() {
  // S_FALSE, when the toolkit joined the thread first, is balanced too;
  // RPC_E_CHANGED_MODE leaves the thread as it is, and COM usable.
  com_joined_ =
      SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&factory_)))) {
    factory_.Reset();
  }
}

WicFitter::~WicFitter() {
  factory_.Reset();
  if (com_joined_) CoUninitialize();
}

std::uint64_t WicFitter::most_bytes() const { return UINT_MAX; }

std::unique_ptr<OpenedPicture> WicFitter::open(std::span<const std::uint8_t> picture,
                                               Format format) {
  IWICImagingFactory* const factory = factory_here();
  if (!factory) return nullptr;
  auto opened = std::make_unique<WicPicture>(*factory, picture, format);
  if (!opened->read()) return nullptr;
  return opened;
}

}  // namespace fitting::win32
