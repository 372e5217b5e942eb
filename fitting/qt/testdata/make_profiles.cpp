// Writes the colour profiles the fitting tests need that Debian ships none
// of, built with Little CMS: Display P3 (P3 primaries, D65, sRGB's curve), as
// phones tag their photos, and a grey of gamma 1.8, as older scanners tag
// theirs; and BT.2020's primaries on a linear curve with a cicp tag that
// says PQ (as HDR pictures' profiles tell it).
//
//   make_profiles OUTDIR
#include <lcms2.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const cmsCIExyY d65{0.3127, 0.3290, 1.0};
  const cmsFloat64Number srgb_curve[] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
  cmsToneCurve* srgb = cmsBuildParametricToneCurve(nullptr, 4, srgb_curve);
  cmsToneCurve* curves[3] = {srgb, srgb, srgb};
  const cmsCIExyYTRIPLE p3{{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
  cmsHPROFILE display_p3 = cmsCreateRGBProfile(&d65, &p3, curves);
  cmsToneCurve* gamma18 = cmsBuildGamma(nullptr, 1.8);
  cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), gamma18);
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* linears[3] = {linear, linear, linear};
  const cmsCIExyYTRIPLE bt2020{{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
  cmsHPROFILE pq = cmsCreateRGBProfile(&d65, &bt2020, linears);
  cmsVideoSignalType pq_signal{9, 16, 0, 1};
  const bool ok = display_p3 != nullptr && grey != nullptr &&
                  cmsSaveProfileToFile(display_p3, (out + "/display-p3.icc").c_str()) &&
                  cmsSaveProfileToFile(grey, (out + "/grey-18.icc").c_str()) && pq != nullptr &&
                  cmsWriteTag(pq, cmsSigcicpTag, &pq_signal) &&
                  cmsSaveProfileToFile(pq, (out + "/bt2100-pq.icc").c_str());
  if (display_p3 != nullptr) cmsCloseProfile(display_p3);
  if (grey != nullptr) cmsCloseProfile(grey);
  if (pq != nullptr) cmsCloseProfile(pq);
  cmsFreeToneCurve(linear);
  cmsFreeToneCurve(srgb);
  cmsFreeToneCurve(gamma18);
  if (!ok) {
    std::fprintf(stderr, "%s: the profiles could not be written\n", argv[0]);
    return 1;
  }
  return 0;
}
