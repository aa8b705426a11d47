#include "gallery/PictureWork.h"

#include "gallery/ImageInfo.h"

TPictureWork::TPictureWork() = default;
TPictureWork::~TPictureWork() = default;
TPictureWork::TPictureWork(TPictureWork&&) noexcept = default;
TPictureWork& TPictureWork::operator=(TPictureWork&&) noexcept = default;
