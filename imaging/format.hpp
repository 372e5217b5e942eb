#pragma once

namespace imaging {

// The picture formats the program tells apart; each format driver carries
// its own, so that the rest of the program never compares drivers' names.
enum class Format { unknown, bmp, gif, jpeg, netpbm, png, wbmp };

}  // namespace imaging
