// Every format of the table with a reader and a writer: images of each
// pixel format the writer keeps are saved, detected and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/iodetect.h"
#include "imaging/io/wrappers/ioformats.h"
#include "tests/imaging/io/wrappers/wrappers_support.h"
#include "tests/support/temp_folder.h"

namespace roundtrip_test {

namespace {

// The rows that read and write: the round trip walks them all, so a new
// format with both is in it without an edit here.
std::vector<const TIOFormatRow*> RoundTripRows() {
  std::vector<const TIOFormatRow*> rows;
  for (const TIOFormatRow& row : FormatTable())
    if (row.Reader != nullptr && row.Writer != nullptr) rows.push_back(&row);
  return rows;
}

// The extensions a file of the row is saved under and loaded from again.
std::vector<std::string> FileExtensions(const TIOFormatRow& row) {
  std::vector<std::string> list;
  for (const TIOExtension& e : row.Extensions)
    if ((e.Uses & euLoadSave) == euLoadSave) list.push_back(e.Ext);
  return list;
}

void PrepareWriter(TImagingIO& io, int32_t kind) {
  if (kind != ioICO) return;
  io.Parameters().IcoSizes = {TIOIcoSize{32, 32}};
  io.Parameters().IcoBitCounts = {24};
}

// 32 x 32 (unless asked otherwise) in four blocks, 16 x 16 at that size:
// black and white for one bit, four colours otherwise (few enough for every
// palette writer).
std::unique_ptr<TIMBitmap> TestImage(TIMPixelFormatKind format, int32_t width = 32, int32_t height = 32) {
  const bool mono = format == im1g;
  auto b = MakeRgb(width, height, [=](int32_t x, int32_t y) {
    const int block = (x * 2 / width) + 2 * (y * 2 / height);
    if (mono) return block == 1 || block == 2 ? Rgb(255, 255, 255) : Rgb(0, 0, 0);
    static const TIMRGB colours[] = {Rgb(200, 30, 30), Rgb(30, 200, 30), Rgb(30, 30, 200), Rgb(240, 240, 240)};
    return colours[block];
  });
  if (format != im24RGB) b->SetPixelFormat(format);
  return b;
}

}  // namespace

TEST(IOWrappersRoundTrip, EveryFormatWithReaderAndWriterReadsBackWhatItWrote) {
  wraptest::InstallCoders();
  ASSERT_GE(RoundTripRows().size(), 14u);
  for (const TIOFormatRow* row : RoundTripRows()) {
    const int32_t kind = row->Kind;
    ASSERT_NE(FindFormatRecordByKind(kind), nullptr) << kind;
    // Which pixel formats the writer keeps is part of the row.
    EXPECT_FALSE(row->Keeps.empty()) << row->Name;
    for (TIMPixelFormatKind format : row->Keeps) {
      SCOPED_TRACE(std::string(row->Name) + " format " + std::to_string(format));
      auto source = TestImage(format);
      TImagingIO writer;
      writer.WorkBitmap()->AssignFrom(*source);
      PrepareWriter(writer, kind);
      TMemoryStream data;
      writer.SaveStreamAs(data, kind);
      ASSERT_EQ(writer.AbortFlag.load(), 0);
      ASSERT_GT(data.GetSize(), 0);
      // A kind without a trusted content test is read by kind, the others
      // by content.
      data.SetPosition(0);
      if (!row->ReadOnlyByKind) {
        EXPECT_EQ(DetectStreamFormat(data), kind);
      }
      TImagingIO reader;
      data.SetPosition(0);
      if (row->ReadOnlyByKind)
        reader.LoadStreamAs(data, kind);
      else
        reader.LoadStreamDetected(data);
      ASSERT_EQ(reader.AbortFlag.load(), 0);
      EXPECT_EQ(reader.Parameters().FileKind, kind);
      wraptest::ExpectSamePicture(*source, *reader.WorkBitmap(), row->Lossy);
    }
  }
}

TEST(IOWrappersRoundTrip, FilesSavedByExtensionLoadByExtensionAndByContent) {
  wraptest::InstallCoders();
  TempFolder dir;
  for (const TIOFormatRow* row : RoundTripRows()) {
    // 24-bit files, found by their content, under every extension that
    // both saves and loads them.
    if (row->ReadOnlyByKind || std::find(row->Keeps.begin(), row->Keeps.end(), im24RGB) == row->Keeps.end()) continue;
    EXPECT_FALSE(FileExtensions(*row).empty()) << row->Name;
    for (const std::string& ext : FileExtensions(*row)) {
      const std::string name = "a." + ext;
      SCOPED_TRACE(name);
      auto source = TestImage(im24RGB);
      TImagingIO io;
      io.WorkBitmap()->AssignFrom(*source);
      PrepareWriter(io, row->Kind);
      io.SaveFileByExtension(dir / name);
      ASSERT_EQ(io.AbortFlag.load(), 0);
      EXPECT_EQ(io.Parameters().FileName, dir / name);
      EXPECT_EQ(io.Parameters().FileKind, row->Kind);
      TImagingIO byExt;
      byExt.LoadFileByExtension(dir / name);
      EXPECT_EQ(byExt.AbortFlag.load(), 0);
      wraptest::ExpectSamePicture(*source, *byExt.WorkBitmap(), row->Lossy);
      EXPECT_EQ(byExt.Parameters().FileName, dir / name);
      // Content detection without an extension hint.
      std::filesystem::copy_file(dir / name, dir / "noext", std::filesystem::copy_options::overwrite_existing);
      TImagingIO byContent;
      byContent.LoadFileDetected(dir / "noext");
      EXPECT_EQ(byContent.AbortFlag.load(), 0);
      EXPECT_EQ(byContent.Parameters().FileKind, byExt.Parameters().FileKind);
      wraptest::ExpectSamePicture(*source, *byContent.WorkBitmap(), row->Lossy);
    }
  }
}

// A size entry states the size its reader reads, and no fewer bits a pixel
// than the reader takes, from the header of every file its writer makes;
// and it knows no other row's files, so the order in which the table is
// asked does not matter.
TEST(IOWrappersRoundTrip, SizeEntriesStateWhatTheirReaderReads) {
  wraptest::InstallCoders();
  std::vector<std::pair<const TIOFormatRow*, std::unique_ptr<TMemoryStream>>> files;
  size_t sized = 0;
  for (const TIOFormatRow* row : RoundTripRows()) {
    sized += row->PictureSize != nullptr;
    for (TIMPixelFormatKind format : row->Keeps) {
      SCOPED_TRACE(std::string(row->Name) + " format " + std::to_string(format));
      // Not square, so that a side taken for the other shows.
      auto source = TestImage(format, 37, 23);
      TImagingIO writer;
      writer.WorkBitmap()->AssignFrom(*source);
      PrepareWriter(writer, row->Kind);
      auto data = std::make_unique<TMemoryStream>();
      writer.SaveStreamAs(*data, row->Kind);
      ASSERT_EQ(writer.AbortFlag.load(), 0);
      data->SetPosition(0);
      TImagingIO reader;
      reader.LoadStreamAs(*data, row->Kind);
      ASSERT_EQ(reader.AbortFlag.load(), 0);
      if (row->PictureSize != nullptr) {
        data->SetPosition(0);
        TIOPictureSize size;
        ASSERT_TRUE(ReadPictureSize(*data, size));
        EXPECT_EQ(data->GetPosition(), 0);
        EXPECT_EQ(size.Width, reader.WorkBitmap()->Width());
        EXPECT_EQ(size.Height, reader.WorkBitmap()->Height());
        EXPECT_GE(size.BitsPerPixel, reader.Parameters().BitsPerSample * reader.Parameters().SamplesPerPixel);
      }
      files.emplace_back(row, std::move(data));
    }
  }
  EXPECT_GE(sized, 6u);
  for (const TIOFormatRow& row : FormatTable()) {
    if (row.PictureSize == nullptr) continue;
    for (const auto& [writtenBy, data] : files) {
      data->SetPosition(0);
      TIOPictureSize size;
      EXPECT_EQ(row.PictureSize(*data, size), writtenBy == &row) << row.Name << " on " << writtenBy->Name;
    }
  }
}

}  // namespace roundtrip_test
