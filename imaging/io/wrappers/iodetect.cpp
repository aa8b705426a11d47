#include "imaging/io/wrappers/iodetect.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "imaging/io/camera/imcamraw.h"
#include "imaging/io/dicom/dicomcodec.h"
#include "imaging/io/ico/icofilt.h"
#include "imaging/io/jp2/jp2codec.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/metafile/metatest.h"
#include "imaging/io/pcx/pcxcodec.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/io/pnm/pnmfilt.h"
#include "imaging/io/tga/tgacodec.h"
#include "imaging/io/tiff/tiffstruct.h"
#include "platform/files.h"

namespace detail {
namespace {

// Up to `count` bytes at the position, cut at the first zero byte; the
// position is restored.
std::string HeadText(TStream& s, int64_t start, int count) {
  char buf[16] = {};
  s.SetPosition(start);
  const int64_t got = s.Read(buf, count);
  s.SetPosition(start);
  return std::string(buf, strnlen(buf, static_cast<size_t>(got < 0 ? 0 : got)));
}

int64_t HeadBytes(TStream& s, int64_t start, uint8_t* buf, int count) {
  s.SetPosition(start);
  const int64_t got = s.Read(buf, count);
  s.SetPosition(start);
  return got;
}

// The layers and objects files have no reader and no content test yet; their
// rows answer false.
bool NotYetKnown(TStream&) { return false; }

using TContentTest = bool (*)(TStream&);

struct TContentStep {
  TContentTest Test;
  int32_t Kind;
};

bool IsTiffNotRaw(TStream& s) { return IsTiff(s) && !IsRawInTiff(s); }
bool IsJpegNear(TStream& s) { return FindJpegStart(s) >= 0; }

int32_t Detect(TStream& s) {
  const int64_t start = s.GetPosition();
  const int64_t full = s.GetSize();
  // The size as the library has always compared it: a signed 32-bit value.
  const int32_t size = static_cast<int32_t>(static_cast<uint32_t>(full));
  if (size > 12 && HeadText(s, start, 5) == "JFIF") return ioJPEG;
  uint8_t head[4] = {};
  const int64_t got = HeadBytes(s, start, head, 4);
  if (size > 13 && got >= 3 && std::memcmp(head, "GIF", 3) == 0) return ioGIF;
  if (size > 12 && HeadText(s, start, 5) == "PCX2") return ioPCX;
  if (size > 4 && HeadText(s, start, 4) == "PCX") return ioPCX;
  if (size > 14 && got >= 2 && head[0] == 'B' && head[1] == 'M') return ioBMP;
  if (size > 128 && got >= 2 && head[0] == 10 && head[1] <= 5) return ioPCX;
  if (size > 12 && HeadText(s, start, 5) == "TIFF") return ioTIFF;
  static constexpr TContentStep kSteps[] = {
      {&IsTiffNotRaw, ioTIFF}, {nullptr, ioPNG},         {&IsDicomStream, ioDICOM}, {&IsIcoStream, ioICO},
      {&IsCurStream, ioCUR},   {&IsTargaStream, ioTGA},  {&IsPnmStream, ioPXM},   {&IsJpegNear, ioJPEG},
      {&IsJp2File, ioJP2},     {&IsJ2kCodeStream, ioJ2K},    {&IsAviStream, ioAVI},   {&IsDcxStream, ioDCX},
      {&IsWmfStream, ioWMF},   {&IsEmfStream, ioEMF},    {&IsPsdStream, ioPSD},   {&NotYetKnown, ioIMV},
      {&NotYetKnown, ioLYR},   {&NotYetKnown, ioALL},
  };
  for (const TContentStep& step : kSteps) {
    s.SetPosition(start);
    const bool hit = step.Test != nullptr ? step.Test(s) : (size > 8 && IsPngStream(s));
    s.SetPosition(start);
    if (hit) return step.Kind;
  }
  for (const auto& record : FormatRegistry()) {
    if (record->TryProc == nullptr) continue;
    s.SetPosition(start);
    const bool hit = record->TryProc(s, record->Kind);
    s.SetPosition(start);
    if (hit) return record->Kind;
  }
  s.SetPosition(start);
  // Last, since it is the dearest: the raw decoder identifies the file.
  if (IsRawStream(s)) return ioRAW;
  return ioUnknown;
}

}  // namespace
}  // namespace detail

bool IsAviStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  uint8_t head[12] = {};
  const int64_t got = Stream.Read(head, 12);
  Stream.SetPosition(start);
  return got == 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0;
}

int32_t DetectStreamFormat(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  int32_t kind = ioUnknown;
  try {
    kind = detail::Detect(Stream);
  } catch (...) {
    kind = ioUnknown;
  }
  // Put back on every path, a failed test included.
  try {
    Stream.SetPosition(start);
  } catch (...) {
  }
  return kind;
}

int32_t DetectFileFormat(const std::string& FileName, bool Strict) {
  if (FileName.empty() || !FileExists(FileName)) return ioUnknown;
  int32_t kind = ioUnknown;
  try {
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    kind = DetectStreamFormat(file);
  } catch (...) {
    kind = ioUnknown;
  }
  const FormatRecord* record = FindFormatRecordByExtension(ExtractFileExt(FileName));
  if (record != nullptr && record->Kind == ioRAW && kind == ioTIFF) kind = ioRAW;
  if (record != nullptr && record->Internal == 0) return record->Kind;
  if (Strict && kind != ioUnknown) {
    if (record == nullptr) return ioUnknown;
    if (kind == ioICO || kind == ioCUR) return record->Kind;
    if (record->Kind != kind) return ioUnknown;
  }
  return kind;
}
