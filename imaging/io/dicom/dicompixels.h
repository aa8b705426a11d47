// DICOM pixel data: native and RLE decoding, rescale and window with the
// min-max stretch, and the MONOCHROME1 inversion.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/model/bitmap/imbitmap.h"

// The image attributes of group 0028.
struct TDicomImage {
  int32_t SamplesPerPixel = 1;
  std::string Photometric;
  int32_t PlanarConfiguration = 0;
  int32_t NumberOfFrames = 1;
  int32_t PixelRepresentation = 0;  // 1: signed
  int32_t Columns = 0;
  int32_t Rows = 0;
  int32_t BitsAllocated = 0;
  int32_t BitsStored = 0;
  double WindowCenter = -1;
  double WindowWidth = -1;
  double RescaleIntercept = 0;
  double RescaleSlope = 1;
};

// Uncompressed pixel data (the first frame) into Bitmap: im8g, im16gray or
// im24RGB. Data shorter than the frame raise "truncated"; layouts not
// handled decode nothing.
void DecodeDicomNative(const uint8_t* Data, int64_t Size, const TDicomImage& Image, bool BigEndian,
                       TIMBitmap& Bitmap);

// RLE coded pixel data (header of 16 32-bit words, PackBits segments).
void DecodeDicomRle(const uint8_t* Data, int64_t Size, const TDicomImage& Image, TIMBitmap& Bitmap);

// Rescale (slope, intercept) and window of every sample of an im8g or
// im16gray image, then the stretch of the smallest..largest value to the
// full range. All values are computed before the stretch; equal extremes
// keep the clamped values; a window width of 1 or less is a threshold at
// the centre.
void DicomRescaleWindow(TIMBitmap& Bitmap, const TDicomImage& Image);

// Complements every sample of an im8g or im16gray image when the
// photometric interpretation is MONOCHROME1.
void DicomInvertMonochrome(TIMBitmap& Bitmap, const TDicomImage& Image);
