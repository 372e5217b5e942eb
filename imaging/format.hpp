#pragma once

namespace imaging {

// The picture formats the program tells apart; each format driver carries
// its own, so that the rest of the program never compares drivers' names.
// HEIF, AVIF, WebP and TIFF have no driver: the game shows none of them, and
// they are only told by their first bytes (other_forms.hpp).
enum class Format { unknown, bmp, gif, jpeg, netpbm, png, wbmp, heif, avif, webp, tiff };

}  // namespace imaging
