#include "platform/read_ahead.hpp"

namespace platform {

// Windows reads ahead for a file opened for reading by itself, and neither a
// hint at open nor overlapped reads add to that on a cold folder, so a request
// opens the file at once.
struct ReadAhead::Ring {};

ReadAhead::ReadAhead(std::size_t slots) : slots_(slots), ready_(slots) {}

ReadAhead::~ReadAhead() = default;

void ReadAhead::request(std::size_t slot, const Folder& folder, const std::string& name) {
  request_here(slot, folder, name);
}

void ReadAhead::send() {}

bool ReadAhead::fetch(std::size_t, ReadFile& file, std::uint64_t offset, std::size_t length) {
  file.announce(offset, length);
  return false;
}

std::optional<std::size_t> ReadAhead::next_arrival() { return next_ready(); }

}  // namespace platform
