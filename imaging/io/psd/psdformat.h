// On-disk records of PSD files shared by the reader and the writer.
#pragma once

#include <cstdint>
#include <cstring>

#include "imaging/io/common/codec_support.h"

namespace psdformat {

inline constexpr int64_t kHeaderSize = 26;

enum : int32_t {
  kModeBitmap = 0,
  kModeGray = 1,
  kModeIndexed = 2,
  kModeRGB = 3,
  kModeCMYK = 4,
  kModeMultichannel = 7,
  kModeDuotone = 8,
  kModeLab = 9,
};

enum : int32_t {
  kResResolution = 1005,
  kResIptc = 1028,
  kResThumbnail = 1036,
  kResIcc = 1039,
  kResTransparentIndex = 1047,
  kResXmp = 1060,
};

// A layer or mask rectangle as stored: top, left, bottom, right.
struct TPsdRect {
  int32_t Top = 0, Left = 0, Bottom = 0, Right = 0;
};

struct TPsdHeader {
  bool Signature = false;
  int32_t Version = 0;
  int32_t Channels = 0;
  int64_t Height = 0;
  int64_t Width = 0;
  int32_t Depth = 0;
  int32_t Mode = 0;
  bool Valid() const {
    return Signature && Version == 1 && Channels >= 1 && Channels <= 24 && Depth >= 1 && Depth <= 16 && Mode >= 0 &&
           Mode < 10;
  }
};


inline TPsdHeader ParseHeader(const uint8_t* p) {
  TPsdHeader h;
  h.Signature = std::memcmp(p, "8BPS", 4) == 0;
  h.Version = int32_t(codec_detail::GetBe16(p + 4));
  h.Channels = int32_t(codec_detail::GetBe16(p + 12));
  h.Height = codec_detail::GetBe32(p + 14);
  h.Width = codec_detail::GetBe32(p + 18);
  h.Depth = int32_t(codec_detail::GetBe16(p + 22));
  h.Mode = int32_t(codec_detail::GetBe16(p + 24));
  return h;
}

}  // namespace psdformat
