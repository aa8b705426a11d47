// Image routines of the processing unit that the codecs and the viewer call
// directly: the named 3 x 3 filter presets, the bounds of the opaque area,
// histogram matching, channel reordering, mirror flips and the turning of
// decoded images upright by their EXIF orientation; plus the unit's start-up
// (the filter presets).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "imaging/model/filters/imsharpen_plain.h"
#include "platform/classes.h"
#include "platform/gdi/canvas/graphics.h"

class TIMBitmap;

// The presets in the Kernel3x3 layout, in this order: "None", "Blur",
// "Edges", "Emboss", "High Pass 1", "High Pass 2", "High Pass 3",
// "Low Pass 1", "Low Pass 2"; the names at the same positions. Empty before
// start-up and after shutdown.
extern std::vector<Kernel3x3> FilterPresets;
extern TStringList FilterPresetNames;

// Position of the "Blur" preset (the soft shadow's 3 x 3 blur).
inline constexpr int32_t kFilterPresetBlur = 1;
// Preset `index` as FilterPresets holds it, or as start-up would build it
// while the list is empty; an index outside the table gives "None".
Kernel3x3 FilterPreset(int32_t index);

void BuildFilterPresets();
void FreeFilterPresets();
// Start-up of the processing unit: the 1-bit expansion table and the filter
// presets; shutdown frees them again.
void StartupProcessingUnit();
void ShutdownProcessingUnit();

// (0, 0, Width - 1, Height - 1) (all inclusive) shrunk to the columns and
// rows that hold an alpha value other than 0; unchanged without an alpha
// channel. A fully transparent image gives (Width, Height, -1, -1).
void OpaqueBounds(TIMBitmap& bitmap, TRect& rect);

// Gives one channel (0 blue, 1 green, 2 red) of an im24RGB or imRGB48 image
// the distribution of `histogram` (256 counts summing to `count`): the
// channel is equalised, then each value takes the reference level nearest
// to it (the first on a tie). imRGB48 works on the high bytes and writes
// value x 257. Other formats, empty images and a count below 1 are left.
void MatchChannelHistogram(TIMBitmap& bitmap, int32_t channel, const int32_t histogram[256], int32_t count);
// Matches every channel of `target` to the histograms of an im24RGB
// `reference`; nothing when either image is empty.
void MatchHistogram(TIMBitmap& reference, TIMBitmap& target);

// Rewrites every pixel of an im24RGB image: letters 1 to 3 of `order`
// (letter case ignored) name the source byte of pixel bytes 0, 1 and 2 ("B"
// byte 0, "G" byte 1, "R" byte 2), so "RGB" exchanges red and blue. Other
// formats and orders that are not three such letters change nothing.
// Progress after row r (from 0): Trunc(r / Height x 100).
void ReorderChannels(TIMBitmap& bitmap, const std::string& order, TObject* sender, const TIMProgressEvent& onProgress);

// Direction 0 mirrors left-right, 1 flips top-bottom; every pixel format,
// the alpha channel with the image.
void FlipBitmap(TIMBitmap& bitmap, uint8_t direction);

// Turns a decoded image upright by its EXIF orientation, exactly, in every
// pixel format, with its alpha channel: 2 mirror left-right, 3 half turn,
// 4 flip top-bottom, 5 transpose (the top-left corner stays), 6 quarter turn
// clockwise, 7 transverse (the top-left corner goes to the bottom-right),
// 8 quarter turn counter-clockwise; any other value changes nothing.
void ApplyExifOrientation(TIMBitmap& image, int32_t orientation);
