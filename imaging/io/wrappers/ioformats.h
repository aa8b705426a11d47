// Per-format hooks of the I/O component's load and save frames: which codec
// reads and writes each built-in file kind, and what the frame does around
// the call. One table, so every format follows the same shape.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/io/imagingio.h"

// A reader hook: ParamsOnly reads the description without pixels.
using TIOHookReader = void (*)(TImagingIO& IO, TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
                               ProgressRecord& Progress, std::unique_ptr<TIMMask>& Mask, bool ParamsOnly);
// A writer hook.
using TIOHookWriter = void (*)(TImagingIO& IO, TStream& Stream, TIMBitmap& Bitmap, TIOParamsVals& Params,
                               ProgressRecord& Progress, TIMMask* Mask);

struct TIOFormatHooks {
  int32_t Kind = 0;
  TIOHookReader Reader = nullptr;  // nullptr: the kind has no built-in loader
  TIOLoadSteps Load;
  TIOHookWriter Writer = nullptr;  // nullptr: no built-in writer
  TIOSaveSteps Save;
  // Magic of the 12-byte stream header that may precede the data in a
  // stream ("JFIF", "PCX2", "TIFF"), or nullptr.
  const char* HeaderMagic = nullptr;
  // The load looks for the header whatever StreamHeaders says.
  bool AlwaysSniffHeader = false;
  // The save empties the stream first (the writer rewrites all of it).
  bool EmptyStreamFirst = false;
};

// The hooks of a built-in kind, nullptr when the kind has none.
const TIOFormatHooks* FindFormatHooks(int32_t Kind);

// Which writer a lower-case extension (with its dot) goes to in a save by
// extension: a kind, or 0 when the registry decides.
int32_t SaveKindOfExtension(const std::string& LowerExt);
