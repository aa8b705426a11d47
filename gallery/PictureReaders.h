// Pictures the gallery reads through the imaging library's readers: those
// of the format table's rows (TIFF, Photo-CD, Paint Shop Pro), the TIFF
// preview of binary EPS files and the merged image of PSD files. Each is a
// graphic of the class library's kind, so the format list can hand it out
// like any other; whatever pixel format its reader gives becomes the 24-bit
// bitmap picture making works on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/canvas/graphicpicture.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/gdi/canvas/readfailure.h"
#include "platform/codecs/pixelbudget.h"

class TIMBitmap;
class TIMMask;
class TIOParamsVals;
class TSourceColours;
struct ProgressRecord;

// One of the library's readers: reads the file at the stream's start into
// the bitmap and, when the file has transparency, the mask; bad data sets
// the progress record's abort byte (the reason stays in LastIOErrorMessage).
using TLibraryReader = std::function<void(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
                                          ProgressRecord& Progress, std::unique_ptr<TIMMask>& AlphaMask)>;

class TLibraryPicture final : public TGraphic {
 public:
  // `kind` names the format in messages ("TIFF"), `className` is what
  // ClassName reports.
  TLibraryPicture(std::string kind, const char* className, TLibraryReader reader);
  ~TLibraryPicture() override;

  int32_t Width() const override;
  int32_t Height() const override;
  bool Empty() const override;
  const char* ClassName() const override { return className_; }

  // Reads the whole picture in the reader's own pixel format. A file the
  // reader rejects raises EGraphicReadError "<kind> image cannot be read: "
  // and the reader's reason, with its tag and numbers (Format <kind>); the
  // graphic is then empty.
  void LoadFromStream(TStream& stream) override;
  // Raises EInvalidGraphic: the gallery only reads these formats.
  void SaveToStream(TStream& stream) const override;
  void Draw(TCanvas& canvas, const TRect& rect) const override;

  // The ICC profile embedded in the file; empty when it has none.
  const std::vector<uint8_t>& IccProfile() const override { return icc_; }
  // What the reader found damaged in a file it still read (the picture is
  // what it recovered, the rest blank), with its tag; empty when the data
  // were sound.
  const TGraphicReadFailure& Damage() const { return damage_; }
  // Makes `dest` the pf24bit picture and gives up the read image (the
  // graphic is empty afterwards). CMYK pixels go through `cmykToBgr` when it
  // converts them, else through the library's CMYK conversion.
  void MoveTo(TBitmap& dest, const TCmykRowConverter& cmykToBgr);
  // MoveTo, with the reader's damage report as `damage`.
  void DecodeTo24Bit(TBitmap& dest, TGraphicReadFailure& damage, const TCmykRowConverter& cmykToBgr) override;

 protected:
  bool AssignTo(TBitmap& dest) const override;

 private:
  std::string kind_;
  const char* className_;
  TLibraryReader reader_;
  std::unique_ptr<TIMBitmap> image_;
  std::vector<uint8_t> icc_;
  TGraphicReadFailure damage_;
};

// Makes `dest` a pf24bit copy of `image` (whose storage is used up): every
// pixel format through the image model's conversion, except CMYK, which
// goes through `cmykToBgr` when that converts it; an alpha channel is laid
// on white. Raises EOutOfMemory when the pixels cannot be had.
void ImageToBitmap24(TIMBitmap& image, TBitmap& dest, const TCmykRowConverter& cmykToBgr);


// The readers of the format list that are not a format table row's: the
// TIFF preview of a binary EPS file (the table reads no EPS), and the merged
// image of a PSD file without the transparency of a lone layer (which the
// table's PSD load adds).
void ReadEpsPicture(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                    std::unique_ptr<TIMMask>& AlphaMask);
void ReadPsdMergedPicture(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                          std::unique_ptr<TIMMask>& AlphaMask);
