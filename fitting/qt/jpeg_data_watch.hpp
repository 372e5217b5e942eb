#pragma once

// Whether Qt's JPEG reader, on this thread, said that a picture's data ran out
// before its pixels did: a scan cut short, or a frame header that claims more
// rows than the scan holds. libjpeg then greys out the rest and reads on, and
// a copy of that is no copy of the picture. Qt says so only as a warning of
// its JPEG category, so the watch listens to Qt's messages (passing each on).
namespace fitting::qt {

class JpegDataWatch {
 public:
  // Starts watching the reads made on this thread from now on.
  JpegDataWatch();
  bool data_missing() const;
};

}  // namespace fitting::qt
