#include "gallery/PictureMaking.h"

namespace {

// Stands in until the decoders, the resampler and the JPEG encoder are wired
// up: every picture counts as not loadable, so full and "/M" builds make no
// thumbnail or display image (and report none) while pages are still written.
class TNoPictureMaker final : public TPictureMaker {
 public:
  std::unique_ptr<TSourcePicture> LoadPicture(TImageNode&) override { return nullptr; }
  void MakeThumbnail(TMaker&, TImageNode&, int32_t, TSourcePicture&) override {}
  void MakeImage(TMaker&, TImageNode&, int32_t, TSourcePicture&) override {}
};

}  // namespace

std::unique_ptr<TPictureMaker> CreatePictureMaker() { return std::make_unique<TNoPictureMaker>(); }
