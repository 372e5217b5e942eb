/*
 * Fills one driver table with the five formats on the first call, which C++ runs once even across
 * threads, and returns it thereafter.
 */
#include "imaging/picture_layer.hpp"

#include "imaging/bmp.hpp"
#include "imaging/gif.hpp"
#include "imaging/jpeg.hpp"
#include "imaging/netpbm.hpp"
#include "imaging/png.hpp"

namespace imaging {

const HeaderDrivers& picture_layer() {
  static const HeaderDrivers layer = [] {
    HeaderDrivers r;
    r.add(bmp_driver());
    r.add(gif_driver());
    r.add(jpeg_driver());
    r.add(netpbm_driver());
    r.add(png_driver());
    return r;
  }();
  return layer;
}

}  // namespace imaging
