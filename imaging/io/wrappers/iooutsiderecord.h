// What the format table (in the codecs' library) reaches in the I/O
// component's library only through a record that the component fills: the
// codecs of the formats that large outside libraries read and write:
// JPEG 2000 (OpenJPEG) and camera raw files (LibRaw). The format table's
// rows for them call through TOutsideLibraryCodecs, which the I/O
// component's start-up and its first component fill
// (InstallOutsideLibraryCodecs, imaging/iocomponent/wrappers/
// iooutsideinstall.h). A program that links only the codecs and
// the table, such as the gallery generator, links neither library; there
// the rows' content tests find nothing and their loads fail as aborted.
//
// The record is filled once (std::call_once) before a hook can run.
#pragma once

#include <cstdint>

#include "imaging/model/core/improgress.h"

class TStream;
class TIMBitmap;
class TIOParamsVals;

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
