// What every load, save and probe entry point tells its caller: whether the
// finish event fires, the abort byte, and the file name and kind that the
// refreshed view and the finish event see.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "tests/imaging/io/io_test_support.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace events_test {

namespace {

// The parameters as the finish event and the view's refresh saw them.
struct Seen {
  int finishes = 0;
  uint8_t abort = 0;
  std::string finishName;
  int32_t finishKind = -1;
  int refreshes = 0;
  std::string refreshName;

  void Hook(TImagingIO& io) {
    io.OnFinishWork = [this, &io](TObject*) {
      ++finishes;
      abort = io.AbortFlag.load();
      finishName = io.Parameters().FileName;
      finishKind = io.Parameters().FileKind;
    };
  }
};

// A view that notes the file name when the component tells it the image
// changed.
class NamingView : public iotest::FakeView {
 public:
  explicit NamingView(TImagingIO& io, Seen& seen) : io_(io), seen_(seen) {}
  void ImageChanged() override {
    ++seen_.refreshes;
    seen_.refreshName = io_.Parameters().FileName;
  }

 private:
  TImagingIO& io_;
  Seen& seen_;
};

Bytes Encoded(int32_t kind) {
  wraptest::InstallCoders();
  TImagingIO io;
  io.WorkBitmap()->AssignFrom(*MakeRgb(8, 8, [](int32_t x, int32_t y) { return Rgb(x * 30, y * 20, 90); }));
  TMemoryStream s;
  io.SaveStreamAs(s, kind);
  return BytesOf(s);
}

// Bytes of the kind: what its writer makes, a cursor made from an icon,
// and for the kinds nothing here writes a few bytes that are no picture.
Bytes FixtureOf(int32_t kind) {
  if (kind == ioCUR) {
    Bytes b = Encoded(ioICO);
    b[2] = 2;  // the resource type: cursor
    return b;
  }
  const FormatRecord* record = FindFormatRecordByKind(kind);
  if (record != nullptr && record->WriteProc != nullptr && kind != ioIMV && kind != ioLYR && kind != ioALL &&
      kind != ioPS && kind != ioPDF)
    return Encoded(kind);
  Bytes junk;
  PutText(junk, "this is not a picture of any kind at all");
  return junk;
}

std::string FirstExtension(int32_t kind) {
  std::string ext = GetFormatExtension(kind, 0);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext.empty() ? "bin" : ext;
}

using FileLoad = std::function<void(TImagingIO&, const std::string&)>;

// Every file load of a built-in kind that has a reader, by its own name.
struct NamedLoad {
  const char* Name;
  int32_t Kind;
  FileLoad Load;
};

std::vector<NamedLoad> FormatFileLoads() {
  auto as = [](int32_t kind) { return [kind](TImagingIO& io, const std::string& f) { io.LoadFileAs(f, kind); }; };
  return {
      {"LoadTiffFromFile", ioTIFF, [](TImagingIO& io, const std::string& f) { io.LoadTiffFromFile(f); }},
      {"LoadGifFromFile", ioGIF, [](TImagingIO& io, const std::string& f) { io.LoadGifFromFile(f); }},
      {"LoadJpegFromFile", ioJPEG, [](TImagingIO& io, const std::string& f) { io.LoadJpegFromFile(f); }},
      {"LoadPcxFromFile", ioPCX, [](TImagingIO& io, const std::string& f) { io.LoadPcxFromFile(f); }},
      {"LoadBmpFromFile", ioBMP, [](TImagingIO& io, const std::string& f) { io.LoadBmpFromFile(f); }},
      {"LoadIcoFromFile", ioICO, [](TImagingIO& io, const std::string& f) { io.LoadIcoFromFile(f); }},
      {"LoadCurFromFile", ioCUR, [](TImagingIO& io, const std::string& f) { io.LoadCurFromFile(f); }},
      {"LoadPngFromFile", ioPNG, [](TImagingIO& io, const std::string& f) { io.LoadPngFromFile(f); }},
      {"LoadTgaFromFile", ioTGA, [](TImagingIO& io, const std::string& f) { io.LoadTgaFromFile(f); }},
      {"LoadPxmFromFile", ioPXM, [](TImagingIO& io, const std::string& f) { io.LoadPxmFromFile(f); }},
      {"LoadJp2FromFile", ioJP2, [](TImagingIO& io, const std::string& f) { io.LoadJp2FromFile(f); }},
      {"LoadJ2kFromFile", ioJ2K, [](TImagingIO& io, const std::string& f) { io.LoadJ2kFromFile(f); }},
      {"LoadWbmpFromFile", ioWBMP, [](TImagingIO& io, const std::string& f) { io.LoadWbmpFromFile(f); }},
      {"LoadDcxFromFile", ioDCX, [](TImagingIO& io, const std::string& f) { io.LoadDcxFromFile(f); }},
      {"LoadPsdFromFile", ioPSD, [](TImagingIO& io, const std::string& f) { io.LoadPsdFromFile(f); }},
      {"LoadFileAs TIFF", ioTIFF, as(ioTIFF)},
      {"LoadFileAs GIF", ioGIF, as(ioGIF)},
      {"LoadFileAs PNG", ioPNG, as(ioPNG)},
      {"LoadFileByExtension BMP", ioBMP, [](TImagingIO& io, const std::string& f) { io.LoadFileByExtension(f); }},
      {"LoadFileByExtension GIF", ioGIF, [](TImagingIO& io, const std::string& f) { io.LoadFileByExtension(f); }},
      {"LoadFileDetected PCX", ioPCX, [](TImagingIO& io, const std::string& f) { io.LoadFileDetected(f); }},
  };
}

}  // namespace

TEST(IOFileLoadEvents, RefreshAndFinishSeeTheNameOfTheFileJustRead) {
  TempFolder dir;
  for (const NamedLoad& c : FormatFileLoads()) {
    const std::string first = dir / ("first." + FirstExtension(c.Kind));
    const std::string second = dir / ("second." + FirstExtension(c.Kind));
    WriteFileBytes(first, FixtureOf(c.Kind));
    WriteFileBytes(second, FixtureOf(c.Kind));
    TImagingIO io;
    Seen seen;
    NamingView view(io, seen);
    TIMBitmap lent;
    iotest::AttachLendingView(io, view, &lent, false, false);
    c.Load(io, first);
    seen.Hook(io);
    c.Load(io, second);
    EXPECT_EQ(seen.finishes, 1) << c.Name;
    EXPECT_EQ(seen.abort, 0) << c.Name;
    EXPECT_EQ(seen.finishName, second) << c.Name;
    EXPECT_EQ(seen.finishKind, c.Kind) << c.Name;
    EXPECT_EQ(seen.refreshes, 2) << c.Name;
    EXPECT_EQ(seen.refreshName, second) << c.Name;
    EXPECT_GT(lent.Width(), 0) << c.Name;
  }
}

TEST(IOFileLoadEvents, AFileLoadWithoutAWorkingBitmapFails) {
  TempFolder dir;
  for (const NamedLoad& c : FormatFileLoads()) {
    // The entry points by extension and content do nothing at all
    // without a bitmap; the loads of one kind fail and say so.
    if (std::string(c.Name).rfind("LoadFileByExtension", 0) == 0 || std::string(c.Name).rfind("LoadFileDetected", 0) == 0)
      continue;
    const std::string file = dir / ("a." + FirstExtension(c.Kind));
    WriteFileBytes(file, FixtureOf(c.Kind));
    TImagingIO io;
    Seen seen;
    seen.Hook(io);
    io.ReplaceWorkBitmap(nullptr);
    c.Load(io, file);
    EXPECT_EQ(seen.finishes, 1) << c.Name;
    EXPECT_EQ(seen.abort, 1) << c.Name;
  }
}

TEST(IOFileLoadEvents, AFileThatDoesNotOpenFailsAfterTheFinishEvent) {
  TempFolder dir;
  for (const NamedLoad& c : FormatFileLoads()) {
    if (std::string(c.Name).rfind("LoadFileDetected", 0) == 0) continue;
    TImagingIO io;
    Seen seen;
    seen.Hook(io);
    EXPECT_ANY_THROW(c.Load(io, dir / ("missing." + FirstExtension(c.Kind)))) << c.Name;
    EXPECT_EQ(seen.finishes, 1) << c.Name;
    EXPECT_EQ(seen.abort, 1) << c.Name;
  }
}

TEST(IOProbeEvents, AFileProbeNamesTheFileBeforeTheFinishEventAndNeverRaises) {
  TempFolder dir;
  WriteFileBytes(dir / "a.png", Encoded(ioPNG));
  WriteFileBytes(dir / "b.tif", Encoded(ioTIFF));
  TImagingIO io;
  io.LoadFileByExtension(dir / "a.png");
  Seen seen;
  seen.Hook(io);
  io.ProbeFileParams(dir / "b.tif");
  EXPECT_EQ(seen.finishes, 1);
  EXPECT_EQ(seen.finishName, dir / "b.tif");
  EXPECT_EQ(seen.finishKind, ioTIFF);
  EXPECT_EQ(io.Parameters().Width, 8);
  io.ProbeFileParamsAs(dir / "a.png", ioPNG);
  EXPECT_EQ(seen.finishes, 2);
  EXPECT_EQ(seen.finishName, dir / "a.png");
  // A file that does not open: a failed probe, no exception, and the
  // name of the last file read stays.
  EXPECT_NO_THROW(io.ProbeFileParamsAs(dir / "missing.png", ioPNG));
  EXPECT_EQ(seen.finishes, 3);
  EXPECT_EQ(seen.finishKind, 0);
  EXPECT_EQ(seen.abort, 1);
  EXPECT_EQ(seen.finishName, dir / "a.png");
  // The stream form names no file and keeps the working bitmap.
  auto s = StreamOf(Encoded(ioBMP));
  io.ProbeStreamParams(*s);
  EXPECT_EQ(seen.finishes, 4);
  EXPECT_EQ(seen.finishKind, ioBMP);
  EXPECT_EQ(io.WorkBitmap()->Width(), 8);
}

TEST(IOLayerFiles, WithoutAViewThatHoldsLayersNothingLoadsAndNoFinishFires) {
  TempFolder dir;
  const struct {
    int32_t Kind;
    const char* Name;
  } cases[] = {{ioIMV, "a.imv"}, {ioLYR, "a.lyr"}, {ioALL, "a.all"}};
  for (const auto& c : cases) {
    WriteFileBytes(dir / c.Name, FixtureOf(c.Kind));
    TImagingIO io;
    io.WorkBitmap()->AssignFrom(*MakeRgb(3, 2, [](int32_t, int32_t) { return Rgb(1, 2, 3); }));
    io.Parameters().FileName = "earlier.png";
    Seen seen;
    seen.Hook(io);
    io.LoadFileByExtension(dir / c.Name);
    io.LoadFileDetected(dir / c.Name);
    auto s = StreamOf(FixtureOf(c.Kind));
    io.LoadStreamAs(*s, c.Kind);
    EXPECT_EQ(seen.finishes, 0) << c.Name;
    EXPECT_EQ(io.AbortFlag.load(), 0) << c.Name;
    EXPECT_EQ(io.Parameters().FileKind, c.Kind) << c.Name;
    EXPECT_EQ(io.Parameters().FileName, "earlier.png") << c.Name;
    EXPECT_EQ(io.WorkBitmap()->Width(), 3) << c.Name;
  }
}

namespace {

// A PNG of the writer with its background chunk taken out.
Bytes PngWithoutBackground() {
  const Bytes png = Encoded(ioPNG);
  Bytes out(png.begin(), png.begin() + 8);
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = (size_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    const size_t end = std::min(png.size(), at + 12 + length);
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) != "bKGD") out.insert(out.end(), png.begin() + at, png.begin() + end);
    at = end;
  }
  return out;
}

}  // namespace

TEST(IOPngBackground, AFileLoadStartsFromTheComponentsBackground) {
  TempFolder dir;
  WriteFileBytes(dir / "plain.png", PngWithoutBackground());
  TImagingIO io;
  io.Parameters().PngBackground = TIMRGB{1, 2, 3};  // left by an earlier load
  io.SetBackground(0x00336699);
  io.LoadPngFromFile(dir / "plain.png");
  ASSERT_EQ(io.AbortFlag.load(), 0);
  EXPECT_EQ(io.GetBackground(), TColor(0x00336699));
  EXPECT_EQ(io.Parameters().PngBackground, (TIMRGB{0x33, 0x66, 0x99}));
  // The stream form keeps what the parameters hold.
  auto s = StreamOf(PngWithoutBackground());
  io.Parameters().PngBackground = TIMRGB{1, 2, 3};
  io.LoadPngFromStream(*s);
  EXPECT_EQ(io.GetBackground(), TColor(0x00010203));
}

// ---- The table over the registry's kinds --------------------------------------------------

namespace {

// What an operation left: finish events, the abort byte, the file name
// (the one given, empty, or the earlier one kept) and the file kind (the
// kind, 0, or the earlier one kept).
enum TName { nNamed, nEmpty, nKept };
enum TKind { kKind, kZero, kKept };
struct Outcome {
  int Finishes;
  int Abort;
  TName Name;
  TKind Kind;
};
constexpr Outcome kNothing{0, 0, nKept, kKept};
constexpr Outcome kNoWriter{0, 1, nKept, kKept};

struct KindRow {
  int32_t Kind;
  Outcome FileLoad;    // LoadFileAs
  Outcome StreamLoad;  // LoadStreamAs and LoadFromBuffer
  Outcome FileSave;    // SaveFileByExtension with the kind's first extension
  Outcome StreamSave;  // SaveStreamAs
};

constexpr Outcome Loaded(TName name) { return {1, 0, name, kKind}; }
constexpr Outcome LoadFailed(TName name) { return {1, 1, name, kKind}; }
constexpr Outcome kSavedToFile{1, 0, nNamed, kKind};
constexpr Outcome kSavedToStream{1, 0, nKept, kKept};

// Kinds 9, 10, 20 and 28 are given bytes that are no picture (nothing
// here writes them); the rest are given what their writer made, a cursor
// one made from an icon.
const KindRow kRows[] = {
    {ioTIFF, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioGIF, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioJPEG, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioPCX, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioBMP, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioICO, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioCUR, Loaded(nNamed), Loaded(nEmpty), kNoWriter, kNoWriter},
    {ioPNG, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    // Metafiles import from files only; the import keeps the kind of the
    // last picture when the bytes are no metafile.
    {ioWMF, {1, 1, nNamed, kKept}, kNothing, kNoWriter, kNoWriter},
    {ioEMF, {1, 1, nNamed, kKept}, kNothing, kNoWriter, kNoWriter},
    {ioTGA, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioPXM, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioJP2, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioJ2K, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioWBMP, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    // PostScript and PDF are written, never read: a file load fails with
    // the finish event, a stream load does nothing.
    {ioPS, {1, 1, nEmpty, kZero}, kNothing, kSavedToFile, kSavedToStream},
    {ioPDF, {1, 1, nEmpty, kZero}, kNothing, kSavedToFile, kSavedToStream},
    {ioDCX, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    {ioRAW, LoadFailed(nNamed), LoadFailed(nEmpty), kNoWriter, kNoWriter},
    {ioPSD, Loaded(nNamed), Loaded(nEmpty), kSavedToFile, kSavedToStream},
    // Layer files go to a view that holds layers; without one nothing is
    // read and no event fires, but the kind is noted. No writer either.
    {ioIMV, {0, 0, nKept, kKind}, {0, 0, nKept, kKind}, kNoWriter, kNoWriter},
    {ioLYR, {0, 0, nKept, kKind}, {0, 0, nKept, kKind}, kNoWriter, kNoWriter},
    {ioALL, {0, 0, nKept, kKind}, {0, 0, nKept, kKind}, kNoWriter, kNoWriter},
    {ioDICOM, LoadFailed(nNamed), LoadFailed(nEmpty), kNoWriter, kNoWriter},
    // No record: the loads by kind do nothing.
    {ioAVI, kNothing, kNothing, kNoWriter, kNoWriter},
    {ioRawPixels, kNothing, kNothing, kNoWriter, kNoWriter},
};

constexpr const char* kEarlierName = "earlier.bin";
constexpr int32_t kEarlierKind = 99;

void Prepare(TImagingIO& io) {
  io.WorkBitmap()->AssignFrom(*MakeRgb(8, 8, [](int32_t x, int32_t y) { return Rgb(x * 30, y * 20, 90); }));
  io.Parameters().FileName = kEarlierName;
  io.Parameters().FileKind = kEarlierKind;
  io.AbortFlag.store(0);
}

void ExpectOutcome(TImagingIO& io, const Seen& seen, const Outcome& want, int32_t kind, const std::string& name,
                   const std::string& what) {
  EXPECT_EQ(seen.finishes, want.Finishes) << what;
  EXPECT_EQ(io.AbortFlag.load(), want.Abort) << what;
  const std::string wantName = want.Name == nNamed ? name : want.Name == nEmpty ? "" : kEarlierName;
  EXPECT_EQ(io.Parameters().FileName, wantName) << what;
  const int32_t wantKind = want.Kind == kKind ? kind : want.Kind == kZero ? 0 : kEarlierKind;
  EXPECT_EQ(io.Parameters().FileKind, wantKind) << what;
  // The finish event sees the parameters as the operation leaves them.
  if (seen.finishes > 0) {
    EXPECT_EQ(seen.finishName, io.Parameters().FileName) << what;
    EXPECT_EQ(seen.finishKind, io.Parameters().FileKind) << what;
    EXPECT_EQ(seen.abort, io.AbortFlag.load()) << what;
  }
}

}  // namespace

TEST(IOEntryPointTable, EveryKindStatesWhatEachLoadAndSaveFiresAndSets) {
  wraptest::InstallCoders();
  TempFolder dir;
  for (const KindRow& row : kRows) {
    const std::string tag = "kind " + std::to_string(row.Kind);
    const Bytes fixture = FixtureOf(row.Kind);
    const std::string file = dir / ("in." + FirstExtension(row.Kind));
    WriteFileBytes(file, fixture);
    {
      TImagingIO io;
      Prepare(io);
      Seen seen;
      seen.Hook(io);
      io.LoadFileAs(file, row.Kind);
      ExpectOutcome(io, seen, row.FileLoad, row.Kind, file, tag + " LoadFileAs");
    }
    {
      TImagingIO io;
      Prepare(io);
      Seen seen;
      seen.Hook(io);
      auto s = StreamOf(fixture);
      io.LoadStreamAs(*s, row.Kind);
      ExpectOutcome(io, seen, row.StreamLoad, row.Kind, "", tag + " LoadStreamAs");
    }
    {
      TImagingIO io;
      Prepare(io);
      Seen seen;
      seen.Hook(io);
      io.LoadFromBuffer(fixture.data(), static_cast<int32_t>(fixture.size()), row.Kind);
      ExpectOutcome(io, seen, row.StreamLoad, row.Kind, "", tag + " LoadFromBuffer");
    }
    if (FindFormatRecordByKind(row.Kind) != nullptr) {
      TImagingIO io;
      Prepare(io);
      Seen seen;
      seen.Hook(io);
      const std::string out = dir / ("out." + FirstExtension(row.Kind));
      io.SaveFileByExtension(out);
      ExpectOutcome(io, seen, row.FileSave, row.Kind, out, tag + " SaveFileByExtension");
      EXPECT_EQ(std::filesystem::exists(out), row.FileSave.Finishes == 1 && row.FileSave.Abort == 0) << tag;
    }
    {
      TImagingIO io;
      Prepare(io);
      Seen seen;
      seen.Hook(io);
      TMemoryStream s;
      io.SaveStreamAs(s, row.Kind);
      ExpectOutcome(io, seen, row.StreamSave, row.Kind, "", tag + " SaveStreamAs");
      EXPECT_EQ(s.GetSize() > 0, row.StreamSave.Finishes == 1 && row.StreamSave.Abort == 0) << tag;
    }
  }
}

TEST(IOEntryPointTable, EveryRegisteredKindHasARow) {
  std::set<int32_t> rows;
  for (const KindRow& row : kRows) rows.insert(row.Kind);
  for (const auto& record : FormatRegistry()) EXPECT_TRUE(rows.count(record->Kind)) << "kind " << record->Kind;
}

}  // namespace events_test
