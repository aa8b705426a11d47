// fuzz-link: qrcl_imaging_io
// Decoded video frames to BGR: the first bytes choose the geometry, the
// pixel format, each plane's line size and how many bytes each plane gets;
// the rest are the planes' bytes. The converter must refuse every frame
// whose planes do not hold what its geometry claims, and a converted
// picture must have the frame's size.
//
// Layout: 0-1 width, 2-3 height (little-endian; small unless flag bit 1),
// 4-5 pixel format number, 6 flags (bit 0 full range, bit 1 sizes as
// given, bit 2 line sizes as given instead of the smallest plus a change),
// 7-14 four 16-bit line-size fields, 15-18 four signed byte-count changes,
// then the data, plane after plane.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/iocomponent/ffmpeg/ffframe.h"

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The scaler's vector code may read a little past a line's end; decoders
// always leave room there, so the planes get it too (not counted as the
// plane's bytes).
constexpr size_t kReadRoom = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 19;
  if (size < kHeader) return 0;
  const uint8_t flags = data[6];
  TVideoFramePlanes frame;
  const uint16_t w = U16(data), h = U16(data + 2);
  frame.Width = (flags & 2) ? w : 1 + w % 96;
  frame.Height = (flags & 2) ? h : 1 + h % 64;
  frame.PixelFormat = U16(data + 4) % 512;
  frame.FullRange = flags & 1;
  std::vector<uint8_t> planes[4];
  size_t at = kHeader;
  for (int p = 0; p < 4; ++p) {
    const auto field = static_cast<int16_t>(U16(data + 7 + 2 * p));
    const int32_t minLine = FrameMinLineSize(frame.PixelFormat, frame.Width, p);
    frame.LineSize[p] = (flags & 4) ? field : minLine + static_cast<int8_t>(field & 0xFF);
    const size_t need = FramePlaneBytesNeeded(frame.PixelFormat, frame.Height, frame.LineSize[p], p);
    const int64_t wanted = static_cast<int64_t>(need) + static_cast<int8_t>(data[15 + p]);
    const size_t left = size - at;
    const size_t take = wanted <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(wanted), left);
    if (take == 0 && need == 0) continue;  // a plane the format does not have
    planes[p].assign(take + kReadRoom, 0);
    if (take) std::memcpy(planes[p].data(), data + at, take);
    at += take;
    frame.Data[p] = planes[p].data();
    frame.PlaneBytes[p] = take;
  }
  TFrameConverter converter;
  TBgrFrame out;
  const TFrameConvertResult result = converter.Convert(frame, out);
  if (result == TFrameConvertResult::fcOk && CheckFramePlanes(frame) != TFrameConvertResult::fcOk) __builtin_trap();
  if (result == TFrameConvertResult::fcOk) {
    if (out.Width != frame.Width || out.Height != frame.Height || out.Stride < 3 * out.Width ||
        out.Pixels.size() < static_cast<size_t>(out.Stride) * static_cast<size_t>(out.Height))
      __builtin_trap();
    // A second frame through the same converter (its scaler is kept).
    frame.FullRange = !frame.FullRange;
    if (converter.Convert(frame, out) != TFrameConvertResult::fcOk) __builtin_trap();
  }
  return 0;
}
