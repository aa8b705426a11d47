// Animated GIF files read as they are shown: the frames up to the wanted
// one drawn in turn onto the logical screen, with their positions,
// transparency and disposal, so that the picture is the one on the screen
// after that frame.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

// At most this many frames are composed (the rest of the file is not
// shown).
inline constexpr int32_t kGifComposeFrameCap = 4096;

// The largest screen a cache keeps (a sixteenth of the pixel budget, 4,096
// x 4,096): beyond it each frame is composed afresh, so that a huge screen
// is never held twice.
inline constexpr int64_t kGifKeptScreenPixels = int64_t{1} << 24;

// What reading a frame of an animated GIF keeps for the next read of the
// same file: where the file's frames lie, and the screen after the frame
// read (with what that frame's disposal will restore). A reader that steps
// through an animation keeps one and hands it to every read, so that the
// next frame costs that frame alone and any frame no second walk over the
// file. It knows the file by the open file it was read from (device,
// inode, size, modification time and the position of the data); a read of
// another file, or from a stream that is no open file, starts afresh. The
// screen is kept only while a later frame can be asked for, and only up to
// kGifKeptScreenPixels.
class TGifComposeCache {
 public:
  TGifComposeCache();
  ~TGifComposeCache();
  TGifComposeCache(const TGifComposeCache&) = delete;
  TGifComposeCache& operator=(const TGifComposeCache&) = delete;

  // Forgets the file and frees the screen kept.
  void Clear();
  // Frames decoded by the reads given this cache (so that tests can count
  // the work a step costs).
  int64_t FramesDecoded = 0;

  struct TState;
  std::unique_ptr<TState> State;  // null: no file known
};

// Reads frame Params.GifImageIndex of the GIF at the stream position into
// Bitmap. A file of one frame gives that frame as it is (its own size,
// pixel format and transparency as the alpha channel); an animated one
// gives the logical screen after the frame: frames 0 up to the wanted one
// (all of them for a negative index or one past the last) drawn in turn on
// the screen's background, transparent where no frame has drawn, in the
// pixel format of the last frame read. A frame whose disposal is 2 leaves
// its area as background, one whose disposal is 3 leaves its area as it
// was before the frame was drawn. The reader reports progress only
// when the wanted frame is 0 or below; otherwise the progress counts the
// frames. Afterwards the image indexes read back as the wanted frame, and
// GifAction, GifXPos and GifYPos describe the composed picture (2, 0, 0).
// The file is walked once and each frame up to the wanted one decoded once;
// with Cache, a frame after the one the cache holds starts from that one.
// A logical screen beyond the pixel budget is refused before its canvas is
// made; the frames' decoded bytes together are held to what the file's
// data can give (each frame's to what the data after it can give), so
// that a few bytes cannot claim many large frames. The composition holds
// one screen at a time (two while Cache keeps one).
// With ParamsOnly the wanted frame's description is read and nothing
// composed. Returns the frame count (0 when nothing could be read);
// failures set the abort byte (the bitmap then holds the last frame
// completed, or what it held); the note of the first damaged frame stands
// for the picture.
int32_t ReadGifComposed(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                        bool ParamsOnly, TGifComposeCache* Cache = nullptr);
