// Video sources read through FFmpeg's device layer: a camera's device node
// (v4l2) or a filter graph that makes pictures (lavfi). A source is opened
// from an input format name and an address, then read frame by frame, each
// frame decoded and converted to 24-bit BGR. One thread reads a source;
// only Interrupt may be called from another.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/iocomponent/ffmpeg/ffframe.h"

// A video input the device layer lists: its input format ("v4l2"), the
// address to open ("/dev/video0") and the driver's description.
struct TVideoInputInfo {
  std::string Format;
  std::string Address;
  std::string Description;
};

// The camera device nodes present (none on a machine without cameras).
std::vector<TVideoInputInfo> ListVideoInputs();

enum class TCaptureStep {
  csFrame,  // a picture is in the caller's frame
  csAgain,  // nothing yet (a live source has no picture ready, or the read was interrupted)
  csEnd,    // the source has no more pictures
  csError,  // reading, decoding or converting failed; the source is of no further use
};

// Error numbers of a failed step that do not come from FFmpeg (whose
// numbers are negative).
constexpr int32_t kCaptureBadFrame = 1;  // a decoded picture whose geometry does not hold

constexpr int64_t kCaptureNoTime = INT64_MIN;

class TCaptureSource {
 public:
  // nullptr when `InputFormat` names no input device FFmpeg has, the
  // address cannot be opened, or it carries no video that can be decoded
  // within the pixel budget.
  static std::unique_ptr<TCaptureSource> Open(const std::string& InputFormat, const std::string& Address);
  // A media file as a source paced by its pictures' times: common video
  // containers only, read from the file alone (no other file or network
  // address it names is opened). nullptr when it is none of them or has no
  // video that can be decoded within the pixel budget.
  static std::unique_ptr<TCaptureSource> OpenFile(const std::string& FileName);
  ~TCaptureSource();
  TCaptureSource(const TCaptureSource&) = delete;
  TCaptureSource& operator=(const TCaptureSource&) = delete;

  // The picture size the source announced (a frame may differ).
  int32_t Width() const;
  int32_t Height() const;
  // A live source (a camera) delivers at its own pace; any other source
  // makes pictures as fast as it is read, so its reader paces it by the
  // pictures' times.
  bool Live() const;

  // The next picture into Out (left as it was unless csFrame), with its
  // time in milliseconds (kCaptureNoTime when it has none). Error gets
  // the failure's number on csError.
  TCaptureStep Next(TBgrFrame& Out, int64_t& TimeMs, int32_t& Error);
  // While set, a waiting read returns at once (csAgain). Any thread.
  void SetInterrupted(bool Value);

 private:
  TCaptureSource();
  // Finds the video stream of an opened input and readies its decoder.
  bool Prepare();
  struct TState;
  std::unique_ptr<TState> state_;
};
