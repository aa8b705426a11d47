// Saving and loading the vector objects as an IMV stream, and the
// layers-and-objects stream that puts a layers file before one.
#include "imaging/view/vect/imvectfile.h"

#include <algorithm>
#include <cstring>

#include "imaging/io/common/imstreams.h"
#include "imaging/io/common/iocursor.h"
#include "imaging/io/common/ioerrors.h"
#include "imaging/iocomponent/imagingio.h"
#include "imaging/io/imzlib.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/proc/imagingproc.h"
#include "platform/sysutils.h"

namespace detail {
namespace {

// The bytes of the PNG stream at the cursor: the signature and every chunk
// up to and including IEND, each length checked against what is there. The
// codec is handed exactly these bytes, so a picture cannot read into the
// slots that follow it.
int64_t PngLength(TIOBufferCursor& c, int64_t budget) {
  static const uint8_t kSig[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  const int64_t start = c.Position();
  if (!c.Has(8) || std::memcmp(c.Here(), kSig, 8) != 0) throw EIMVDamage("bitmap");
  c.Skip(8);
  bool first = true;
  for (;;) {
    c.LittleEndian = false;
    const uint32_t len = c.U32();
    uint8_t type[4];
    c.Read(type, 4);
    if (len > 0x7FFFFFFFu || !c.Has(int64_t{len} + 4)) throw EIMVDamage("bitmap");
    if (first) {
      // The size the picture claims goes through the pixel budget before
      // the codec allocates anything.
      if (std::memcmp(type, "IHDR", 4) != 0 || len < 8) throw EIMVDamage("bitmap");
      const int64_t w = (int64_t{c.At(c.Position())} << 24) | (int64_t{c.At(c.Position() + 1)} << 16) |
                        (int64_t{c.At(c.Position() + 2)} << 8) | c.At(c.Position() + 3);
      const int64_t h = (int64_t{c.At(c.Position() + 4)} << 24) | (int64_t{c.At(c.Position() + 5)} << 16) |
                        (int64_t{c.At(c.Position() + 6)} << 8) | c.At(c.Position() + 7);
      if (!WithinPixelBudget(w, h, budget)) throw EIMVDamage("budget");
      first = false;
    }
    c.Skip(int64_t{len} + 4);
    c.LittleEndian = true;
    if (std::memcmp(type, "IEND", 4) == 0) break;
  }
  return c.Position() - start;
}

// A BMP file's own length field, checked against the bytes there.
int64_t BmpLength(TIOBufferCursor& c, int64_t budget) {
  if (!c.Has(26) || c.At(c.Position()) != 'B' || c.At(c.Position() + 1) != 'M') throw EIMVDamage("bitmap");
  TIOBufferCursor h = c;
  h.Skip(2);
  const int64_t size = h.U32();
  h.Skip(8);
  const uint32_t headerSize = h.U32();
  int64_t w = 0, hh = 0;
  if (headerSize == 12) {
    w = h.U16();
    hh = h.U16();
  } else {
    w = h.I32();
    hh = h.I32();
  }
  if (hh < 0) hh = -hh;
  if (!WithinPixelBudget(w, hh, budget)) throw EIMVDamage("budget");
  if (size < 26 || !c.Has(size)) throw EIMVDamage("bitmap");
  return size;
}

// Reads one picture of `length` bytes at the cursor through the I/O
// component; its abort is damage.
std::unique_ptr<TIMBitmap> ReadSlotPicture(TImagingIO& io, TIOBufferCursor& c, int64_t length, bool png) {
  auto bmp = std::make_unique<TIMBitmap>();
  io.AttachIMBitmap(bmp.get());
  TIMMemStream s(c.Here(), length);
  io.AbortFlag.store(0);
  if (png)
    io.LoadPngFromStream(s);
  else
    io.LoadBmpFromStream(s);
  io.AttachIMBitmap(nullptr);
  if (io.AbortFlag.load() != 0 || bmp->IsEmpty()) throw EIMVDamage("bitmap");
  c.Skip(length);
  return bmp;
}

// The alpha block of versions '7' to '<': zlib data that inflates to exactly
// the alpha channel's rows, the last row first.
void ReadAlphaBlock(TIOBufferCursor& c, TIMBitmap& bmp) {
  const int32_t len = c.I32();
  if (len < 0 || !c.Has(len)) throw EIMVDamage("alpha");
  TIMMemStream packed(c.Here(), len);
  c.Skip(len);
  TIMBitmap* alpha = bmp.GetAlphaBitmap();
  if (alpha == nullptr) throw EIMVDamage("alpha");
  const int64_t rowLen = alpha->RowLength();
  try {
    TZDecompressionStream z(packed);
    for (int32_t y = alpha->Height() - 1; y >= 0; --y)
      if (z.Read(alpha->RowPointer(y), rowLen) != rowLen) throw EIMVDamage("alpha");
    uint8_t extra = 0;
    if (z.Read(&extra, 1) != 0) throw EIMVDamage("alpha");
  } catch (const EIMVDamage&) {
    throw;
  } catch (const std::exception&) {
    throw EIMVDamage("alpha");
  }
  alpha->RecheckFull();
}

// The objects part, inflated as it arrives: memory grows with the data that
// is really there, up to the cap.
std::vector<uint8_t> InflateObjects(TStream& stream) {
  std::vector<uint8_t> out;
  try {
    TZDecompressionStream z(stream);
    constexpr int64_t kStep = 64 * 1024;
    for (;;) {
      const size_t at = out.size();
      if (static_cast<int64_t>(at) + kStep > kMaxIMVObjectBytes + 1) throw EIMVDamage("too large");
      out.resize(at + kStep);
      const int64_t got = z.Read(out.data() + at, kStep);
      out.resize(at + static_cast<size_t>(std::max<int64_t>(got, 0)));
      if (got < kStep) break;
    }
  } catch (const EIMVDamage&) {
    throw;
  } catch (const std::exception&) {
    throw EIMVDamage("inflate");
  }
  if (static_cast<int64_t>(out.size()) > kMaxIMVObjectBytes) throw EIMVDamage("too large");
  return out;
}

}  // namespace
}  // namespace detail

// ---- Writing ----

void TImagingVect::WriteObjectRecord(TStream& Stream, ObjectHandle hobj) {
  if (hobj == kHandleTemplate || hobj == kHandleNewest) return;
  std::vector<uint8_t> out;
  if (hobj == kHandleAll || hobj == kHandleNoGrip) {
    out.reserve(DrawOrder.size() * 96);
    for (ObjectHandle h : DrawOrder) SerializeObjectRecord(*this, h, *GetRecord(h), out);
  } else {
    SerializeObjectRecord(*this, hobj, *GetRecord(hobj), out);
  }
  if (!out.empty()) Stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TImagingVect::SaveObjectsToStream(TStream& Stream) {
  CompactBitmaps();
  // The template is not stored: its slot's count leaves it out.
  std::vector<TIMVStreamSlot> slots;
  for (int32_t i = 0; i < SharedBitmapCount(); ++i) {
    TIMVSharedBitmap& s = SharedBitmaps[static_cast<size_t>(i)];
    slots.push_back({s.Bitmap.get(), s.UseCount - (i == Template.BitmapIndex ? 1 : 0)});
  }
  WriteObjectsStream(Stream, slots, DrawOrder, {});
}

void TImagingVect::WriteObjectsStream(TStream& Stream, const std::vector<TIMVStreamSlot>& Slots,
                                      const std::vector<ObjectHandle>& Handles, const std::vector<int32_t>& SlotOf) {
  const int64_t p0 = Stream.GetPosition();
  Stream.WriteBuffer("IMV", 3);
  const uint8_t version = kIMVLastVersion;
  Stream.WriteBuffer(&version, 1);
  const int32_t placeholder = 0;
  Stream.WriteBuffer(&placeholder, 4);
  Stream.WriteBuffer(&ScaleFactor, 8);
  const auto slots = static_cast<int32_t>(Slots.size());
  Stream.WriteBuffer(&slots, 4);
  {
    // The I/O component is made when the first picture needs it.
    std::unique_ptr<TImagingIO> ioHolder;
    for (const TIMVStreamSlot& s : Slots) {
      Stream.WriteBuffer(&s.Count, 4);
      if (s.Count > 0 && s.Bitmap != nullptr) {
        if (!ioHolder) ioHolder = std::make_unique<TImagingIO>(this);
        TImagingIO& io = *ioHolder;
        io.AttachIMBitmap(s.Bitmap);
        io.SavePngToStream(Stream);
        io.AttachIMBitmap(nullptr);
      }
    }
  }
  {
    TZCompressionStream z(Stream, 2);
    const auto count = static_cast<int32_t>(Handles.size());
    z.WriteBuffer(&count, 4);
    std::vector<uint8_t> out;
    out.reserve(Handles.size() * 96);
    for (const ObjectHandle h : Handles) {
      TIMVItemRecord& r = *GetRecord(h);
      // A picture's slot as the stream numbers it.
      const int32_t index = r.BitmapIndex;
      if (!SlotOf.empty()) r.BitmapIndex = index >= 0 && index < int32_t(SlotOf.size()) ? SlotOf[size_t(index)] : -1;
      SerializeObjectRecord(*this, h, r, out);
      r.BitmapIndex = index;
    }
    if (!out.empty()) z.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
    z.Finish();
  }
  const int64_t p1 = Stream.GetPosition();
  const int32_t length = static_cast<int32_t>(p1 - p0);
  Stream.Seek(p0 + 4, TSeekOrigin::soBeginning);
  Stream.WriteBuffer(&length, 4);
  Stream.Seek(p1, TSeekOrigin::soBeginning);
}

// ---- Reading ----

namespace {

// Everything after the magic: parsed whole, nothing of the control changed.
void ParseIMVBody(TImagingVect& owner, TStream& stream, uint8_t version, TIMVFileObjects& into) {
  const int64_t at = stream.GetPosition();
  const int64_t size = stream.GetSize();
  if (size < at) throw EIMVDamage("truncated");
  // The header and the slots are read from memory so that the PNG and BMP
  // streams can be measured before the codec sees them. The slots are at
  // most the whole rest; the zlib part is read from the stream itself.
  std::vector<uint8_t> head(static_cast<size_t>(std::min<int64_t>(size - at, kMaxIMVObjectBytes)));
  if (!head.empty()) stream.ReadBuffer(head.data(), static_cast<int64_t>(head.size()));
  TIOBufferCursor c(head);
  c.I32();  // the length field; the stream's own end is what counts
  into.Scale = version == kIMVFirstVersion ? static_cast<double>(c.I32()) : c.F64();
  const int32_t slots = c.I32();
  // Every slot takes at least its 4-byte use count.
  if (slots < 0 || slots > c.Remaining() / 4) throw EIMVDamage("slot count");
  into.Slots.resize(static_cast<size_t>(slots));
  {
    // The I/O component is made when the first picture needs it.
    std::unique_ptr<TImagingIO> ioHolder;
    for (TIMVSharedBitmap& s : into.Slots) {
      const int32_t uses = c.I32();
      if (uses <= 0) continue;
      if (!ioHolder) ioHolder = std::make_unique<TImagingIO>();
      TImagingIO& io = *ioHolder;
      const bool png = version >= '3';
      const int64_t picStart = c.Position();
      const int64_t len =
          png ? detail::PngLength(c, owner.ObjectsPixelBudget) : detail::BmpLength(c, owner.ObjectsPixelBudget);
      c.Seek(picStart);
      s.Bitmap = detail::ReadSlotPicture(io, c, len, png);
      if (version >= '7' && version <= '<') detail::ReadAlphaBlock(c, *s.Bitmap);
    }
  }
  // The objects: a zlib stream from here on.
  stream.Seek(at + c.Position(), TSeekOrigin::soBeginning);
  std::vector<uint8_t> objects = detail::InflateObjects(stream);
  TIOBufferCursor oc(objects);
  const int32_t count = oc.I32();
  if (count < 0 || count > oc.Remaining() / 29) throw EIMVDamage("object count");
  into.Records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) ParseObjectRecord(oc, version, true, slots, owner, into, 0);
}

}  // namespace

std::string ReadObjectsStream(TImagingVect& Owner, TStream& Stream, TIMVFileObjects& Into) {
  uint8_t head[4] = {};
  int64_t got = 0;
  try {
    got = Stream.Read(head, 4);
  } catch (const std::exception&) {
    got = 0;
  }
  if (got != 4 || !IsIMVHeader(head)) return (got == 4 && std::memcmp(head, "IMV", 3) == 0) ? "version" : "magic";
  try {
    ParseIMVBody(Owner, Stream, head[3], Into);
  } catch (const EIMVDamage& e) {
    return e.what();
  } catch (const EIOTruncated&) {
    return "truncated";
  } catch (const std::exception& e) {
    return std::string("read: ") + e.what();
  }
  return {};
}

bool TImagingVect::LoadObjectsFromStream(TStream& Stream) {
  LoadError.clear();
  LoadWarnings.clear();
  TIMVFileObjects loaded;
  LoadError = ReadObjectsStream(*this, Stream, loaded);
  if (!LoadError.empty()) return false;
  if (loaded.ConvertedText) LoadWarnings.push_back("a text was not UTF-8 and was read as CP1252");
  CommitLoadedObjects(loaded);
  return true;
}

void TImagingVect::CommitLoadedObjects(TIMVFileObjects& Loaded) {
  const bool share = ShareBitmaps;
  ShareBitmaps = true;
  // The template's picture is set aside: clearing empties every slot.
  std::unique_ptr<TIMBitmap> templateBitmap;
  if (TIMBitmap* b = GetSharedBitmap(Template.BitmapIndex)) {
    templateBitmap = std::make_unique<TIMBitmap>();
    templateBitmap->AssignFrom(*b);
    SetObjectBitmap(kHandleTemplate, nullptr);
  }
  const bool autoUndo = ObjAutoUndo;
  ObjAutoUndo = false;
  ClearObjects();
  ObjAutoUndo = autoUndo;
  ScaleFactor = Loaded.Scale;
  RecomputeUnitScale();
  // Slots start unused; the records count their users as they are appended.
  SharedBitmaps = std::move(Loaded.Slots);
  for (TIMVSharedBitmap& s : SharedBitmaps) s.UseCount = 0;
  for (TIMVItemRecord& r : Loaded.Records) {
    const ObjectHandle h = AppendObject(r);
    ObjectTable[static_cast<size_t>(h)].UserData = std::move(r.UserData);
  }
  ShareBitmaps = share;
  if (templateBitmap) SetObjectBitmap(kHandleTemplate, templateBitmap.get());
  Update();
}

ObjectHandle TImagingVect::ReadObjectRecord(TStream& Stream, uint8_t Version, bool KeepIndexes) {
  TIMVFileObjects staged;
  TIOStreamCursor c(Stream);
  try {
    ParseObjectRecord(c, Version, KeepIndexes, SharedBitmapCount(), *this, staged, 0);
  } catch (const EIMVDamage& e) {
    throw EReadError(std::string("Damaged object record: ") + e.what());
  } catch (const EIOTruncated&) {
    throw EReadError("Damaged object record: truncated");
  }
  const bool container = staged.Records.size() != 1 || staged.Records[0].Kind == vikNone;
  ObjectHandle last = kHandleNoGrip;
  for (TIMVItemRecord& r : staged.Records) {
    last = AppendObject(r);
    ObjectTable[static_cast<size_t>(last)].UserData = std::move(r.UserData);
  }
  return container ? kHandleNoGrip : last;
}

bool TImagingVect::LoadObjectsFromFile(const std::string& FileName) {
  if (FileName.empty()) return false;
  TIMWideFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  return LoadObjectsFromStream(stream);
}

bool TImagingVect::LoadLayersAndObjectsFromStream(TStream& Stream) {
  LoadError.clear();
  const int64_t start = Stream.GetPosition();
  int32_t offset = 0;
  if (Stream.Read(&offset, 4) != 4) {
    LoadError = "truncated";
    return false;
  }
  const int64_t size = Stream.GetSize();
  // The offset is checked before the layers are touched: a layers file that
  // loads and objects that cannot would leave half a file behind.
  if (offset < 0 || int64_t{offset} > size - 4) {
    LoadError = "offset";
    return false;
  }
  {
    // The objects must be sound before the layers replace the user's.
    TIMVFileObjects probe;
    uint8_t head[4] = {};
    Stream.Seek(offset, TSeekOrigin::soBeginning);
    if (Stream.Read(head, 4) != 4 || !IsIMVHeader(head)) {
      LoadError = "objects magic";
      return false;
    }
    try {
      ParseIMVBody(*this, Stream, head[3], probe);
    } catch (const std::exception& e) {
      LoadError = std::string("objects: ") + e.what();
      return false;
    }
    Stream.Seek(start + 4, TSeekOrigin::soBeginning);
    if (!LoadLayersFromStream(Stream)) {
      LoadError = "layers: " + LayersLoadError;
      return false;
    }
    if (probe.ConvertedText) LoadWarnings.push_back("a text was not UTF-8 and was read as CP1252");
    CommitLoadedObjects(probe);
  }
  return true;
}

bool TImagingVect::LoadLayersAndObjectsFromFile(const std::string& FileName) {
  if (FileName.empty()) return false;
  TIMWideFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  return LoadLayersAndObjectsFromStream(stream);
}

void TImagingVect::GetObjectsExtent(TRect& Rect) {
  Rect = {0, 0, 0, 0};
  for (const ObjectHandle h : DrawOrder) {
    const TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
    const int64_t right = int64_t{std::max(r.X1, r.X2)} + 1;
    const int64_t bottom = int64_t{std::max(r.Y1, r.Y2)} + 1;
    Rect.Right = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(Rect.Right, right), 0, INT32_MAX));
    Rect.Bottom = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(Rect.Bottom, bottom), 0, INT32_MAX));
  }
}

bool TImagingVect::SizeImageToObjects() {
  TRect r;
  GetObjectsExtent(r);
  // Stored coordinates size the image: they go through the pixel budget.
  if (!WithinPixelBudget(r.Right, r.Bottom, ObjectsPixelBudget)) {
    LoadError = "budget";
    return false;
  }
  if (r.Right < 1 || r.Bottom < 1) return true;
  // The canvas resize keeps a picture it has; an empty view gets one first.
  if (IMBitmap->IsEmpty()) IMBitmap->AllocateImage(1, 1, im24RGB);
  TImagingProc& proc = GetProcComponent();
  proc.ImageResize(r.Right, r.Bottom, 0, 0, 255);
  proc.Fill(TIMRGB{255, 255, 255});
  if (TIMBitmap* alpha = IMBitmap->GetAlphaBitmap()) alpha->FillWithValue(0);
  Update();
  return true;
}
