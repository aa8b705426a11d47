// DCX files: a magic number, a table of page offsets ending with 0, then the
// pages, each a whole PCX image.
#include <algorithm>
#include <vector>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/io/common/ioguard.h"
#include "imaging/io/common/ioprogress.h"
#include "imaging/io/pcx/pcxcodec.h"

namespace dcxcodec_detail {

// Offsets count from the start of the DCX data (the stream position at the
// call).
struct TDcxTable {
  std::vector<int64_t> Offsets;
  int64_t Size = 0;  // bytes of the DCX data

  // Page i runs from its offset to the nearest larger offset of another
  // page, or to the end of the data.
  int64_t PageSize(size_t i) const {
    int64_t end = Size;
    for (size_t k = 0; k < Offsets.size(); ++k)
      if (k != i && Offsets[k] > Offsets[i] && Offsets[k] < end) end = Offsets[k];
    return end - Offsets[i];
  }
};

// Reads the magic and the table; false when either is missing or an offset
// lies outside the data. The stream moves.
bool ReadTable(TStream& stream, TDcxTable& table) {
  TIOStreamCursor cur(stream);
  table.Size = cur.Size();
  if (!cur.Has(4) || cur.U32LE() != kDcxMagic) return false;
  while (static_cast<int32_t>(table.Offsets.size()) < kDcxMaxPages && cur.Has(4)) {
    const int64_t offset = cur.U32LE();
    if (offset == 0) break;
    if (offset >= table.Size) return false;
    table.Offsets.push_back(offset);
  }
  return true;
}

}  // namespace dcxcodec_detail

using namespace dcxcodec_detail;

bool IsDcxStream(TStream& Stream) {
  const int64_t start = Stream.GetPosition();
  TDcxTable table;
  const bool ok = ReadTable(Stream, table);
  Stream.SetPosition(start);
  return ok;
}

void DcxReadStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   bool ParamsOnly) {
  const int64_t start = Stream.GetPosition();
  TDcxTable table;
  if (!GuardReader(Progress, [&] {
        if (!ReadTable(Stream, table)) FailRead("bad-magic");
        if (table.Offsets.empty()) FailRead("no-pages");
      }))
    return;
  const int32_t pages = static_cast<int32_t>(table.Offsets.size());
  const int32_t index = std::clamp(Params.DcxImageIndex, 0, pages - 1);
  Params.SetAllImageIndexes(index);
  Stream.SetPosition(start + table.Offsets[index]);
  PcxReadStream(Stream, Bitmap, Params, table.PageSize(index), Progress, ParamsOnly);
}

void DcxInsertPage(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress) {
  TDcxTable table;
  Stream.SetPosition(0);
  if (Stream.GetSize() > 0 && !ReadTable(Stream, table)) return SetAborting(Progress);
  const auto pages = static_cast<int32_t>(table.Offsets.size());
  // The table of a DCX holds at most 1,024 offsets: one more page cannot
  // be listed.
  if (pages + 1 > kDcxMaxPages - 1) return SetAborting(Progress);

  TMemoryStream out;
  std::vector<uint32_t> offsets(static_cast<size_t>(pages) + 2, 0);
  const uint32_t magic = kDcxMagic;
  out.WriteBuffer(&magic, 4);
  out.WriteBuffer(offsets.data(), static_cast<int64_t>(offsets.size() * 4));
  size_t entry = 0;
  std::vector<uint8_t> page;
  for (int32_t p = 0;; ++p) {
    if (p == Params.DcxImageIndex) {
      offsets[entry++] = static_cast<uint32_t>(out.GetPosition());
      PcxWriteStream(out, Bitmap, Params, Progress);
      if (IsAborting(Progress)) return;
    }
    if (p >= pages) break;
    offsets[entry++] = static_cast<uint32_t>(out.GetPosition());
    page.resize(static_cast<size_t>(table.PageSize(static_cast<size_t>(p))));
    Stream.SetPosition(table.Offsets[p]);
    if (Stream.Read(page.data(), static_cast<int64_t>(page.size())) != static_cast<int64_t>(page.size()))
      return SetAborting(Progress);
    out.WriteBuffer(page.data(), static_cast<int64_t>(page.size()));
  }
  out.SetPosition(4);
  out.WriteBuffer(offsets.data(), static_cast<int64_t>(offsets.size() * 4));
  Stream.SetSize(0);
  Stream.SetPosition(0);
  out.SetPosition(0);
  if (Stream.CopyFrom(out, out.GetSize()) != out.GetSize()) SetAborting(Progress);
}
