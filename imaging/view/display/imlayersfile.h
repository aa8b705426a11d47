// The layers file (".lyr", read only): a 25-byte header ("IMAGINGLAYERS",
// version, codec, layer count), then one record per layer whose fields grow
// with the version, each naming the stream position of its layer image. The
// image is a zlib-compressed raw bitmap (codec -1) or a picture of the file
// kind the codec names.
//
// The whole file is read and checked into a TIMLayersFile before a view is
// touched, so a damaged file leaves the user's layers as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/imdefs.h"
#include "platform/classes.h"

class TIMLayer;

inline constexpr char kLayersFileMagic[] = "IMAGINGLAYERS";  // 13 bytes in the file, no terminator
inline constexpr int32_t kLayersFileHeaderSize = 25;
inline constexpr int32_t kLayersCodecRaw = -1;

// One layer as the file gives it.
struct TIMLayersFileLayer {
  uint8_t Visible = 1;
  uint8_t ShowFrame = 1;
  int32_t Opacity = 255;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;
  uint8_t ClipToImage = 0;
  uint8_t Pinned = 0;
  uint8_t Magnify = 0;
  double Magnification = 2.0;
  uint8_t MagnifyShape = 0;
  uint8_t MagnifySource = 1;       // from version 3
  uint8_t BlendOperation = 0;
  int32_t Width = 0;               // size override
  int32_t Height = 0;
  uint8_t ScaleFilter = 0;         // from version 3
  uint8_t UseScaleFilter = 0;      // from version 3
  std::string Name;                // from version 3
  std::vector<uint8_t> ExtraData;  // from version 3
  uint8_t MaskLayer = 0;           // from version 3
  uint8_t Selectable = 1;          // from version 4
  uint8_t GreyOthers = 0;          // from version 6
  int64_t ImagePosition = 0;
  // The picture; nullptr when its codec read nothing (the layer keeps the
  // bitmap it has).
  std::unique_ptr<TIMBitmap> Image;
};

struct TIMLayersFile {
  int32_t Version = 0;
  int32_t Codec = 0;
  std::vector<TIMLayersFileLayer> Layers;
};

struct TIMLayersFileLimits {
  // Largest size override, and the most pixels all layer pictures of one
  // file may have together.
  int64_t PixelBudget = kMaxImagePixels;
  int32_t MaxNameBytes = 1 << 16;
  int32_t MaxExtraDataBytes = 16 << 20;
};

// Reads the layers file at the stream's position into File. False, with
// Error set to a short reason ("magic", "header", "version", "count",
// "record", "name", "extra", "size", "position", "shared", "data",
// "inflate", "raw", "budget", "memory"), when the file is not a layers file
// or is damaged, when two layers' pictures start at one position, or when
// its pictures cannot all be made (the layers' pixels together past the
// budget, memory that ran out); a picture of a file kind that its codec
// cannot read is no damage (its Image stays nullptr). Each picture is read
// from its position up to the next picture's. Never raises; the stream's
// position afterwards is unspecified.
bool ReadLayersFile(TStream& Stream, TIMLayersFile& File, std::string& Error, const TIMLayersFileLimits& Limits = {});

// Stores into Layer the fields a record of this version carries (the others
// keep their values); ClientRect becomes empty. The picture is not touched.
void ApplyLayersFileRecord(int32_t Version, const TIMLayersFileLayer& Record, TIMLayer& Layer);
