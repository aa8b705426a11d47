#include "imaging/iocomponent/camera/imciff.h"

#include <cstring>
#include <string>
#include <vector>

#include "imaging/io/ioparams.h"
#include "imaging/io/jpeg/jpegfilt.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

namespace {

struct TMakerRecord {
  uint16_t Tag;
  uint32_t Count;
  std::vector<uint8_t> Data;
};

class TCiffWalker {
 public:
  TCiffWalker(TStream& s, TIOParamsVals& p, bool bigEndian)
      : s_(s), p_(p), big_(bigEndian), size_(s.GetSize()) {}

  void Walk(int64_t start, int64_t length, int32_t depth) {
    if (depth > kCiffMaxDepth || start < 0 || length < 4 || start > size_ || length > size_ - start) return;
    uint32_t table = 0;
    if (!U32At(start + length - 4, table) || table > uint64_t(length) - 2) return;
    uint16_t count = 0;
    if (!U16At(start + table, count)) return;
    const int64_t end = start + length;
    for (int32_t i = 0; i < count && i < 256; ++i) {
      const int64_t rec = start + table + 2 + int64_t(i) * 10;
      if (rec + 10 > end) break;
      uint16_t tag = 0;
      uint32_t size = 0, offset = 0;
      if (!U16At(rec, tag) || !U32At(rec + 2, size) || !U32At(rec + 6, offset)) break;
      int64_t data = start + offset;
      int64_t dataSize = size;
      if ((tag >> 14) == 1) {  // data held in the record itself
        data = rec + 2;
        dataSize = 8;
      } else if (offset > uint64_t(length) || dataSize > length - int64_t(offset)) {
        continue;  // outside its heap
      }
      const uint16_t key = tag & 0x3FFF;
      switch (key) {
        case 0x0805: p_.ExifImageDescription = Text(data, dataSize).first; break;
        case 0x080A: {
          auto make = Text(data, dataSize);
          p_.ExifMake = make.first;
          p_.ExifModel = Text(data + make.second, dataSize - make.second).first;
          break;
        }
        case 0x080B: p_.ExifSoftware = Text(data, dataSize).first; break;
        case 0x1810: {
          uint32_t w = 0, h = 0;
          if (dataSize >= 8 && U32At(data, w) && U32At(data + 4, h)) {
            p_.ExifExifImageWidth = static_cast<int32_t>(w & 0x7FFFFFFF);
            p_.ExifExifImageHeight = static_cast<int32_t>(h & 0x7FFFFFFF);
          }
          break;
        }
        case 0x102A:
        case 0x102D: {
          // Count uint16 values; the bytes are capped at the record's room.
          const int64_t bytes = std::min<int64_t>(int64_t(size) * 2, end - data);
          if (bytes <= 0) break;
          TMakerRecord r{static_cast<uint16_t>(key == 0x102A ? 4 : 1), static_cast<uint32_t>(bytes / 2), {}};
          r.Data.resize(static_cast<size_t>(bytes / 2 * 2));
          s_.SetPosition(data);
          if (s_.Read(r.Data.data(), int64_t(r.Data.size())) != int64_t(r.Data.size())) break;
          if (Records.size() < 64) Records.push_back(std::move(r));
          break;
        }
        case 0x2007:
        case 0x2008: ProbePreview(data); break;
        case 0x2800: case 0x2807: case 0x3000: case 0x3002: case 0x3003: case 0x3004: case 0x300A: case 0x300B:
          if ((tag >> 14) != 1) Walk(data, dataSize, depth + 1);
          break;
        default: break;
      }
    }
  }

  std::vector<TMakerRecord> Records;
  int64_t BestPreview = -1;

 private:
  bool Bytes(int64_t at, void* out, int64_t n) {
    if (at < 0 || at > size_ - n) return false;
    s_.SetPosition(at);
    return s_.Read(out, n) == n;
  }
  bool U16At(int64_t at, uint16_t& v) {
    uint8_t b[2];
    if (!Bytes(at, b, 2)) return false;
    v = big_ ? uint16_t(b[0] << 8 | b[1]) : uint16_t(b[1] << 8 | b[0]);
    return true;
  }
  bool U32At(int64_t at, uint32_t& v) {
    uint8_t b[4];
    if (!Bytes(at, b, 4)) return false;
    v = big_ ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
             : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    return true;
  }
  // The text up to a zero byte or the record's end; second: bytes used
  // including the zero.
  std::pair<std::string, int64_t> Text(int64_t at, int64_t max) {
    std::string t;
    int64_t used = 0;
    max = std::min<int64_t>(max, size_ - at);
    if (at < 0 || max <= 0) return {t, 0};
    std::vector<char> buf(static_cast<size_t>(std::min<int64_t>(max, 4096)));
    if (!Bytes(at, buf.data(), int64_t(buf.size()))) return {t, 0};
    for (char c : buf) {
      ++used;
      if (c == 0) break;
      t.push_back(c);
    }
    return {t, used};
  }
  void ProbePreview(int64_t at) {
    if (at < 0 || at >= size_) return;
    TIOParamsVals probe;
    TIMBitmap none;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    s_.SetPosition(at);
    ReadJpegStream(s_, none, probe, progress, {.ParamsOnly = true});
    if (abort != 0 || probe.Width <= 0 || probe.Height <= 0) return;
    if (probe.Width < bestW_ && probe.Height < bestH_) {
      BestPreview = at;
      bestW_ = probe.Width;
      bestH_ = probe.Height;
    }
  }

  TStream& s_;
  TIOParamsVals& p_;
  bool big_;
  int64_t size_;
  int32_t bestW_ = 2147483646, bestH_ = 2147483646;
};

void PutU16(std::vector<uint8_t>& v, size_t at, uint16_t x) { std::memcpy(v.data() + at, &x, 2); }
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

}  // namespace

void ReadCiffInfo(TStream& Stream, TIOParamsVals& Params) {
  const int64_t size = Stream.GetSize();
  uint8_t header[14];
  Stream.SetPosition(0);
  if (size < 14 || Stream.Read(header, 14) != 14) return;
  const bool ii = header[0] == 'I' && header[1] == 'I', mm = header[0] == 'M' && header[1] == 'M';
  // A CIFF file names its byte order and carries the heap signature.
  if ((!ii && !mm) || std::memcmp(header + 6, "HEAPCCDR", 8) != 0) return;
  const uint32_t headerLength = mm ? (uint32_t(header[2]) << 24 | uint32_t(header[3]) << 16 |
                                      uint32_t(header[4]) << 8 | header[5])
                                   : (uint32_t(header[5]) << 24 | uint32_t(header[4]) << 16 |
                                      uint32_t(header[3]) << 8 | header[2]);
  if (headerLength > uint64_t(size)) return;
  TCiffWalker walker(Stream, Params, mm);
  walker.Walk(headerLength, size - headerLength, 0);

  TIMBitmap& thumb = Params.GetExifThumbnailBitmap();
  thumb.ReleaseImage(true);
  if (walker.BestPreview >= 1) {
    TIOParamsVals previewParams;
    std::atomic<uint8_t> abort{0};
    ProgressRecord progress;
    progress.Aborting = &abort;
    Stream.SetPosition(walker.BestPreview);
    ReadJpegStream(Stream, thumb, previewParams, progress);
    if (abort != 0) thumb.ReleaseImage(true);
  }

  // The records as a little tag directory: count, 12-byte entries, data.
  const auto& recs = walker.Records;
  size_t dataBytes = 0;
  for (const auto& r : recs) dataBytes += r.Data.size();
  std::vector<uint8_t> block(2 + 12 * recs.size() + dataBytes);
  PutU16(block, 0, static_cast<uint16_t>(recs.size()));
  size_t at = 2 + 12 * recs.size();
  for (size_t i = 0; i < recs.size(); ++i) {
    const size_t e = 2 + 12 * i;
    PutU16(block, e, recs[i].Tag);
    PutU16(block, e + 2, 3);
    PutU32(block, e + 4, recs[i].Count);
    PutU32(block, e + 8, static_cast<uint32_t>(at));
    if (!recs[i].Data.empty()) std::memcpy(block.data() + at, recs[i].Data.data(), recs[i].Data.size());
    at += recs[i].Data.size();
  }
  Params.ExifMakerNote.Clear();
  if (!recs.empty()) {
    Params.ExifMakerNote.Data.Write(block.data(), int64_t(block.size()));
    Params.ExifMakerNote.ParseTags();
  }
}
