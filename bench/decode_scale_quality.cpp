// How much a gallery output changes when its JPEG source is decoded
// reduced: for each file and output box, the output made from the whole
// picture against the one made from each reduction libjpeg offers whose
// decoded picture still covers the output (Lanczos3 to the same size, no
// sharpening, JPEG at the given quality, both read back). Prints per row
// the output's size, the reduction, how many times the output's side the
// decoded picture measures (the smaller of the two sides' ratios), the
// largest sample difference and the PSNR in dB (inf: identical);
// bench/decode_scale.sh runs it on made photos and the example's.
//
//   decode_scale_quality QUALITY FILE...
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/profile.h"
#include "gallery/GalleryPictureMaker.h"
#include "imaging/model/imstartup.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/jpeg.h"

namespace {

std::unique_ptr<TBitmap> Decode(const std::vector<uint8_t>& bytes, int32_t scale) {
  TJPEGImage jpeg;
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  jpeg.LoadFromStream(s);
  jpeg.Scale = scale;
  auto b = std::make_unique<TBitmap>();
  jpeg.DecodeTo(*b);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: decode_scale_quality QUALITY FILE...\n");
    return 2;
  }
  StartupImagingModel();
  const int quality = std::atoi(argv[1]);
  const int32_t boxes[][2] = {{150, 150}, {400, 400}, {700, 550}, {900, 700}, {1280, 1024}};
  std::printf("%-28s %9s %11s %5s %6s %7s %8s\n", "file", "box", "output", "scale", "ratio", "maxdiff", "PSNR dB");
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto whole = Decode(bytes, 1);
    const int32_t w = whole->Width(), h = whole->Height();
    for (const auto& box : boxes) {
      int32_t ow = 0, oh = 0;
      FitIntoBox(w, h, box[0], box[1], ow, oh);
      if (ow >= w && oh >= h) continue;  // not scaled: the picture itself
      const TEncodedOutput reference = EncodeOutput(*whole, box[0], box[1], false, quality);
      const auto referenceBack = Decode(reference.Jpeg, 1);
      for (int32_t scale : {2, 4, 8}) {
        const int32_t dw = (w + scale - 1) / scale, dh = (h + scale - 1) / scale;
        if (dw < ow || dh < oh) break;
        const auto reduced = Decode(bytes, scale);
        const TEncodedOutput out = EncodeOutput(*reduced, box[0], box[1], false, quality, w, h);
        const auto back = Decode(out.Jpeg, 1);
        if (back->Width() != referenceBack->Width() || back->Height() != referenceBack->Height()) {
          std::printf("%s: sizes differ at scale %d\n", argv[i], scale);
          return 1;
        }
        int worst = 0;
        double squares = 0;
        for (int32_t y = 0; y < back->Height(); ++y) {
          const uint8_t* a = back->ScanLine(y);
          const uint8_t* b = referenceBack->ScanLine(y);
          for (int32_t x = 0; x < back->Width() * 3; ++x) {
            const int d = std::abs(a[x] - b[x]);
            worst = std::max(worst, d);
            squares += static_cast<double>(d) * d;
          }
        }
        const double mse = squares / (static_cast<double>(back->Width()) * back->Height() * 3);
        const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : INFINITY;
        const double ratio = std::min(static_cast<double>(dw) / ow, static_cast<double>(dh) / oh);
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::printf("%-28s %4dx%-4d %5dx%-5d %5d %6.2f %7d %8.2f\n", name.c_str(), box[0], box[1], ow, oh, scale,
                    ratio, worst, psnr);
      }
    }
  }
  return 0;
}
