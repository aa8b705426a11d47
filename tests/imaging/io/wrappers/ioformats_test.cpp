// The format table is the one place a format is described; these walk it,
// so a row that leaves out what its record or its extensions promise (a
// reader, a writer, a content test) fails here, and so do two rows that
// claim the same extension or detector step.
#include "imaging/io/wrappers/ioformats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "imaging/io/iofilekinds.h"
#include "imaging/io/ioregistry.h"
#include "imaging/io/wrappers/iodetect.h"

namespace ioformats_test {

namespace {

bool HasUse(const TIOFormatRow& row, uint8_t use) {
  return std::any_of(row.Extensions.begin(), row.Extensions.end(),
                     [use](const TIOExtension& e) { return (e.Uses & use) != 0; });
}

std::string Label(const TIOFormatRow& row) {
  return row.Name != nullptr ? row.Name : "kind " + std::to_string(row.Kind);
}

// The formats that are read or written one way only, on purpose. A new row
// with a reader and no writer (or the reverse) must be added here by hand.
const std::set<int32_t> kReadOnly = {ioCUR, ioDICOM, ioRAW, ioPCD, ioPSP};
const std::set<int32_t> kWriteOnly = {ioPS, ioPDF};

TEST(FormatTable, EveryRowHasWhatItsRecordAndExtensionsPromise) {
  std::set<int32_t> kinds;
  for (const TIOFormatRow& row : FormatTable()) {
    SCOPED_TRACE(Label(row));
    if (row.Kind != ioUnknown) {
      EXPECT_TRUE(kinds.insert(row.Kind).second) << "kind twice";
    }
    // A codec row's load and save steps name its kind.
    EXPECT_EQ(row.Route == TIOLoadRoute::Codec, row.Reader != nullptr);
    if (row.Reader != nullptr) {
      EXPECT_EQ(row.Load.FileKind, row.Kind);
    }
    // The component's load of a row with a loader is the row's read too:
    // the gallery and the probes read it through Reader.
    if (row.Loader != nullptr) {
      EXPECT_NE(row.Reader, nullptr) << "a loader without a reader";
    }
    if (row.Writer != nullptr) {
      EXPECT_EQ(row.Save.FileKind, row.Kind);
    }
    // Read, it is found by content (or read only when named); written, a
    // save by extension reaches it; both ways, the round trip knows which
    // pixel formats come back.
    if (row.Reader != nullptr) {
      EXPECT_TRUE(!row.Sniffs.empty() || row.ReadOnlyByKind) << "no content test";
    }
    if (row.Writer != nullptr) {
      EXPECT_TRUE(HasUse(row, euSave)) << "no save extension";
    }
    if (HasUse(row, euSave)) {
      EXPECT_NE(row.Writer, nullptr) << "a save extension without a writer";
    }
    const bool oneWay = kReadOnly.count(row.Kind) != 0 || kWriteOnly.count(row.Kind) != 0;
    if (row.Route == TIOLoadRoute::Codec || row.Writer != nullptr) {
      EXPECT_EQ(row.Reader != nullptr && row.Writer != nullptr, !oneWay) << "reader or writer missing";
      EXPECT_EQ(!row.Keeps.empty(), !oneWay);
    }
    if (kReadOnly.count(row.Kind) != 0) {
      EXPECT_TRUE(row.Reader != nullptr && row.Writer == nullptr);
    }
    if (kWriteOnly.count(row.Kind) != 0) {
      EXPECT_TRUE(row.Reader == nullptr && row.Writer != nullptr);
    }
    // A registry record has extensions to be found by; a row without a
    // record is not loaded or saved by extension, and read only where a
    // kind names it.
    if (row.Name != nullptr) {
      EXPECT_NE(row.Kind, ioUnknown);
      EXPECT_TRUE(HasUse(row, euLoad)) << "a record without extensions";
    } else {
      EXPECT_FALSE(HasUse(row, euLoad | euSave));
      EXPECT_EQ(row.Route, row.ReadOnlyByKind ? TIOLoadRoute::Codec : TIOLoadRoute::None);
      EXPECT_EQ(row.Writer, nullptr);
    }
    // Every row is a format of the library; the formats only the gallery
    // reads are in the gallery's own list.
    EXPECT_NE(row.Kind, ioUnknown);
    for (const TIOExtension& e : row.Extensions) {
      const std::string ext = e.Ext;
      EXPECT_FALSE(ext.empty());
      EXPECT_TRUE(std::none_of(ext.begin(), ext.end(), [](char c) { return c == '.' || (c >= 'A' && c <= 'Z'); }))
          << ext;
      EXPECT_NE(e.Uses, 0) << ext << " is used for nothing";
    }
  }
}

TEST(FormatTable, ExtensionsAndDetectorStepsBelongToOneRowEach) {
  // Look-ups take the first row that claims an extension; a second claim
  // would be dead, so none may exist.
  for (const uint8_t use : {euLoad, euSave}) {
    std::map<std::string, std::string> owner;
    for (const TIOFormatRow& row : FormatTable())
      for (const TIOExtension& e : row.Extensions)
        if ((e.Uses & use) != 0) {
          EXPECT_TRUE(owner.emplace(e.Ext, Label(row)).second) << e.Ext << " twice, use " << int(use);
        }
  }
  // Two tests on one step would be ordered by the table, not by the step.
  std::set<int32_t> steps;
  for (const TIOFormatRow& row : FormatTable())
    for (const TIOSniff& sniff : row.Sniffs) {
      EXPECT_NE(sniff.Test, nullptr) << Label(row);
      EXPECT_TRUE(steps.insert(sniff.Step).second) << "step " << sniff.Step << " twice";
    }
}

TEST(FormatTable, RegistryAndSaveMapAreTheTablesRows) {
  std::vector<const TIOFormatRow*> recorded;
  for (const TIOFormatRow& row : FormatTable())
    if (row.Name != nullptr) recorded.push_back(&row);
  const auto& registry = FormatRegistry();
  ASSERT_EQ(registry.size(), recorded.size());
  for (size_t i = 0; i < recorded.size(); ++i) {
    const TIOFormatRow& row = *recorded[i];
    const FormatRecord& record = *registry[i];
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(record.Kind, row.Kind);
    EXPECT_EQ(record.Description, row.Name);
    EXPECT_EQ(record.DialogPages, row.DialogPages);
    EXPECT_EQ(record.ReadProc != nullptr, row.Route != TIOLoadRoute::None);
    if (row.Writer != nullptr) {
      EXPECT_NE(record.WriteProc, nullptr);
    }
    // Every load extension finds this record (or its kind's first one).
    for (const TIOExtension& e : row.Extensions) {
      if ((e.Uses & euLoad) != 0) {
        EXPECT_EQ(FileKindOfExtension(e.Ext), row.Kind) << e.Ext;
      }
      if ((e.Uses & euSave) != 0) {
        EXPECT_EQ(SaveKindOfExtension(std::string(".") + e.Ext), row.Kind) << e.Ext;
      }
    }
  }
  // The lists that used to disagree: TIFF and Targa load XIF and PIX (a save
  // to them is the registry's, which has no writer for them), and Targa
  // saves WIN without claiming it for loads.
  EXPECT_EQ(FileKindOfExtension("xif"), ioTIFF);
  EXPECT_EQ(SaveKindOfExtension(".xif"), 0);
  EXPECT_EQ(FileKindOfExtension("pix"), ioTGA);
  EXPECT_EQ(SaveKindOfExtension(".pix"), 0);
  EXPECT_EQ(SaveKindOfExtension(".win"), ioTGA);
  EXPECT_EQ(FileKindOfExtension("win"), 0);
  EXPECT_EQ(SaveKindOfExtension(".TIF"), 0);  // the caller lower-cases
  EXPECT_EQ(SaveKindOfExtension("tif"), 0);   // and passes the dot
  EXPECT_EQ(SaveKindOfExtension(""), 0);
  EXPECT_EQ(SaveKindOfExtension(".cur"), 0);
}

// The detector's sequence is the rows' steps in order: the stream-header
// comparisons first, camera raw after everything else; a stream that
// starts with a row's stream header is that row's kind.
TEST(FormatTable, DetectorFollowsTheStepsOfTheRows) {
  std::vector<std::pair<int32_t, int32_t>> order;  // step, kind
  for (const TIOFormatRow& row : FormatTable())
    for (const TIOSniff& sniff : row.Sniffs) order.emplace_back(sniff.Step, row.Kind);
  std::sort(order.begin(), order.end());
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front().second, ioJPEG);  // the "JFIF" stream header
  EXPECT_EQ(order.back().second, ioRAW);
  EXPECT_GE(order.back().first, kDetectAfterRecords);
  for (const TIOFormatRow& row : FormatTable()) {
    if (row.HeaderMagic == nullptr) continue;
    SCOPED_TRACE(row.HeaderMagic);
    TMemoryStream stream;
    char header[16] = {};
    std::copy_n(row.HeaderMagic, std::char_traits<char>::length(row.HeaderMagic), header);
    header[8] = 4;  // the data length: the four bytes that follow
    stream.WriteBuffer(header, sizeof header);
    stream.SetPosition(0);
    EXPECT_EQ(DetectStreamFormat(stream), row.Kind);
    EXPECT_EQ(stream.GetPosition(), 0);
  }
}

}  // namespace

}  // namespace ioformats_test
