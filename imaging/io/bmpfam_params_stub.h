// Stand-in for the parameter object until the I/O contract lands: only the
// fields the BMP, ICO, CUR, PNM, WBMP and raw-pixel codecs use.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/model/imdefs.h"
#include "platform/classes.h"

inline int32_t DefaultDpiX = 300;
inline int32_t DefaultDpiY = 300;

class TIOParamsVals {
 public:
  TIOParamsVals() : PxmComments(std::make_unique<TStringList>()) {
    IcoSizes[0][0] = IcoSizes[0][1] = 64;
    IcoBitCounts[0] = 8;
  }
  int32_t BitsPerSample = 8;
  int32_t SamplesPerPixel = 3;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DpiX = 300;
  int32_t DpiY = 300;
  uint8_t BmpVersion = 1;
  uint8_t BmpCompression = 0;
  uint8_t BmpAlphaFlag = 0;
  uint8_t IsNativePixelFormat = 0;
  std::unique_ptr<TIMRGB[]> Palette;
  int32_t ColorMapCount = 0;
  int32_t IcoImageIndex = 0;
  int32_t CurImageIndex = 0;
  int32_t CurHotSpotX = 0;
  int32_t CurHotSpotY = 0;
  TIMRGB IcoBackground{255, 255, 255};
  TIMRGB CurBackground{255, 255, 255};
  int32_t IcoSizes[16][2] = {};
  int32_t IcoBitCounts[16] = {};
  std::unique_ptr<TStringList> PxmComments;
  uint8_t RawDataBgr = 0;
  uint8_t RawDataPlanar = 0;
  int32_t RawRowAlign = 8;
  int32_t RawHeaderSize = 0;
  void SetDpiX(int32_t v) { DpiX = v; }
  void SetDpiY(int32_t v) { DpiY = v; }
};
