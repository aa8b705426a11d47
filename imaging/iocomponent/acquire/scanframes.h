// Puts the frames a scanner sends together into one picture: a gray or
// colour frame, or three single-colour frames (red, green, blue, in any
// order), of 1, 8 or 16 bits per sample, with the number of lines known in
// advance or only at the end. It knows nothing about the device library:
// the scan loop feeds it parameters and bytes, tests and the fuzz target do
// the same with made-up ones.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/core/imdefs.h"

class TIMBitmap;

// What a frame carries, numbered as scanner libraries number them.
enum TScanFrameFormat : int32_t { sffGray = 0, sffRGB = 1, sffRed = 2, sffGreen = 3, sffBlue = 4 };

// A frame's geometry as the device tells it. Lines is -1 when the device
// does not know the height before the data ends (hand scanners, sheet
// feeders). Samples of 16 bits come in the machine's byte order.
struct TScanFrameParams {
  int32_t Format = sffGray;
  bool LastFrame = true;
  int32_t BytesPerLine = 0;
  int32_t PixelsPerLine = 0;
  int32_t Lines = 0;
  int32_t Depth = 0;
};

// Pixel conventions of the picture made:
//  gray 1 bit     -> im1g; the device's 1 is black, im1g's set bit white,
//                    so the bits are inverted (line art).
//  gray 8 / 16    -> im8g / im16gray.
//  colour 8       -> im24RGB (bytes turned to blue, green, red).
//  colour 16      -> imRGB48.
//  colour 1 bit   -> im24RGB, a set bit being full intensity of that colour.
// Colour is either one frame of interleaved red, green, blue samples or
// three frames of one colour each.
class TScanFrameAssembler {
 public:
  // Memory for a frame grows as its bytes arrive, by at least this many
  // lines at a time (and at least doubling).
  static constexpr int32_t kGrowLines = 256;

  explicit TScanFrameAssembler(int64_t PixelBudget = kMaxImagePixels);

  // Checks a frame's parameters against each other, the pixel budget and
  // the frames before it; false (Error set) when they do not agree. Nothing
  // is allocated for a frame that fails.
  bool BeginFrame(const TScanFrameParams& Params);
  // Takes the next bytes of the frame begun; false when they run past what
  // the parameters (or, for an unknown length, the budget) allow.
  bool Feed(const uint8_t* Data, size_t Size);
  // The device says the frame's data has ended: false for fewer bytes than
  // the parameters promised, or a partial last line.
  bool EndFrame();

  // True once the frames make a whole picture.
  bool Complete() const { return complete_; }
  // 0..100 over all frames; an unknown-length frame counts as half done
  // until it ends.
  int32_t Percent() const;
  // The picture, once Complete; nullptr (Error set) before, or when the
  // bitmap cannot be allocated.
  std::unique_ptr<TIMBitmap> TakeBitmap();

  const std::string& Error() const { return error_; }

 private:
  bool Fail(const std::string& text);
  int32_t ColourSlot(int32_t format) const;
  void ConvertRow(int32_t row, uint8_t* dest) const;

  int64_t budget_;
  std::string error_;
  bool complete_ = false;
  bool inFrame_ = false;
  bool threePass_ = false;
  // The geometry every frame of the picture shares.
  TScanFrameParams first_;
  TScanFrameParams current_;
  int32_t lines_ = 0;  // known once the first frame has ended
  int32_t framesDone_ = 0;
  // The frames' bytes: slot 0 for a gray or interleaved frame, 0..2 for
  // red, green, blue of a three-pass scan.
  std::array<std::vector<uint8_t>, 3> data_;
  std::array<bool, 3> received_{};
  size_t frameBytes_ = 0;
};
