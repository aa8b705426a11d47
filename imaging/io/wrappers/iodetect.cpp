#include "imaging/io/wrappers/iodetect.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/io/png/pngcodec.h"
#include "imaging/io/tiff/tiffstruct.h"
#include "imaging/io/wrappers/ioformats.h"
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

// The size as the library has always compared it: a signed 32-bit value.
int32_t Size32(TStream& s) { return static_cast<int32_t>(static_cast<uint32_t>(s.GetSize())); }

// The detector's sequence: every row's content tests by step, those of the
// records added at run time between the steps below kDetectAfterRecords
// and the rest.
struct TDetectStep {
  int32_t Step;
  TIOContentTest Test;
  int32_t Kind;
};

const std::vector<TDetectStep>& DetectSteps() {
  static const std::vector<TDetectStep> steps = [] {
    std::vector<TDetectStep> all;
    for (const TIOFormatRow& row : FormatTable())
      for (const TIOSniff& sniff : row.Sniffs) all.push_back({sniff.Step, sniff.Test, row.Kind});
    std::stable_sort(all.begin(), all.end(),
                     [](const TDetectStep& a, const TDetectStep& b) { return a.Step < b.Step; });
    return all;
  }();
  return steps;
}

bool RunStep(TStream& s, int64_t start, const TDetectStep& step) {
  s.SetPosition(start);
  const bool hit = step.Test(s);
  s.SetPosition(start);
  return hit;
}

int32_t Detect(TStream& s) {
  const int64_t start = s.GetPosition();
  const std::vector<TDetectStep>& steps = DetectSteps();
  auto step = steps.begin();
  for (; step != steps.end() && step->Step < kDetectAfterRecords; ++step)
    if (RunStep(s, start, *step)) return step->Kind;
  for (const auto& record : FormatRegistry()) {
    if (record->TryProc == nullptr) continue;
    s.SetPosition(start);
    const bool hit = record->TryProc(s, record->Kind);
    s.SetPosition(start);
    if (hit) return record->Kind;
  }
  for (; step != steps.end(); ++step)
    if (RunStep(s, start, *step)) return step->Kind;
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

bool HasJpegStreamHeader(TStream& Stream) {
  return detail::Size32(Stream) > 12 && detail::HeadText(Stream, Stream.GetPosition(), 5) == "JFIF";
}

bool HasPcxStreamHeader(TStream& Stream) {
  return detail::Size32(Stream) > 12 && detail::HeadText(Stream, Stream.GetPosition(), 5) == "PCX2";
}

bool HasOldPcxStreamHeader(TStream& Stream) {
  return detail::Size32(Stream) > 4 && detail::HeadText(Stream, Stream.GetPosition(), 4) == "PCX";
}

bool HasTiffStreamHeader(TStream& Stream) {
  return detail::Size32(Stream) > 12 && detail::HeadText(Stream, Stream.GetPosition(), 5) == "TIFF";
}

bool IsLayersStream(TStream& Stream) {
  uint8_t head[25];
  const int64_t start = Stream.GetPosition();
  if (Stream.GetSize() - start < 25) return false;
  const int64_t got = detail::HeadBytes(Stream, start, head, 25);
  if (got != 25 || std::memcmp(head, "IMAGINGLAYERS", 13) != 0) return false;
  int32_t count = 0;
  std::memcpy(&count, head + 21, 4);
  return count > 0;
}

bool IsIMVStream(TStream& Stream) {
  uint8_t head[4] = {};
  const int64_t got = detail::HeadBytes(Stream, Stream.GetPosition(), head, 4);
  return got == 4 && std::memcmp(head, "IMV", 3) == 0 && head[3] >= '1' && head[3] <= 'P';
}

bool IsLayersAndObjectsStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  int32_t offset = 0;
  if (Stream.Read(&offset, 4) != 4) {
    Stream.SetPosition(start);
    return false;
  }
  // An offset outside the stream names no object stream: nothing more is read.
  bool hit = false;
  if (offset >= 0 && int64_t{offset} <= Stream.GetSize() - 4 && IsLayersStream(Stream)) {
    Stream.SetPosition(offset);
    hit = IsIMVStream(Stream);
  }
  Stream.SetPosition(start);
  return hit;
}

bool IsGifSignature(TStream& Stream) {
  uint8_t head[3] = {};
  return detail::Size32(Stream) > 13 && detail::HeadBytes(Stream, Stream.GetPosition(), head, 3) >= 3 &&
         std::memcmp(head, "GIF", 3) == 0;
}

bool IsBmpSignature(TStream& Stream) {
  uint8_t head[2] = {};
  return detail::Size32(Stream) > 14 && detail::HeadBytes(Stream, Stream.GetPosition(), head, 2) >= 2 &&
         head[0] == 'B' && head[1] == 'M';
}

bool IsPcxSignature(TStream& Stream) {
  uint8_t head[2] = {};
  if (!(detail::Size32(Stream) > 128 && detail::HeadBytes(Stream, Stream.GetPosition(), head, 2) >= 2 &&
        head[0] == 10 && head[1] <= 5))
    return false;
  // Two bytes are a weak signature: the offset that starts a layers-and-
  // objects file reads as one for about one file size in ten thousand. Such
  // a file names its layers and its objects where no PCX header could.
  const int64_t start = Stream.GetPosition();
  const bool layersAndObjects = IsLayersAndObjectsStream(Stream);
  Stream.SetPosition(start);
  return !layersAndObjects;
}

bool IsTiffNotRaw(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  const bool tiff = IsTiff(Stream);
  Stream.SetPosition(start);
  return tiff && !IsRawInTiff(Stream);
}

bool IsPngSized(TStream& Stream) { return detail::Size32(Stream) > 8 && IsPngStream(Stream); }

bool IsJpegNear(TStream& Stream) { return FindJpegStart(Stream) >= 0; }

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
