#include "gallery/PictureMaking.h"

#include "gallery/MemoryBudget.h"
#include "gallery/PictureMaker.h"

TSourcePicture::TSourcePicture() = default;

TSourcePicture::~TSourcePicture() = default;

int64_t TSourcePicture::HeldBytes() const {
  return static_cast<int64_t>(Thumbnail.Jpeg.size() + Image.Jpeg.size() + JpegFile.size());
}

std::unique_ptr<TPictureMaker> CreatePictureMaker() { return std::make_unique<TGalleryPictureMaker>(); }
