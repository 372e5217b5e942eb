#pragma once

namespace imaging {

// The picture formats the program tells apart; each format driver carries
// its own, so that the rest of the program never compares drivers' names.
// What the program knows of each is in its own file in formats/, listed in
// the format table (formats/format_table.hpp).
enum class Format { unknown, bmp, gif, jpeg, netpbm, png, wbmp, heif, avif, webp, tiff };

}  // namespace imaging
