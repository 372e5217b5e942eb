// The format table as a newcomer adding a form relies on it: each format once,
// its header driver its own, its extensions written the one way.
#include "imaging/formats/format_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "imaging/picture_layer.hpp"

namespace imaging {
namespace {

TEST(FormatTable, ListsEachFormatOnce) {
  for (const KnownFormat* row : kKnownFormats) {
    // The row counts itself, so 1 means no duplicate; a format listed twice gives 2.
    EXPECT_EQ(std::ranges::count(kKnownFormats, row->format, &KnownFormat::format), 1);
  }
  // Finds formats missing from the table. It walks the enum's values from bmp to tiff, so one
  // added after tiff goes unchecked until this bound moves.
  for (int f = static_cast<int>(Format::bmp); f <= static_cast<int>(Format::tiff); ++f) {
    const auto format = static_cast<Format>(f);
    // Stops here on a missing row, since the next line dereferences it.
    ASSERT_NE(known_format(format), nullptr) << f;
    EXPECT_EQ(known_format(format)->format, format);
  }
  EXPECT_EQ(known_format(Format::unknown), nullptr);
}

TEST(FormatTable, AHeaderDriverCarriesItsRowsFormat) {
  for (const KnownFormat* row : kKnownFormats) {
    if (row->header != nullptr) {
      // Catches a row that names another format's driver.
      EXPECT_EQ(row->header().format, row->format);
    }
  }
}

TEST(FormatTable, TheSurveysDriversAreTheRowsWithAHeaderInTheTablesOrder) {
  std::vector<Format> from_table;
  for (const KnownFormat* row : kKnownFormats) {
    if (row->header != nullptr) from_table.push_back(row->format);
  }
  std::vector<Format> layer;
  for (const HeaderDriver* driver : picture_layer().drivers()) layer.push_back(driver->format);
  // Comparing vectors checks order as well as membership, so a driver left out of the layer or put
  // elsewhere in it fails.
  EXPECT_EQ(layer, from_table);
}

TEST(FormatTable, ExtensionsAreLowerCaseWithTheirDot) {
  for (const KnownFormat* row : kKnownFormats) {
    EXPECT_FALSE(row->extensions.empty()) << static_cast<int>(row->format);
    for (const std::string_view extension : row->extensions) {
      // A dot and at least one character; stopping here also keeps extension[0] from reading an
      // empty view.
      ASSERT_GE(extension.size(), 2u);
      EXPECT_EQ(extension[0], '.');
      EXPECT_TRUE(std::ranges::none_of(extension, [](char c) { return std::isupper(c) != 0; }))
          << extension;
    }
  }
}

}  // namespace
}  // namespace imaging
