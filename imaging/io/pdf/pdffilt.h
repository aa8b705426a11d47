// The PDF writer: one image per page of a PDF 1.4 file, each scaled to fit
// the page and placed at its top-left corner. The document is built in
// memory and written whole when it is finished; a multi-page document stays
// open between pages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imaging/io/ioparams.h"
#include "imaging/io/pdf/pdfobjects.h"
#include "imaging/model/bitmap/imbitmap.h"
#include "imaging/model/core/improgress.h"
#include "platform/classes.h"
#include "platform/datetime.h"

struct PdfDocument {
  TPdfObjectList Objects;  // every indirect object, in number order (owned)
  std::vector<TIMPDFDictionaryObject*> Pages;
  std::vector<TIMPDFStreamObject*> Images;
  std::vector<TIMPDFStreamObject*> Contents;
  TIMPDFDictionaryObject* Resources = nullptr;  // shared by all pages, object 2
  TIMPDFDictionaryObject* Catalog = nullptr;    // object 1
};

// A document with its catalog and its resources dictionary.
std::unique_ptr<PdfDocument> CreatePdfDocument();
// Adds one page holding the image (im1g as it is, any other format as
// im24RGB) by the parameters' PdfCompression. An empty image adds no page
// and sets the abort flag. The JPEG writer's exceptions reach the caller.
void AddPdfPage(PdfDocument& Document, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);
// Writes the whole file and frees the document; nothing without one.
void FinishPdfDocument(std::unique_ptr<PdfDocument>& Document, TStream& Stream, TIOParamsVals& Params);
// A one-page file; an empty image writes nothing and sets the abort flag.
void WritePdfStream(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress);

// The document date: "D:" and yyyymmddhhmmss of local time, then the
// offset from UTC as +HH'mm' or -HH'mm'.
std::string PdfDateText(TDateTime LocalTime, int32_t OffsetMinutes);
// Offset of local time from UTC now, in minutes.
int32_t LocalUtcOffsetMinutes();
// A text string of the information dictionary: ASCII text as it is, any
// other text as UTF-16BE with its byte-order mark.
std::string PdfTextString(const std::string& Utf8);
