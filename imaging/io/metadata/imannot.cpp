#include "imaging/io/metadata/imannot.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/model/imbitmap.h"
#include "imaging/model/imdibexchange.h"
#include "platform/sysutils.h"

namespace {

constexpr int32_t kRecordDefaults = 2;
constexpr int32_t kRecordAttributes = 5;
constexpr int32_t kRecordMarkBlock = 6;
constexpr int32_t kImageMarkData = 56;
constexpr int32_t kEmbeddedImageDpi = 200;

int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void SetI32(uint8_t* p, int32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

bool IsImageMark(int32_t type) { return type == 1 || type == 2 || type == 12; }
bool IsLineMark(int32_t type) { return type == 3 || type == 4; }
bool IsTextMark(int32_t type) { return type >= 7 && type <= 10; }

// The named blocks of one mark, by name; a later block of a name replaces
// an earlier one.
using TNamedBlocks = std::map<std::string, std::vector<uint8_t>>;

// Text up to the first zero byte inside `data` (all of it when none).
std::string ZeroText(const std::vector<uint8_t>& data, size_t from = 0) {
  if (from >= data.size()) return std::string();
  const auto* begin = reinterpret_cast<const char*>(data.data() + from);
  const size_t n = data.size() - from;
  const void* z = std::memchr(begin, 0, n);
  return std::string(begin, z != nullptr ? static_cast<const char*>(z) : begin + n);
}

void ReadNamedBlock(TIOBufferCursor& cur, TNamedBlocks& set, int32_t markType, int32_t flag) {
  const std::string name = ZeroText(cur.ReadBytes(8));
  const int32_t size = cur.I32();
  if (flag == 0) cur.Skip(4);
  if (size < 0) FailRead("bad-block-size");
  TIOBufferCursor block = cur.Sub(size);  // the whole block lies inside the data
  if (name == "OiAnoDat") {
    if (IsImageMark(markType)) {
      set[name] = block.ReadBytes(kImageMarkData);
    } else if (IsLineMark(markType)) {
      block.Skip(4);
      const int64_t count = block.I32();
      if (count < 0) FailRead("bad-point-count");
      block.Seek(0);
      set[name] = block.ReadBytes(8 + count * 8);  // checked against the block
    }
  } else if (name == "OiFilNam" || name == "OiGroup" || name == "OiIndex") {
    const std::vector<uint8_t> bytes = block.ReadBytes(size);
    const std::string text = ZeroText(bytes);
    set[name] = std::vector<uint8_t>(text.begin(), text.end());
  } else if (name == "OiDIB" || name == "OiAnText") {
    set[name] = block.ReadBytes(size);
  }
}

void FinishMark(TIMImagingAnnot& annot, const TNamedBlocks& set,
                const std::array<uint8_t, kAnnotAttributesSize>& attributes) {
  const int32_t type = GetI32(attributes.data());
  if (type < 1) return;
  auto obj = std::make_unique<TIMImagingObject>();
  obj->Attributes = attributes;
  if (type == 1) {
    if (auto it = set.find("OiDIB"); it != set.end()) {
      obj->Image = std::make_unique<TIMBitmap>();
      DecodeDIBToBitmap(it->second.data(), it->second.size(), *obj->Image);
    }
  } else if (IsLineMark(type)) {
    if (auto it = set.find("OiAnoDat"); it != set.end()) {
      TIOBufferCursor c(it->second);
      c.Skip(4);
      const int32_t count = c.I32();
      obj->Points.resize(static_cast<size_t>(count));
      for (TIMAnnotPoint& p : obj->Points) {
        p.X = c.I32();
        p.Y = c.I32();
      }
    }
  } else if (IsTextMark(type)) {
    if (auto it = set.find("OiAnText"); it != set.end()) {
      const std::vector<uint8_t>& block = it->second;
      obj->Text = ZeroText(block, 16);
      if (block.size() >= 12) {
        const int32_t scale = GetI32(block.data() + 8);
        // Height at creation scale -> height on this screen. A scale of 0
        // says nothing about the scale; the height is kept as stored.
        if (scale != 0) {
          const long double h = 72000.0L / scale * obj->FontHeight() / kAnnotScreenDpi;
          obj->SetFontHeight(RoundClamp32(h));
        }
      }
    }
  }
  annot.Objects.push_back(std::move(obj));
}

void PutI32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  SetI32(b, v);
  out.insert(out.end(), b, b + 4);
}

void PutNamedBlock(std::vector<uint8_t>& out, int32_t recordType, const char* name, const void* data, size_t size) {
  PutI32(out, recordType);
  PutI32(out, 12);
  char n[8] = {};
  std::memcpy(n, name, std::min(std::strlen(name), sizeof n));
  out.insert(out.end(), n, n + 8);
  PutI32(out, static_cast<int32_t>(size));
  const auto* p = static_cast<const uint8_t*>(data);
  if (size > 0) out.insert(out.end(), p, p + size);
}

void PutTextBlock(std::vector<uint8_t>& out, int32_t recordType, const char* name, const std::string& text) {
  PutNamedBlock(out, recordType, name, text.c_str(), text.size() + 1);
}

}  // namespace

TIMImagingObject::TIMImagingObject() = default;
TIMImagingObject::~TIMImagingObject() = default;

int32_t TIMImagingObject::MarkType() const { return GetI32(Attributes.data()); }
void TIMImagingObject::SetMarkType(int32_t Value) { SetI32(Attributes.data(), Value); }
int32_t TIMImagingObject::FontHeight() const { return GetI32(Attributes.data() + kAnnotFontHeightOffset); }
void TIMImagingObject::SetFontHeight(int32_t Value) { SetI32(Attributes.data() + kAnnotFontHeightOffset, Value); }

void TIMImagingAnnot::Assign(const TIMImagingAnnot& Source) {
  if (&Source == this) return;
  Clear();
  for (const auto& src : Source.Objects) {
    auto obj = std::make_unique<TIMImagingObject>();
    obj->Attributes = src->Attributes;
    obj->Points = src->Points;
    obj->Text = src->Text;
    if (src->Image) {
      obj->Image = std::make_unique<TIMBitmap>();
      obj->Image->AssignFrom(*src->Image);
    }
    Objects.push_back(std::move(obj));
  }
}

void ReadAnnotations(TIMImagingAnnot& Annot, const void* Data, int64_t Length) {
  TIOBufferCursor cur(Data, Length);
  if (cur.Size() < 8) return;
  cur.Seek(4);
  const int32_t flag = cur.I32();
  TNamedBlocks defaults;
  TNamedBlocks current;
  std::array<uint8_t, kAnnotAttributesSize> attributes{};
  try {
    while (!cur.AtEnd()) {
      const int32_t type = cur.I32();
      cur.Skip(4);  // the record size, which readers do not use
      if (type == kRecordDefaults) {
        ReadNamedBlock(cur, defaults, GetI32(attributes.data()), flag);
      } else if (type == kRecordAttributes) {
        FinishMark(Annot, current, attributes);
        current.clear();
        cur.Read(attributes.data(), kAnnotAttributesSize);
      } else if (type == kRecordMarkBlock) {
        ReadNamedBlock(cur, current, GetI32(attributes.data()), flag);
      }
    }
    FinishMark(Annot, current, attributes);
  } catch (const EIOReadFailure&) {
    // Data ending inside a record: the unfinished mark is dropped, the
    // marks before it stay.
  }
  Annot.UserChanged = false;
}

std::vector<uint8_t> WriteAnnotations(const TIMImagingAnnot& Annot) {
  std::vector<uint8_t> out;
  if (Annot.Objects.empty()) return out;
  PutI32(out, 0);
  PutI32(out, 1);
  PutTextBlock(out, kRecordDefaults, "OiGroup", "0");
  PutTextBlock(out, kRecordDefaults, "OiIndex", "1");
  for (size_t i = 0; i < Annot.Objects.size(); ++i) {
    const TIMImagingObject& obj = *Annot.Objects[i];
    PutI32(out, kRecordAttributes);
    PutI32(out, kAnnotAttributesSize);
    out.insert(out.end(), obj.Attributes.begin(), obj.Attributes.end());
    const int32_t type = obj.MarkType();
    if (type == 1) {
      uint8_t data[kImageMarkData] = {};
      const int32_t head[8] = {1, 1000, kAnnotScreenDpi, kAnnotScreenDpi, kAnnotScreenDpi, kAnnotScreenDpi, 0, 0};
      for (int k = 0; k < 8; ++k) SetI32(data + 4 * k, head[k]);
      PutNamedBlock(out, kRecordMarkBlock, "OiAnoDat", data, sizeof data);
      if (obj.Image && obj.Image->Width() > 0 && obj.Image->Height() > 0) {
        TGlobalHandle dib = CopyBitmaptoDIBEx(*obj.Image, 0, 0, 0, 0, kEmbeddedImageDpi, kEmbeddedImageDpi);
        if (dib) {
          const uint8_t* p = dib.Lock();
          PutNamedBlock(out, kRecordMarkBlock, "OiDIB", p, dib.Size());
          dib.Unlock();
        }
      }
    } else if (IsLineMark(type)) {
      std::vector<uint8_t> data;
      PutI32(data, obj.PointCount());
      PutI32(data, obj.PointCount());
      for (const TIMAnnotPoint& p : obj.Points) {
        PutI32(data, p.X);
        PutI32(data, p.Y);
      }
      PutNamedBlock(out, kRecordMarkBlock, "OiAnoDat", data.data(), data.size());
    } else if (IsTextMark(type) && obj.Text) {
      const std::string& text = *obj.Text;
      std::vector<uint8_t> data;
      PutI32(data, 0);
      PutI32(data, 1000);
      PutI32(data, 72000 / kAnnotScreenDpi);
      PutI32(data, static_cast<int32_t>(text.size()));
      data.insert(data.end(), text.begin(), text.end());
      data.push_back(0);
      PutNamedBlock(out, kRecordMarkBlock, "OiAnText", data.data(), data.size());
    }
    PutTextBlock(out, kRecordMarkBlock, "OiGroup", "0");
    PutTextBlock(out, kRecordMarkBlock, "OiIndex", std::to_string(i));
  }
  return out;
}
