#pragma once

namespace imaging {

// Why a picture could not be opened. Truncated (the bytes end inside a field
// the reader needs) stays distinct from malformed (the bytes are there but make
// no sense), so tests can tell a cut-short file from a damaged one.
enum class Error {
  unrecognised,  // no driver's identification test passed, or none could read the header
  truncated,
  malformed,
  too_large,  // a size field beyond the layer's limits
};

}  // namespace imaging
