#include "gallery/PictureMaking.h"

#include "gallery/PictureMaker.h"

std::unique_ptr<TPictureMaker> CreatePictureMaker() { return std::make_unique<TGalleryPictureMaker>(); }
