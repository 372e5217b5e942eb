#pragma once

#include <vector>

#include "installer/picture.hpp"
#include "installer/survey.hpp"

namespace installer::testing {

// The pictures of the run's one list that the run has settled so, in its
// order: those of the run (the source's own, and those inside once
// included), or those of the folders inside alone.
inline std::vector<Picture> settled_as(const SurveyResult& result, bool to_fit, bool inside) {
  std::vector<Picture> pictures;
  for (const Picture& picture : result.goodfiles) {
    const bool is_inside = picture.inside != kNotInside;
    if (inside ? !is_inside : is_inside && !result.inside.included) continue;
    if ((picture.settled == Settled::to_fit) == to_fit) pictures.push_back(picture);
  }
  return pictures;
}

// The run's pictures kept (or fitted), and those to be fitted.
inline std::vector<Picture> kept(const SurveyResult& result) {
  return settled_as(result, false, false);
}
inline std::vector<Picture> to_fit(const SurveyResult& result) {
  return settled_as(result, true, false);
}
// The same of the folders inside alone.
inline std::vector<Picture> kept_inside(const SurveyResult& result) {
  return settled_as(result, false, true);
}
inline std::vector<Picture> to_fit_inside(const SurveyResult& result) {
  return settled_as(result, true, true);
}

}  // namespace installer::testing
