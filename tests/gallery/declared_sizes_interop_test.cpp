// JPEG files of a few hundred bytes, made by cjpeg in each of its codings,
// whose frame header declares 16000 x 16000: a build refuses each with one
// "Fehler" line that says so, before the picture's memory (768 MB, and as
// much again for the coefficients of a progressive one) is taken. The
// build runs under a memory cap far below that.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_making_fixture.h"
#include "tests/support/memory_cap.h"
#include "tests/support/tiny_jpegs.h"

namespace declared_sizes_interop_test {

class InteropDeclaredSizes : public PictureMaking {};

TEST_F(InteropDeclaredSizes, TinyJpegsDeclaringHugePicturesAreRefusedWithAFehlerLine) {
  const std::vector<TTinyJpeg> files = TinyJpegsDeclaring(16000, dir.Path());
  ASSERT_EQ(files.size(), TinyJpegCodings().size()) << "cjpeg (libjpeg-turbo-progs): scripts/install-deps.sh";
  std::vector<std::string> expected;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = "huge" + std::to_string(i) + ".jpg";
    WriteWholeFile(dir / name, std::string(files[i].Bytes.begin(), files[i].Bytes.end()));
    Add(name);
    expected.push_back("Fehler beim Lesen von|" + (dir / name) + ": Die JPEG-Datei hält mit " +
                       std::to_string(files[i].Bytes.size()) +
                       " Bytes zu wenig Bilddaten für ein Bild mit 16000 x 16000 Pixeln|" + std::to_string(i));
  }
  {
    test_support::ScopedMemoryCap cap(uint64_t{256} << 20);
    Build(bmFull);
  }
  EXPECT_EQ(lines, expected);
}

}  // namespace declared_sizes_interop_test
