#include "imaging/io/metadata/exifblock.h"

#include <atomic>
#include <memory>

#include "imaging/io/metadata/immarkers.h"
#include "imaging/io/tiff/tiffilt.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/filters/imfilters.h"
#include "imaging/model/mask/immask.h"
#include "imaging/io/common/imstreams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// How far an embedded TIFF header is looked for.
constexpr int64_t kEmbeddedSearchBytes = 131072;
constexpr int32_t kTiffHeaderBytes = 8;
// Magics of TIFF and of raw formats laid out like TIFF.
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kOrfMagic = 0x4F52;
constexpr uint16_t kRw2Magic = 0x5352;
}  // namespace

int64_t FindEmbeddedTiffHeader(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  const int64_t streamSize = Stream.GetSize();
  std::vector<uint8_t> window(static_cast<size_t>(kEmbeddedSearchBytes));
  const int64_t got = std::max<int64_t>(0, Stream.Read(window.data(), kEmbeddedSearchBytes));
  Stream.SetPosition(start);
  for (int64_t i = 0; i + kTiffHeaderBytes <= got; ++i) {
    const uint8_t* h = window.data() + i;
    const bool little = h[0] == 'I' && h[1] == 'I';
    if (!little && !(h[0] == 'M' && h[1] == 'M')) continue;
    const uint16_t magic = little ? static_cast<uint16_t>(h[2] | (h[3] << 8)) : static_cast<uint16_t>((h[2] << 8) | h[3]);
    const uint32_t offset = little ? (uint32_t{h[4]} | (uint32_t{h[5]} << 8) | (uint32_t{h[6]} << 16) | (uint32_t{h[7]} << 24))
                                   : ((uint32_t{h[4]} << 24) | (uint32_t{h[5]} << 16) | (uint32_t{h[6]} << 8) | h[7]);
    if (static_cast<int64_t>(offset) >= streamSize) continue;
    if (magic == kTiffMagic || magic == kOrfMagic || magic == kRw2Magic) return i;
  }
  return -1;
}


namespace {

// A progress record that reports nothing, with its own abort byte.
struct TSilentProgress {
  std::atomic<uint8_t> Abort{0};
  ProgressRecord Record;
  TSilentProgress() { Record.Aborting = &Abort; }
};

const uint8_t kExifPrefix[kExifPrefixLength] = {'E', 'x', 'i', 'f', 0, 0};

// Reads image `index` of the TIFF structure at the stream's position into
// `bitmap` as a thumbnail; false when the read failed.
bool ReadTiffImage(TStream& stream, int64_t start, int32_t index, TIMBitmap& bitmap) {
  TIOParamsVals temp;
  temp.SetAllImageIndexes(index);
  TSilentProgress progress;
  std::unique_ptr<TIMMask> mask;
  int32_t count = 0;
  stream.SetPosition(start);
  ReadTiff(&bitmap, stream, count, {.Thumbnail = true, .NoAlpha = true, .Relative = true}, mask, progress.Record,
           temp);
  return progress.Abort.load() == 0;
}

// The EXIF fields of the TIFF structure at the stream's position into
// Params (through a parameter object of its own, so nothing else of Params
// changes), with ExifHasExifData set and the thumbnail emptied.
void ReadExifFields(TStream& stream, TIOParamsVals& Params) {
  Params.GetExifThumbnailBitmap().ReleaseImage(true);
  TIOParamsVals temp;
  TSilentProgress progress;
  std::unique_ptr<TIMMask> mask;
  int32_t count = 0;
  ReadTiff(nullptr, stream, count, {.NoAlpha = true, .Relative = true, .ParamsOnly = true}, mask, progress.Record,
           temp);
  CopyExifFields(temp, Params);
  Params.ExifHasExifData = 1;
}

}  // namespace

void CopyExifFields(const TIOParamsVals& Source, TIOParamsVals& Target) {
  const uint8_t hasData = Target.ExifHasExifData;
  static_cast<TIOExifFields&>(Target) = static_cast<const TIOExifFields&>(Source);
  Target.ExifHasExifData = hasData;
  Target.ExifImageDescription = Source.TiffImageDescription;
  Target.SetExifOrientation(Source.ExifOrientation);
  Target.SetExifXResolution(Source.ExifXResolution);
  Target.SetExifYResolution(Source.ExifYResolution);
  Target.ExifMakerNote.Assign(Source.ExifMakerNote);
}

bool ParseExifBlock(const uint8_t* Data, int64_t Length, TIOParamsVals& Params) {
  if (!IsExifBlock(Data, Length)) return false;
  TIMMemStream stream(Data + kExifPrefixLength, Length - kExifPrefixLength);
  ReadExifFields(stream, Params);
  TIMBitmap& thumbnail = *Params.ExifThumbnail;

  // The second directory, when there is one, is the thumbnail.
  if (!ReadTiffImage(stream, 0, 1, thumbnail)) thumbnail.ReleaseImage(true);
  if (!thumbnail.IsEmpty()) ApplyExifOrientation(thumbnail, Params.TiffOrientation);
  return true;
}

void BuildExifBlock(TIOParamsVals& Params, std::vector<uint8_t>& Buffer, bool WithThumbnail) {
  TMemoryStream stream;
  TSilentProgress progress;
  WriteTiff(stream, false, nullptr, progress.Record, Params);
  std::vector<uint8_t> tags(stream.Memory(), stream.Memory() + stream.GetSize());
  std::vector<uint8_t> body = tags;
  if (WithThumbnail && Params.ExifThumbnail && !Params.ExifThumbnail->IsEmpty()) {
    TIOParamsVals temp;
    temp.SetAllImageIndexes(1);
    temp.TiffCompression = ioTiffOldJPEG;
    TSilentProgress thumbProgress;
    stream.SetPosition(0);
    WriteTiff(stream, true, Params.ExifThumbnail.get(), thumbProgress.Record, temp);
    // A thumbnail that cannot be written leaves the tags alone.
    if (thumbProgress.Abort.load() == 0) body.assign(stream.Memory(), stream.Memory() + stream.GetSize());
  }
  Buffer.assign(std::begin(kExifPrefix), std::end(kExifPrefix));
  Buffer.insert(Buffer.end(), body.begin(), body.end());
}

bool StoreExifMarker(TIOParamsVals& Params) {
  std::vector<uint8_t> block;
  BuildExifBlock(Params, block, true);
  if (block.size() > static_cast<size_t>(kMaxMarkerPayload)) BuildExifBlock(Params, block, false);
  if (block.size() > static_cast<size_t>(kMaxMarkerPayload)) return false;
  TIMMarkerList& list = Params.JpegMarkers;
  const int32_t length = static_cast<int32_t>(block.size());
  for (int32_t i = 0; i < list.Count(); ++i)
    if (list.MarkerType(i) == kMarkerAPP1 && IsExifBlock(list.MarkerData(i), list.MarkerLength(i)))
      return list.SetMarker(i, kMarkerAPP1, length, block.data());
  return list.AddMarker(kMarkerAPP1, block.data(), length) >= 0;
}

bool ReadEmbeddedTiffInfo(TStream& Stream, TIOParamsVals& Params) {
  const int64_t start = Stream.GetPosition();
  ReadExifFields(Stream, Params);
  TIMBitmap& thumbnail = *Params.ExifThumbnail;

  // The first directory's image; an all-zero one (a raw sensor dump read as
  // nothing) gives way to the second directory's.
  bool ok = ReadTiffImage(Stream, start, 0, thumbnail) && !thumbnail.IsAllZero();
  if (!ok) {
    ok = ReadTiffImage(Stream, start, 1, thumbnail) && !thumbnail.IsAllZero();
    if (!ok) thumbnail.ReleaseImage(true);
  }
  Stream.SetPosition(start);
  return true;
}
