#include "imaging/dialogs/impresetimages.h"

#include "imaging/io/iofilekinds.h"

std::unique_ptr<std::vector<std::unique_ptr<TIMPresetImage>>> PresetImages;

namespace {

struct PresetRow {
  int32_t size;
  TRect inner;  // Left, Top, Right, Bottom
};

// In file order; the sizes are those of the committed file images, which
// callers may rely on.
constexpr PresetRow kRows[] = {
    {9376, {18, 29, 140, 119}},  // white card with a soft shadow, 162 x 159 RGBA
    {1055, {13, 1, 95, 98}},     // blue film strip, 112 x 100 RGB
    {1252, {30, 14, 147, 92}},   // notepad sheet with spiral rings, 163 x 108 palette
    {3329, {17, 17, 131, 131}},  // silver frame, 150 x 150 palette
};

}  // namespace

void StartupPresetImages() {
  PresetImages = std::make_unique<std::vector<std::unique_ptr<TIMPresetImage>>>();
  const uint8_t* at = kPresetImageBytes;
  for (const PresetRow& row : kRows) {
    auto image = std::make_unique<TIMPresetImage>();
    image->DataSize = row.size;
    image->Data = at;
    image->FileKind = ioPNG;
    image->InnerRect = row.inner;
    PresetImages->push_back(std::move(image));
    at += row.size;
  }
}

void ShutdownPresetImages() {
  if (!PresetImages) return;
  for (auto& image : *PresetImages) image.reset();
  PresetImages.reset();
}
