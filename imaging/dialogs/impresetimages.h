// The preset frame pictures: four ready-made PNG frames kept in the program's
// constant data, each with the rectangle its frame surrounds. The list is
// built at library start-up (no decoding happens then) and freed at shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/canvas/graphics.h"

class TIMPresetImage {
 public:
  // Byte count of the file image.
  int32_t DataSize = 0;
  // The file image, a complete PNG file in constant data; not owned.
  const uint8_t* Data = nullptr;
  // Its file kind (PNG for all four).
  int32_t FileKind = 0;
  // The area inside the frame, in pixels of the picture.
  TRect InnerRect{};
};

// The four file images, one after another.
extern const uint8_t kPresetImageBytes[9376 + 1055 + 1252 + 3329];

// The list between StartupPresetImages and ShutdownPresetImages; nullptr
// outside that time. Nothing adds or removes entries in between.
extern std::unique_ptr<std::vector<std::unique_ptr<TIMPresetImage>>> PresetImages;

// Builds the list of four in their fixed order (a card, a film strip, a
// notepad sheet, a silver frame).
void StartupPresetImages();
// Frees the entries in index order, then the list.
void ShutdownPresetImages();
