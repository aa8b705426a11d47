// Windows icon (ICO) and cursor (CUR) files: content tests, the readers of
// one icon or cursor with its transparency as an 8-bit mask, and the writer
// of an ICO file holding the current image at several sizes and depths.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/mask/immask.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// Largest icon or cursor side the readers accept: more than any icon
// needs, and it bounds every buffer a directory entry can ask for.
inline constexpr int32_t kMaxIconSide = 2048;

// Directory tests (type 1 icons, type 2 cursors); the position is restored.
bool IsIcoStream(TStream& Stream);
bool IsCurStream(TStream& Stream);

// Read icon IcoImageIndex (counting entries with a size) or cursor
// CurImageIndex. The mask (created when null) is 0 where the image is
// transparent; the icon reader frees it when nothing is transparent. A
// stream that starts with a bitmap file header is read as a bitmap.
void ReadIcoStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool IgnoreAlpha,
                   std::unique_ptr<TIMMask>& Mask, ProgressRecord& Progress, bool ParamsOnly);
void ReadCurStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool IgnoreAlpha,
                   std::unique_ptr<TIMMask>& Mask, ProgressRecord& Progress, bool ParamsOnly);

// One icon per size, each resampled from Bitmap and stored at the matching
// bit count (0: the parameters' depth; 1, 4, 8, 32; any other value 24;
// missing counts are 0). An abort between two icons leaves a directory of
// the icons finished.
void WriteIcoStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, std::span<const int32_t> BitCounts,
                    std::span<const TIOIcoSize> Sizes, ProgressRecord& Progress);
