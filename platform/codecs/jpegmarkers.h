// The one walk over the marker segments of a JPEG datastream, for all code
// that looks into a JPEG without the JPEG library (content tests, stream
// length, colour profile, frame header, metadata rewriting, lossless
// decoding). It never reads outside the data and ends, with a reason, at
// the first thing that is not a well-formed segment.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/classes.h"

// Marker codes without a length field: TEM, RST0..RST7, SOI and EOI.
bool IsJpegStandaloneMarker(uint8_t Marker);

// One marker segment. Offsets count from the start of the walked data.
struct TJpegSegment {
  uint8_t Marker = 0;
  // The 0xFF right before the code (fill bytes 0xFF before it belong to
  // the gap in front of the segment).
  int64_t Offset = 0;
  // The first byte after the length field (after the code for a marker
  // without a length).
  int64_t PayloadOffset = 0;
  // The length field less its own two bytes (0 without a length).
  int64_t PayloadSize = 0;
  // Payload bytes the data hold: PayloadSize, or fewer when the data end
  // inside the segment (then Complete is false and the walk ends after it).
  int64_t Available = 0;
  bool Complete = true;
  // The payload's bytes in a walk over memory (nullptr over a stream).
  const uint8_t* Payload = nullptr;

  int64_t End() const { return PayloadOffset + PayloadSize; }
  bool Standalone() const { return IsJpegStandaloneMarker(Marker); }
};

enum class TJpegWalkEnd {
  Walking,
  DataEnd,    // the data ended between segments (or inside fill bytes or a scan)
  NoMarker,   // a byte other than 0xFF where a marker must start
  BadLength,  // a length field below 2: the walk would stand still or go back
  Truncated,  // the data ended inside a length field or a segment
};

struct TJpegWalkOptions {
  // Bytes other than 0xFF (and 0xFF 0x00) where a marker should start are
  // passed over up to the next marker, as a decoder hunting for a marker
  // does; without it they end the walk (NoMarker).
  bool SkipStrayBytes = false;
};

// Entropy-coded data after a start-of-scan segment are passed over when the
// walk goes on: stuffed bytes 0xFF 0x00 are data, restart markers are given
// as segments and keep the scan going, any other marker ends it.
class TJpegSegmentWalker {
 public:
  // Over `Size` bytes at `Data`, starting at offset `Start`.
  TJpegSegmentWalker(const uint8_t* Data, int64_t Size, int64_t Start = 0, TJpegWalkOptions Options = {});
  // Over a stream, from its position to its end (offsets count from that
  // position); the walk reads ahead and leaves the stream anywhere.
  explicit TJpegSegmentWalker(TStream& Stream, TJpegWalkOptions Options = {});

  // The next segment; false when the walk has ended (Ended() says why).
  bool Next(TJpegSegment& Segment);
  TJpegWalkEnd Ended() const { return end_; }
  // Where the walk is: after the last segment given; once ended, at the
  // byte that ended it, after a bad length field, or at the data's end.
  int64_t Position() const { return pos_; }
  int64_t Size() const { return size_; }
  // The payload bytes of `Segment` that the data hold.
  std::vector<uint8_t> PayloadBytes(const TJpegSegment& Segment);

 private:
  // The byte at `offset`, or -1 past the end.
  int ByteAt(int64_t offset);
  // Offset of the next 0xFF at or after `offset`, or Size().
  int64_t FindFF(int64_t offset);
  bool Load(int64_t offset);
  bool Stop(TJpegWalkEnd reason, int64_t position);

  TJpegWalkOptions options_;
  TStream* stream_ = nullptr;
  int64_t streamBase_ = 0;
  std::vector<uint8_t> buffer_;
  // The bytes at hand: all of them in memory, a window of a stream.
  const uint8_t* window_ = nullptr;
  int64_t windowStart_ = 0;
  int64_t windowSize_ = 0;
  int64_t size_ = 0;
  int64_t pos_ = 0;
  bool inScan_ = false;
  bool lastIncomplete_ = false;
  TJpegWalkEnd end_ = TJpegWalkEnd::Walking;
};
