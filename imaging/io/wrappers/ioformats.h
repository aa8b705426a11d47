// The format table: one row per image file format the library knows, with
// its kind, name, extensions (and what each is used for), content tests,
// reader, writer and the steps the I/O component runs around them. The
// format registry, the per-format hooks, the content detector's order, the
// save-by-extension map are read from it, and the gallery decodes its
// library formats through the rows' readers, so adding a format is adding a
// row; the I/O component loads every kind through its row too. The hooks
// know only the stream, the bitmap, the parameters and the progress record
// (a loader also whether a stream header came first, and it tells the
// image count back): what a load or save needs of the component itself (an
// attached view's layers, setting its background colour) is done by the
// component's own load and save frames around them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/io/common/iolimits.h"
#include "imaging/io/iofilekinds.h"
#include "imaging/model/core/imdefs.h"
#include "imaging/model/core/improgress.h"

class TStream;
class TIMBitmap;
class TIMMask;
class TIOParamsVals;

// What a load frame does besides calling the reader.
struct TIOLoadSteps {
  int32_t FileKind = 0;
  bool ResetDpi = true;    // unset resolutions get the library default
  bool EqualizeDpi = true;  // when AutoAdjustDPI is on
  bool TellView = true;    // the attached view gets the resolution
  // The two steps above also run when the reader failed (the built-in
  // readers); a format record's reader skips them then.
  bool DpiAfterFailure = true;
  // A probe: the reader fills the parameters only (on a scratch bitmap,
  // without progress); FileKind is set first and cleared when the read
  // fails, and no failure reaches the caller.
  bool ParamsOnly = false;
  // The reader fills the working bitmap in the size and pixel format it
  // already has (headerless raw pixels, whose layout they decide): a
  // failure keeps them, where any other failed load empties the bitmap.
  bool BitmapGiven = false;
};
// What a save frame does besides calling the writer.
struct TIOSaveSteps {
  int32_t FileKind = 0;
  bool ConvertTo24 = false;  // im24RGB unless im24RGB or im1g already
  bool AlphaAsMask = false;  // the alpha channel goes to the writer as a mask
};

// A reader hook: ParamsOnly reads the description without pixels.
using TIOHookReader = void (*)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
                               ProgressRecord& Progress, std::unique_ptr<TIMMask>& Mask, bool ParamsOnly);
class TGifComposeCache;
// What a load of the I/O component tells a row's reader beyond the plain
// read, and what the reader tells it back.
struct TIOLoadCall {
  // The data follow the row's stream header.
  bool BehindStreamHeader = false;
  // What the component keeps of the animation it reads for its next frame
  // (GIF); null: nothing is kept.
  TGifComposeCache* GifFrames = nullptr;
  // Out: the images the file holds (pages, frames) as the reader counted
  // them; stays 0 when it did not get that far.
  int32_t ImageCount = 0;
};
// A reader hook as the component's loads call it (the picture, never the
// description alone).
using TIOHookLoader = void (*)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                               std::unique_ptr<TIMMask>& Mask, TIOLoadCall& Call);
// A writer hook.
using TIOHookWriter = void (*)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
                               ProgressRecord& Progress, TIMMask* Mask);
// A content test: true when the data at the stream position hold the
// format; the position is restored.
using TIOContentTest = bool (*)(TStream& Stream);
// A size entry: the size of the picture at the stream position from its
// header alone, each read checked against the data and nothing allocated
// for pixels; false when the data hold no such header. The position is
// restored.
using TIOPictureSizeEntry = bool (*)(TStream& Stream, TIOPictureSize& Size);

// What an extension of a row is used for (a bit set).
enum : uint8_t {
  euLoad = 1,      // in the registry record: loads by extension find the row
  euSave = 2,      // a save by extension writes the row's format
};
inline constexpr uint8_t euLoadSave = euLoad | euSave;

struct TIOExtension {
  const char* Ext;  // lower case, without the dot
  uint8_t Uses = 0;
};

// A content test and its step in the detector's sequence: steps run in
// rising order, first hit wins; steps from kDetectAfterRecords on run after
// the content tests of the records added at run time.
struct TIOSniff {
  int32_t Step;
  TIOContentTest Test;
};
inline constexpr int32_t kDetectAfterRecords = 100;

// Where a load of the kind goes when the component dispatches it.
enum class TIOLoadRoute : uint8_t {
  None,      // nothing reads it
  Codec,     // the row's Reader, in the load frames
  Metafile,  // drawn by the metafile import at its own size
  View,      // an attached view that holds such content reads it (and writes it)
};

struct TIOFormatRow {
  int32_t Kind = 0;
  // The registry record's description; nullptr: the kind has no record.
  const char* Name = nullptr;
  uint16_t DialogPages = 0;
  // In registry order (the order GetFormatExtension counts), then the
  // extensions with other uses.
  std::vector<TIOExtension> Extensions;
  std::vector<TIOSniff> Sniffs;
  TIOLoadRoute Route = TIOLoadRoute::None;
  TIOHookReader Reader = nullptr;  // nullptr: the kind has no built-in loader
  // The same reader as the component's loads call it, for a format whose
  // data read differently behind a stream header or whose files hold
  // several images (the loads return their count); nullptr: the loads call
  // Reader.
  TIOHookLoader Loader = nullptr;
  TIOLoadSteps Load;
  TIOHookWriter Writer = nullptr;  // nullptr: no built-in writer
  TIOSaveSteps Save;
  // nullptr: the format has no size entry.
  TIOPictureSizeEntry PictureSize = nullptr;
  // Magic of the 12-byte stream header that may precede the data in a
  // stream ("JFIF", "PCX2", "TIFF"), or nullptr.
  const char* HeaderMagic = nullptr;
  // The load looks for the header whatever StreamHeaders says.
  bool AlwaysSniffHeader = false;
  // The save empties the stream first (the writer rewrites all of it).
  bool EmptyStreamFirst = false;
  // The stream header is written only when the write succeeded.
  bool HeaderOnlyAfterSuccess = false;
  // Behind a stream header the reader is given the data the header's length
  // announces and no more (a PCX picture keeps its palette in its last
  // bytes, and whatever follows in the stream is none of its data).
  bool HeaderLengthIsDataLength = false;
  // After a load the component's background colour is the file's, as the
  // reader left it in the parameters; nullptr: a load leaves it.
  TIMRGB (*LoadBackground)(const TIOParamsVals& Params) = nullptr;
  // A file save keeps 48-bit colour, which a stream save converts.
  bool FileKeepsRGB48 = false;
  // No content test is trusted for it: only an explicit kind reads it.
  bool ReadOnlyByKind = false;
  // The pixel formats the writer stores as they are (a read gives them
  // back), and whether the format loses detail.
  std::vector<TIMPixelFormatKind> Keeps;
  bool Lossy = false;
};

// Every row, in registry order (the order that decides which record an
// extension finds first).
const std::vector<TIOFormatRow>& FormatTable();

// The row of a kind, nullptr when none.
const TIOFormatRow* FindFormatRow(int32_t Kind);

// The size of the picture at the stream position, by the first row whose
// size entry knows its header, for judging what decoding it will take
// before it starts; false when no row's does, or the header states no size
// (a side below 1). Raises nothing; the position is restored.
bool ReadPictureSize(TStream& Stream, TIOPictureSize& Size);

// Which writer a lower-case extension (with its dot) goes to in a save by
// extension: a kind, or 0 when the registry decides.
int32_t SaveKindOfExtension(const std::string& LowerExt);
