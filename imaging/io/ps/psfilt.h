// The PostScript writer: a level 2 document with one image per page, each
// scaled to fit the page and placed at its top-left corner, following the
// document structuring comments. Image data is ASCII85 text; lines end with
// CR LF. A multi-page document stays open between pages: its "%%Pages:"
// line is rewritten in place as pages are added.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/io/ioparams.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"

struct PsDocument {
  int64_t PagesLinePosition = 0;  // the "%%Pages: " line
  int64_t EndPosition = 0;        // where the next page or the trailer goes
};

// Writes the header; returns the open document.
std::unique_ptr<PsDocument> BeginPsDocument(TStream& Stream, TIOParamsVals& Params);
// Adds one page (im1g as it is, any other format as im24RGB) and counts it
// in the "%%Pages:" line. An empty image adds no page and sets the abort
// flag. The JPEG writer's exceptions reach the caller.
void AddPsPage(PsDocument& Document, TStream& Stream, TIMBitmap& Bitmap, ProgressRecord& Progress,
               TIOParamsVals& Params);
// Writes the trailer and frees the document; nothing without one.
void EndPsDocument(std::unique_ptr<PsDocument>& Document, TStream& Stream);
// A one-page document; an empty image writes nothing and sets the abort flag.
void WritePsStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);

// One page of an im1g or im24RGB image.
void WritePsPage(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, int32_t PageHeight, int32_t PageWidth,
                 int32_t PageNumber, ProgressRecord& Progress);
// The page's image data as ASCII85 blocks in `Data`; returns the number of
// ASCII85 characters of all blocks (without line breaks and "~>" ends).
int64_t EncodePsImageData(TMemoryStream& Data, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);
// The decimal text with blanks appended up to `width` characters.
std::string IntToStrPadded(int64_t Value, size_t Width);
// The creation date of the header: "ddd mmm dd hh:nn:ss yyyy" with the day
// and month abbreviations of the process-wide format settings (the user's
// locale once the settings are filled from it).
std::string PsDateText(double LocalTime);
