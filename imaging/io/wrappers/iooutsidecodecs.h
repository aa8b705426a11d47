// What the format table (in the codecs' library) reaches in the I/O
// component's library only through records that the component fills:
//
// The codecs of the formats that large outside libraries read and write:
// JPEG 2000 (OpenJPEG) and camera raw files (LibRaw). The format table's
// rows for them call through TOutsideLibraryCodecs, which the I/O
// component's start-up and its first component fill
// (InstallOutsideLibraryCodecs). A program that links only the codecs and
// the table, such as the gallery generator, links neither library; there
// the rows' content tests find nothing and their loads fail as aborted.
//
// The component's own members that the hooks call (TIOComponentCalls): the
// table never calls a member of TImagingIO directly, since a sanitized build
// checks every such call against the component's type information, which
// lives with the component.
//
// Both records are filled once (std::call_once) before a hook can run.
#pragma once

#include <cstdint>

#include "imaging/model/core/improgress.h"

class TStream;
class TIMBitmap;
class TIOParamsVals;
class TImagingIO;
class TIMViewLink;

struct TOutsideLibraryCodecs {
  bool (*IsJp2File)(TStream& Stream) = nullptr;
  bool (*IsJ2kCodeStream)(TStream& Stream) = nullptr;
  void (*ReadJ2k)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                  bool ParamsOnly) = nullptr;
  void (*WriteJ2k)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, ProgressRecord& Progress,
                   int32_t FormatId) = nullptr;
  bool (*IsRawStream)(TStream& Stream) = nullptr;
  void (*ReadRawStream)(TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params, bool ParamsOnly,
                        ProgressRecord& Progress) = nullptr;
};

// The process-wide record (empty until the component's start-up fills it).
TOutsideLibraryCodecs& OutsideLibraryCodecs();

struct TIOComponentCalls {
  bool (*NativePixelFormat)(const TImagingIO& IO) = nullptr;
  void (*SetBackground)(TImagingIO& IO, int32_t Color) = nullptr;
  // The display control the component is attached to, null when none.
  TIMViewLink* (*AttachedView)(TImagingIO& IO) = nullptr;
};

// The process-wide record (empty until the first component is made).
TIOComponentCalls& IOComponentCalls();

// Fills both records: the codecs of imaging/io/jp2 and imaging/io/camera and
// the component's calls (defined with the I/O component, which links the
// libraries). Runs once however often it is called; every component's
// constructor calls it.
void InstallOutsideLibraryCodecs();
