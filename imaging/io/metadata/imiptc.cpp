#include "imaging/io/metadata/imiptc.h"

#include <cstring>

namespace {

constexpr uint8_t kTagMarker = 0x1C;
constexpr char kPhotoshop[] = "Photoshop 3.0";  // 13 characters and a zero byte
constexpr uint8_t kIptcResource[6] = {'8', 'B', 'I', 'M', 0x04, 0x04};
constexpr int32_t kPhotoshopHeaderSize = 26;
constexpr uint8_t kRecordVersion[7] = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02};

void PutBE(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

int32_t TIMIPTCInfoList::RecordNumber(int32_t Index) const { return Valid(Index) ? records_[Index].RecordNumber : 0; }
int32_t TIMIPTCInfoList::DataSet(int32_t Index) const { return Valid(Index) ? records_[Index].DataSet : 0; }

int32_t TIMIPTCInfoList::Length(int32_t Index) const {
  return Valid(Index) ? static_cast<int32_t>(records_[Index].Data.size()) : 0;
}

const uint8_t* TIMIPTCInfoList::Data(int32_t Index) const {
  return Valid(Index) && !records_[Index].Data.empty() ? records_[Index].Data.data() : nullptr;
}

int32_t TIMIPTCInfoList::AddRecord(int32_t RecordNumber, int32_t DataSet, const void* Data, int32_t Length) {
  if (Length < 0 || (Length > 0 && Data == nullptr)) return -1;
  const auto* p = static_cast<const uint8_t*>(Data);
  records_.push_back(Record{RecordNumber, DataSet, Length > 0 ? std::vector<uint8_t>(p, p + Length) : std::vector<uint8_t>{}});
  UserChanged = true;
  return Count() - 1;
}

void TIMIPTCInfoList::Clear() {
  records_.clear();
  UserChanged = true;
}

void TIMIPTCInfoList::Assign(const TIMIPTCInfoList* Source) {
  if (Source == nullptr) return;
  if (Source != this) records_ = Source->records_;
  UserChanged = true;
}

bool TIMIPTCInfoList::ParseBlock(const void* Buffer, int64_t Length) {
  Clear();
  const auto* b = static_cast<const uint8_t*>(Buffer);
  if (b == nullptr || Length <= 0) return false;
  int64_t pos = 0;
  if (Length >= 13 && std::memcmp(b, kPhotoshop, 13) == 0) {
    while (pos < Length && !(Length - pos >= 6 && std::memcmp(b + pos, kIptcResource, 6) == 0)) ++pos;
    if (pos < Length) {
      // Past the resource's name (a length byte and the text, padded to an
      // even size) and its 4-byte size: a 0x1C in the size (7,290 bytes of
      // datasets, say) must not be taken for the first dataset.
      pos += 6;
      if (pos < Length) pos += ((1 + int64_t{b[pos]} + 1) & ~int64_t{1}) + 4;
      if (pos > Length) pos = Length;
    }
  }
  while (pos < Length && b[pos] != kTagMarker) ++pos;
  while (pos + 1 < Length && b[pos + 1] == kTagMarker) ++pos;

  bool result = false;
  while (pos < Length && b[pos] == kTagMarker) {
    ++pos;
    if (!(pos + 4 < Length)) break;
    const int32_t record = b[pos];
    const int32_t dataSet = b[pos + 1];
    pos += 2;
    // All arithmetic in 64 bits on unsigned lengths: no length can turn
    // negative, and none reaches past the data unnoticed.
    int64_t n;
    if ((b[pos] & 0x80) != 0) {
      // Extended length: two bytes (0x80 0x04), then the length in 4 bytes.
      if (Length - pos < 6) break;
      n = (int64_t{b[pos + 2]} << 24) | (int64_t{b[pos + 3]} << 16) | (int64_t{b[pos + 4]} << 8) | b[pos + 5];
      pos += 6;
    } else {
      n = (int64_t{b[pos]} << 8) | b[pos + 1];
      pos += 2;
    }
    if (n > Length - pos || n > INT32_MAX) break;
    AddRecord(record, dataSet, b + pos, static_cast<int32_t>(n));
    result = true;
    pos += n;
  }
  UserChanged = false;
  return result;
}

std::vector<uint8_t> TIMIPTCInfoList::BuildBlock(bool WithPhotoshopHeader) const {
  std::vector<uint8_t> out;
  if (records_.empty()) return out;
  if (WithPhotoshopHeader) {
    out.assign(kPhotoshopHeaderSize, 0);  // the empty name and the size stay 0 for now
    std::memcpy(out.data(), kPhotoshop, sizeof kPhotoshop);
    std::memcpy(out.data() + sizeof kPhotoshop, kIptcResource, sizeof kIptcResource);
  } else {
    out.assign(kRecordVersion, kRecordVersion + sizeof kRecordVersion);
  }
  uint64_t sum = 0;
  for (const Record& r : records_) {
    if (r.Data.empty() || (r.RecordNumber == 2 && r.DataSet == 0)) continue;
    const uint64_t n = r.Data.size();
    out.push_back(kTagMarker);
    out.push_back(static_cast<uint8_t>(r.RecordNumber));
    out.push_back(static_cast<uint8_t>(r.DataSet));
    if (n < 0x8000) {
      PutBE(out, n, 2);
      sum += 5 + n;
    } else {
      out.push_back(0x80);
      out.push_back(0x04);
      PutBE(out, n, 4);
      sum += 9 + n;
    }
    out.insert(out.end(), r.Data.begin(), r.Data.end());
  }
  if (out.size() % 2 != 0) out.push_back(0);
  if (WithPhotoshopHeader) {
    // Records are below 2^31 bytes each; a sum past 32 bits cannot be
    // stated, so the field saturates rather than wrapping to a small size.
    const uint64_t field = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : sum;
    for (int i = 0; i < 4; ++i) out[22 + i] = static_cast<uint8_t>(field >> (8 * (3 - i)));
  }
  return out;
}
