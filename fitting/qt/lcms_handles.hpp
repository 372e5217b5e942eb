#pragma once

// Little CMS's objects, each let go when its holder goes, and the layout of
// Qt's 32-bit pixels as Little CMS names it: what the fitter's colour
// conversions share.
#include <lcms2.h>

#include <QtGlobal>
#include <memory>
#include <type_traits>

namespace fitting::qt::lcms {

struct ContextDelete {
  void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct ProfileClose {
  void operator()(void* profile) const { cmsCloseProfile(static_cast<cmsHPROFILE>(profile)); }
};
struct TransformDelete {
  void operator()(void* transform) const {
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
  }
};
struct CurveFree {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDelete>;
using Profile = std::unique_ptr<void, ProfileClose>;
using Transform = std::unique_ptr<void, TransformDelete>;
using Curve = std::unique_ptr<cmsToneCurve, CurveFree>;

// Qt's ARGB32 and RGB32 pixels as they lie in memory.
inline constexpr cmsUInt32Number kArgb32 =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TYPE_BGRA_8 : TYPE_ARGB_8;

}  // namespace fitting::qt::lcms
