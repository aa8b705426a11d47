// fuzz-link: qrcl_imaging_io
// The scan loop and frame assembler with a made-up scanner: frame
// parameters and data from the input, handed over in blocks of varying
// size. Input: a frame count byte, then per frame a 15-byte header (format,
// last frame, bytes per line 3 bytes, pixels per line 2, lines 2 signed,
// depth, data length 3 bytes, block size seed), then all frames' data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/iocomponent/acquire/scanjob.h"
#include "imaging/model/bitmap/imbitmap.h"

namespace {

struct Frame {
  TScanFrameParams params;
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint8_t blockSeed = 0;
};

class FuzzSession : public TScanSession {
 public:
  explicit FuzzSession(std::vector<Frame> frames) : frames_(std::move(frames)) {}
  bool StartFrame(TScanFrameParams& params, std::string& error) override {
    if (next_ >= frames_.size()) {
      error = "no more frames";
      return false;
    }
    current_ = &frames_[next_++];
    pos_ = 0;
    params = current_->params;
    return true;
  }
  int64_t Read(uint8_t* buffer, size_t size, std::string&) override {
    // Block sizes wander from 1 byte to a few thousand.
    seed_ = static_cast<uint32_t>(seed_ * 1103515245u + 12345u + current_->blockSeed);
    const size_t block = 1 + (seed_ >> 8) % (1 + 4 * size_t{current_->blockSeed} * current_->blockSeed);
    const size_t n = std::min({size, block, current_->size - pos_});
    std::memcpy(buffer, current_->data + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
  }
  void End() override { ++ends; }
  int ends = 0;

 private:
  std::vector<Frame> frames_;
  size_t next_ = 0;
  Frame* current_ = nullptr;
  size_t pos_ = 0;
  uint32_t seed_ = 1;
};

uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 15;
  if (size < 1) return 0;
  const size_t count = 1 + data[0] % 4;
  if (size < 1 + count * kHeader) return 0;
  std::vector<Frame> frames(count);
  const uint8_t* body = data + 1 + count * kHeader;
  size_t left = size - 1 - count * kHeader;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* h = data + 1 + i * kHeader;
    Frame& f = frames[i];
    f.params.Format = h[0] % 6;
    f.params.LastFrame = h[1] & 1;
    f.params.BytesPerLine = static_cast<int32_t>(Le(h + 2, 3));
    f.params.PixelsPerLine = static_cast<int32_t>(Le(h + 5, 2));
    f.params.Lines = static_cast<int16_t>(Le(h + 7, 2));
    f.params.Depth = h[9];
    f.size = std::min<size_t>(Le(h + 10, 3), left);
    f.blockSeed = h[13] ^ h[14];
    f.data = body;
    body += f.size;
    left -= f.size;
  }
  FuzzSession session(frames);
  TIMBitmap bitmap;
  std::string error;
  // A small budget keeps every run quick; the checks are the same.
  const TScanOutcome outcome = RunScan(
      session,
      [](int32_t percent) {
        if (percent < 0 || percent > 100) __builtin_trap();
        return true;
      },
      bitmap, error, int64_t{1} << 20);
  if (session.ends != 1) __builtin_trap();
  if (outcome == soDone) {
    const TScanFrameParams& first = frames[0].params;
    if (bitmap.GetWidth() != first.PixelsPerLine || bitmap.GetHeight() <= 0) __builtin_trap();
    if (first.Lines > 0 && bitmap.GetHeight() != first.Lines) __builtin_trap();
  } else if (bitmap.GetWidth() != 0 || error.empty()) {
    __builtin_trap();
  }
  return 0;
}
