#include "imaging/model/core/imdefs.h"

int32_t GrayWeightRed = 0;
int32_t GrayWeightGreen = 0;
int32_t GrayWeightBlue = 0;

const char* PixelFormatName(TIMPixelFormatKind format) {
  static const char* const kNames[kPixelFormatCount] = {"imNoFormat", "im1g",   "im8p",    "im8g",
                                                        "im16gray",   "im24RGB", "im32f",  "imCMYK",
                                                        "imRGB48",    "imCIELab", "im32RGBX"};
  return format < kPixelFormatCount ? kNames[format] : "";
}

void StartupImDefs() {
  GrayWeightRed = 21;
  GrayWeightGreen = 71;
  GrayWeightBlue = 8;
}

void ShutdownImDefs() {
  GrayWeightRed = 0;
  GrayWeightGreen = 0;
  GrayWeightBlue = 0;
}
