#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fitting/fitter.hpp"

namespace installer::testing {

// A fitter for scenario tests: it reads the picture's size with the program's
// own header reading and answers with the smallest whole picture at the
// fitted size, so a test knows every copy's bytes beforehand: of the same
// format where the copy keeps it, else a JPEG, or a PNG where the bytes hold
// the text "transparent" and PNG is shown. A picture whose size the header
// reading cannot tell (one in another form) counts as 2000 x 1000. Bytes that
// hold the text "undecodable" cannot be fitted.
class StandInFitter final : public fitting::Fitter {
 public:
  std::optional<fitting::Copy> fit(std::span<const std::uint8_t> picture, fitting::Format format,
                                   fitting::Size box, const fitting::CopyForms& forms) override;
  // Four at once unless told otherwise, so that every scenario runs through
  // the workers.
  unsigned workers() const override { return at_once; }
  unsigned at_once = 4;
  std::string missing_decoder(fitting::Format format) const override {
    const auto found = missing.find(format);
    return found == missing.end() ? std::string() : found->second;
  }
  // What the system is to lack for each format.
  std::map<fitting::Format, std::string> missing;
  std::atomic<int> fits_asked = 0;
};

// What StandInFitter makes of a picture of that format and size.
std::string stand_in_copy(fitting::Format format, fitting::Size fitted);

}  // namespace installer::testing
