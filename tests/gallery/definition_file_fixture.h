// A fixture for the tests of the definition file: a fresh settings file, a
// temporary folder, and loading a file's text with its warnings kept.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gallery/GalleryFile.h"
#include "gallery_test_support.h"

class DefinitionFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetTestSettings(); }
  // Writes `text` as g.gdf, loads it into `g` (which must succeed) and
  // returns its path.
  std::string Load(TGallery& g, const std::string& text) {
    const std::string path = dir / "g.gdf";
    WriteWholeFile(path, text);
    warnings.clear();
    EXPECT_TRUE(LoadGallery(g, path, [this](const std::string& w) { warnings.push_back(w); }));
    return path;
  }
  TempDir dir;
  std::vector<std::string> warnings;
};
