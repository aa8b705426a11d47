// Adobe Photoshop "8BPS" files (version 1): the content test, a reader for
// the merged image and, on request, the layers (raw or PackBits planes at
// 1, 8 or 16 bits per channel; bitmap, gray, duotone, indexed, RGB, CMYK and
// Lab modes).
//
// The reader returns layers as plain records; the viewer side wraps them in
// its own layer objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/common/iolimits.h"
#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// One layer as the file describes it.
struct TPsdLayer {
  std::unique_ptr<TIMBitmap> Bitmap = std::make_unique<TIMBitmap>();
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  // The shown size; 0 is the bitmap's. The writer resamples a bitmap of
  // another size to it, with ScaleFilter when UseScaleFilter is set, else
  // to the nearest pixel. The reader leaves both 0.
  int32_t Width = 0;
  int32_t Height = 0;
  TResampleFilter ScaleFilter = rfNone;
  bool UseScaleFilter = false;
  int32_t Opacity = 255;
  std::string Name;
  bool Visible = true;
  bool ClipToImage = true;
  // A user mask of the layer before it (8-bit gray, never visible).
  bool MaskLayer = false;

  int32_t GetWidth() const { return Width != 0 ? Width : Bitmap->Width(); }
  int32_t GetHeight() const { return Height != 0 ? Height : Bitmap->Height(); }
};
using TPsdLayerList = std::vector<TPsdLayer>;

// Sides above this are refused by the format.
inline constexpr int32_t kPsdMaxSide = 30000;

// The 26-byte header: "8BPS", version 1, 1..24 channels, 1..16 bits per
// channel, colour mode below 10. The position is restored.
bool IsPsdStream(TStream& Stream);

// The merged image's size from that header (channels x bits per channel
// bits a pixel); false when the header is not one. The position is
// restored.
bool ReadPsdPictureSize(TStream& Stream, TIOPictureSize& Size);

// Reads the file at the stream's position into Bitmap (the merged image)
// and, when LayerList is given, its layers. With LoadLayers off a file of
// more than one layer leaves the list empty; the merged image is read
// unless layers were loaded. Bad data sets the abort byte; nothing is
// raised.
void ReadPsdStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   bool LoadLayers, TPsdLayerList* LayerList);

// Writes Bitmap as the merged image of a layered file, every channel
// PackBits-compressed, with the layers of Layers (a mask layer belongs to
// the layer before it); without layers the bitmap stands as the one layer.
// Layers are written at their shown size in the file's format (the
// caller's bitmaps are left as they are). Params.ExifThumbnail, when not
// empty, goes in as a JPEG thumbnail resource. Formats without a colour
// mode (no image, im32f), sides over kPsdMaxSide and short writes set the
// abort byte.
void WritePsdStream(TStream& Stream, TIOParamsVals& Params, ProgressRecord& Progress, TIMBitmap& Bitmap,
                    const TPsdLayerList* Layers);

// PackBits of one row: runs of 4 to 128 equal bytes as run packets, the
// rest in literal packets of up to 128 bytes.
std::vector<uint8_t> PsdPackBits(const uint8_t* Data, int64_t Length);
