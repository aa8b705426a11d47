// Scaled rendering of a TIMBitmap of any pixel format into a 24-bit
// TIMBitmap or class-library bitmap: the shared parameters of the row
// renderers, the clip rectangle, and the arithmetic of contrast and display
// range that the renderers share. The renderers themselves are methods of
// TIMBitmap (RenderScaledTo, RenderRows...).
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"

// A clip rectangle whose Right and Bottom are inclusive (unlike TRect).
struct TIMClipRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

// What RenderScaledTo hands to every row renderer. Destination rows
// FirstRow .. LastRow and columns FirstColumn .. LastColumn are drawn (all
// inside Dest). The maps give the source row of destination row y at
// RowMap[y - DstY] and the source column of destination column x at
// ColumnMap[x - DstX]; both are null on the unscaled 24-bit copy, which reads
// source row y + SrcY - DstY from column x + SrcX - DstX.
struct TIMRenderRowsParams {
  TIMBitmap* Dest = nullptr;
  // Addresses of all Dest rows, or null when Dest's rows must be asked for
  // one at a time (temporary-file storage maps one row at a time).
  const std::vector<uint8_t*>* RowTable = nullptr;
  uint8_t BlendOp = 0;
  bool ReuseRows = false;
  // Source pixels per destination pixel in 14-bit fixed point; 16384 both
  // ways means an unscaled copy.
  int32_t YStep = 16384;
  int32_t XStep = 16384;
  int32_t FirstRow = 0;
  int32_t LastRow = -1;
  int32_t FirstColumn = 0;
  int32_t LastColumn = -1;
  int32_t DstY = 0;
  int32_t DstX = 0;
  int32_t SrcY = 0;
  int32_t SrcX = 0;
  const int32_t* RowMap = nullptr;
  const int32_t* ColumnMap = nullptr;
  // Alpha renderers: every pixel is mixed into Dest by min(Transparency,
  // alpha), alpha being the source alpha channel's value when UseAlpha, else
  // Transparency itself.
  int32_t Transparency = 255;
  bool UseAlpha = false;
};

// The contrast factor: 1 - sqrt(-c) / 10 below 0, else c / 10 + 1.
double RenderContrastFactor(int32_t contrast);
// The factor in 16.16 fixed point as the 8-bit renderers use it,
// trunc(factor x 65536), held to +-2^30 (beyond that every channel that is
// not exactly mid-gray saturates anyway).
int64_t RenderContrastFixed(int32_t contrast);
// One adjusted 8-bit channel: ClampByte((k x (v + offset - 128)) div 65536
// + 128), the division truncating toward zero.
uint8_t RenderAdjustChannel8(int32_t v, int32_t offset, int64_t k);
// One adjusted 16-bit channel of imRGB48 as a byte: ClampByte(trunc((w +
// offset - 32768) x factor + 32768) div 256).
uint8_t RenderAdjustChannel16(int32_t w, int32_t offset, double factor);
