#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file layer's seam for tests of its failure paths. Before each step that
// can lose data if it fails unnoticed (writing bytes, flushing them to the
// disk, renaming a finished file into place, closing a written file), the
// layer asks whether the step is to fail; a test arms the n-th step of a kind
// and sees the layer take the same way out as on a real failure. Unarmed, it
// never fails.
namespace platform::faults {

enum class Step { write, flush, rename, close, read, make_folder };

// Why an armed step fails, as the system would say it: a broken disk, a file
// system with no room left, or one that does not let the program write.
enum class Cause { broken, no_room, refused };

// The nth step of that kind from now on (1 for the next) fails, once, for
// that cause.
void arm(Step step, int nth, Cause cause = Cause::broken);
// Steps of no kind fail; the counts start again; the room is the system's.
void disarm();
// The cause of the step that failed last.
Cause cause();

// The room the layer reports for new files (see room_in): that many bytes
// available, less what the layer wrote since, until disarmed; nothing for
// the system's own answer.
void limit_room(std::optional<std::uint64_t> available);
std::optional<std::uint64_t> room_limit();
// Makes every file system report no size at all, as some FUSE file systems
// do (room unknown), until disarmed.
void make_sizeless(bool sizeless);
bool sizeless();
// Called by the layer for the bytes of each file it writes, and of each it
// removes.
void wrote(std::uint64_t bytes);
void freed(std::uint64_t bytes);
// How many steps of that kind the layer took since it was armed or disarmed.
int taken(Step step);
// Called by the layer before each step: true when this one is to fail.
bool fails(Step step);

// Each time the layer has opened a file for reading, it calls the watcher
// given here (none when nullptr), so that a test can see what the process
// holds open at the moments when it holds the most.
void watch_opens(void (*watcher)());
void opened_for_reading();

// What the layer did to the disk, in order, for tests that work out what a
// power cut at any moment could leave. A file the layer makes is known by the
// number it got then; a folder by its key (see folder_key).
struct Operation {
  enum class Kind {
    make_file,     // file: made, empty, with no name yet
    write,         // file: all its content written
    link,          // folder, name: now names file
    rename,        // folder, name: now named to instead
    unlink,        // folder, name: names nothing now
    make_folder,   // folder, name: a new folder there
    flush_file,    // file: its content is on the disk
    flush_folder,  // folder: its names are on the disk
    flush_all,     // everything before is on the disk
  };
  Kind kind = Kind::write;
  std::uint64_t file = 0;
  std::string folder = {};
  std::string name = {};
  std::string to = {};
  bool operator==(const Operation&) const = default;
};
// Records into that list from now on; nullptr stops.
void record(std::vector<Operation>* into);
bool recording();
// Called by the layer after each operation, while recording; make_file gives
// the file its number.
void did(Operation operation);
std::uint64_t made_file();
// The key of a folder in the record: the same for every spelling of its path.
std::string folder_key(std::string_view path);

}  // namespace platform::faults
