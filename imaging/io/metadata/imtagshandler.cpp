#include "imaging/io/metadata/imtagshandler.h"

#include <cstring>

#include "imaging/io/common/iocursor.h"

bool IsExifBlock(const void* Data, int64_t Length) {
  return Data != nullptr && Length >= 8 && std::memcmp(Data, "Exif\0", 5) == 0;
}

void TIMTagsHandler::ParseTags() {
  const int64_t size = Data.GetSize();
  if (size == 0) return;
  TIOBufferCursor cur(Data.Memory(), size, LittleEndian);
  tags_.clear();
  if (!cur.Has(2)) return;
  const int64_t stated = cur.U16();
  const int64_t count = std::min(stated, cur.Remaining() / 12);
  tags_.resize(static_cast<size_t>(count));
  for (TIMTagEntry& e : tags_) {
    e.Tag = cur.U16();
    e.FieldType = cur.U16();
    e.Count = cur.U32();
    e.ValueOrOffset = cur.U32();
  }
}

void TIMTagsHandler::Clear() {
  Data.Clear();
  tags_.clear();
}

void TIMTagsHandler::Assign(const TIMTagsHandler& Source) {
  if (&Source == this) return;
  Clear();
  LittleEndian = Source.LittleEndian;
  BaseOffset = Source.BaseOffset;
  auto& src = const_cast<TMemoryStream&>(Source.Data);
  if (src.GetSize() > 0) Data.WriteBuffer(src.Memory(), src.GetSize());
  Data.SetPosition(0);
  ParseTags();
}

TIMTagEntry TIMTagsHandler::Tag(int32_t Index) const {
  if (Index < 0 || Index >= TagCount()) return TIMTagEntry{};
  return tags_[static_cast<size_t>(Index)];
}
