// Animated GIF files read as they are shown: the frames up to the wanted
// one drawn in turn onto the logical screen, with their positions,
// transparency and disposal, so that the picture is the one on the screen
// after that frame.
#pragma once

#include <cstdint>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// Composing frame n reads frames 0..n again; at most this many frames are
// walked (the rest of the file is not shown).
inline constexpr int32_t kGifComposeFrameCap = 4096;

// Reads frame Params.GifImageIndex of the GIF at the stream position into
// Bitmap. A file of one frame gives that frame as it is (its own size,
// pixel format and transparency as the alpha channel); an animated one
// gives the logical screen after the frame: frames 0 up to the wanted one
// (all of them for a negative index or one past the last) drawn in turn on
// the screen's background, transparent where no frame has drawn, in the
// pixel format of the last frame read. The reader reports progress only
// when the wanted frame is 0 or below; otherwise the progress counts the
// frames. Afterwards the image indexes read back as the wanted frame, and
// GifAction, GifXPos and GifYPos describe the composed picture (2, 0, 0).
// A logical screen larger than all the file's image data could fill (or
// than the pixel budget) is refused before its canvas is made: the frames
// of a few bytes that declare a huge screen are no picture of that size.
// With ParamsOnly the wanted frame's description is read and nothing
// composed. Returns the frame count (0 when nothing could be read);
// failures set the abort byte (the bitmap then holds the last frame
// completed, or what it held); the note of the first damaged frame stands
// for the picture.
int32_t ReadGifComposed(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                        bool ParamsOnly);
