#pragma once

#include "fitting/fitter.hpp"

namespace fitting::testing {

// The forms the game's releases take: those that show PNG pictures, and the
// earlier ones that show only JPEG and BMP pictures.
inline const CopyForms kPngShown{
    {Format::bmp, Format::jpeg, Format::png}, Format::jpeg, Format::png};
inline const CopyForms kPngNotShown{{Format::bmp, Format::jpeg}, Format::jpeg, Format::jpeg};

inline const CopyForms& copy_forms(bool png_shown) { return png_shown ? kPngShown : kPngNotShown; }

}  // namespace fitting::testing
