#pragma once
// Single frames of AVI video files, decoded with whatever codec the frames
// use. One reader holds one open file; several frames can be read while it
// is open.

#include <cstdint>
#include <memory>
#include <string>

class TIMBitmap;
class TIOParamsVals;
class TStream;

// The stream information the frame reader relies on: Length frames at
// Rate / Scale frames per second.
struct TAviStreamInfo {
  int64_t Length = 0;
  int32_t Rate = 0;
  int32_t Scale = 0;
};

// Milliseconds per frame, Trunc(1000 x Scale / Rate); 0 when Rate or Scale
// is 0.
int32_t AviFrameDelayOf(const TAviStreamInfo& Info);

// The tag of a read that got no picture from the decoder for the frame
// asked for (its number is the frame's index).
inline constexpr const char* kAviTagNoFrame = "no-frame";

class TAviFrameReader {
 public:
  TAviFrameReader();
  ~TAviFrameReader();
  TAviFrameReader(const TAviFrameReader&) = delete;
  TAviFrameReader& operator=(const TAviFrameReader&) = delete;

  // Opens the file (closing any open one) and returns its frame count, 0
  // when it is no AVI file or has no video stream that can be decoded (a
  // frame size refused by the header check leaves its tag, LastIOErrorTag).
  int32_t Open(const std::string& FileName);
  // The same on a stream the caller keeps alive until Close.
  int32_t OpenStream(TStream& Stream);
  void Close();
  bool IsOpen() const;
  const TAviStreamInfo& Info() const;

  // Decodes frame Index (0-based) into Bitmap as 24-bit colour by way of a
  // packed bottom-up DIB and fills Width, Height, DPI, BitsPerSample,
  // SamplesPerPixel, AviFrameCount and AviFrameDelay of Params (the palette
  // is freed). False, with Params unchanged, when no file is open, Index is
  // outside 0 .. Length - 1 or the frame cannot be decoded (the tag,
  // LastIOErrorTag, says which: kAviTagNoFrame, or "alloc" when the
  // picture's memory cannot be had, which leaves Bitmap empty).
  bool ReadFrame(int32_t Index, TIMBitmap& Bitmap, TIOParamsVals& Params);

  // The frame as the packed DIB (header and bottom-up rows), empty on failure.
  bool ReadFrameDib(int32_t Index, std::unique_ptr<uint8_t[]>& Dib, size_t& DibSize);

 private:
  struct TState;
  // The bodies of OpenStream and ReadFrame, which raise what their guards
  // turn into a failure and its tag.
  int32_t OpenFrom(TStream& Stream);
  bool ReadFrameInto(int32_t Index, TIMBitmap& Bitmap, TIOParamsVals& Params);

  std::unique_ptr<TState> state_;
  TAviStreamInfo info_;
};
