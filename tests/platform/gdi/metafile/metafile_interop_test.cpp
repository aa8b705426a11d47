// The WMF player against libwmf's renderer (wmf2gd): the same hand-made
// file drawn by both must show the same shapes. libwmf smooths edges and
// rounds differently from the system's rules, so pixels are classified by
// nearest colour and compared away from edges.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi/metafile/metafile.h"
#include "tests/platform/gdi/metafile/metafile_builders.h"

namespace metafile_interop_test {

namespace {
struct Ppm {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPpm(const std::string& path, Ppm& out) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int maxv = 0;
  if (!(f >> magic >> out.w >> out.h >> maxv) || magic != "P6" || maxv != 255) return false;
  f.get();
  out.rgb.resize(static_cast<size_t>(out.w) * out.h * 3);
  return static_cast<bool>(f.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size())));
}

// 0 white, 1 red, 2 blue, 3 other
int Classify(int r, int g, int b) {
  if (r > 200 && g > 200 && b > 200) return 0;
  if (r > 160 && g < 90 && b < 90) return 1;
  if (b > 160 && r < 90 && g < 90) return 2;
  return 3;
}
}  // namespace

TEST(InteropWmf, ShapesAgreeWithLibwmf) {
  char tmpl[] = "/tmp/qrcl_wmfXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  WmfBuilder w(60, 40);
  w.Rec(0x0103, {8});                  // anisotropic mapping
  w.Rec(0x020B, {0, 0});               // window origin y, x
  w.Rec(0x020C, {40, 60});             // window extent y, x
  w.Rec(0x02FC, {0, 0xFF, 0, 0});      // red brush
  w.Rec(0x02FC, {0, 0, 0xFF, 0});      // blue brush
  w.Rec(0x02FA, {5, 0, 0, 0, 0});      // null pen
  w.Rec(0x02FC, {0, 0xFFFF, 0xFF, 0});  // white brush: the page is drawn so that
  w.Rec(0x012D, {2});                  // libwmf, which crops to what is drawn,
  w.Rec(0x012D, {3});                  // maps the same frame
  w.Rec(0x041B, {40, 60, 0, 0});
  w.Rec(0x012D, {0});
  w.Rec(0x041B, {25, 30, 5, 10});      // rectangle (10,5)-(30,25)
  w.Rec(0x012D, {1});
  // (wmf2gd here draws no filled ellipses, so the second shape is a polygon)
  w.Rec(0x0324, {4, 34, 8, 56, 8, 56, 36, 40, 30});
  const std::vector<uint8_t> bytes = w.Build();
  {
    std::ofstream f(dir + "/in.wmf", std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string cmd = "wmf2gd -t png --maxwidth=60 --maxheight=40 --maxsize -o " + dir + "/out.png " + dir +
                          "/in.wmf >/dev/null 2>&1 && pngtopnm " + dir + "/out.png > " + dir + "/out.ppm";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "wmf2gd and pngtopnm (libwmf-bin, netpbm) are needed";
  Ppm ref;
  ASSERT_TRUE(ReadPpm(dir + "/out.ppm", ref));
  if (!getenv("QRCL_KEEP")) std::filesystem::remove_all(dir);
  ASSERT_EQ(ref.w, 60);
  ASSERT_EQ(ref.h, 40);

  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  TMetafile m;
  m.LoadFromStream(s);
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(60, 40);
  b.Canvas().Brush.Color = clWhite;
  b.Canvas().FillRect(Rect(0, 0, 60, 40));
  b.Canvas().Draw(0, 0, m);

  int agree = 0, total = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 60; ++x) {
      const uint8_t* p = &ref.rgb[(static_cast<size_t>(y) * 60 + x) * 3];
      const TColor c = b.GetPixelColor(x, y);
      const int theirs = Classify(p[0], p[1], p[2]);
      const int ours = Classify(GetRValue(c), GetGValue(c), GetBValue(c));
      ASSERT_NE(ours, 3) << x << "," << y;  // no blended pixels of our own
      ++total;
      if (theirs == ours) ++agree;
    }
  // Edges may differ by a pixel; the shapes themselves must match.
  EXPECT_GE(agree * 100, total * 97) << agree << " of " << total;
}

}  // namespace metafile_interop_test
