// The test of the forms the game cannot show, on any bytes: it looks at no
// more than its prefix, and reading through a source gives what the bytes give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "imaging/byte_source.hpp"
#include "imaging/formats/format_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto form = imaging::other_form(bytes);
  if (size > imaging::kOtherFormPrefix &&
      imaging::other_form(bytes.first(imaging::kOtherFormPrefix)) != form)
    std::abort();
  imaging::MemorySource source(bytes);
  if (imaging::other_form(source) != form) std::abort();
  return 0;
}
