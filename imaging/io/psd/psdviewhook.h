// The PSD wrappers and a display control. The I/O library does not know the
// view, so the view library installs these calls at its start-up; without
// them, or without an attached display control, the wrappers read and write
// the merged image alone.
#pragma once

#include <functional>

#include "imaging/io/ioparams.h"
#include "imaging/io/psd/psdcodec.h"
#include "imaging/model/core/improgress.h"
#include "imaging/model/proc/imviewlink.h"
#include "platform/classes.h"

struct TPsdViewHooks {
  // Before the file is read with PsdLoadLayers: the view keeps only its
  // base layer when the file's layers are to replace its own.
  std::function<void(TIMViewLink& View, const TIOParamsVals& Params)> BeforeLoad;
  // The reader's layers (never empty) into the view: in place of its base
  // layer, or after its layers.
  std::function<void(TIMViewLink& View, TPsdLayerList& Layers, const TIOParamsVals& Params)> TakeLayers;
  // Writes the view's layers with their flattened picture as the merged image.
  std::function<void(TIMViewLink& View, TStream& Stream, TIOParamsVals& Params, ProgressRecord& Progress)> Save;

  bool Installed() const { return BeforeLoad && TakeLayers && Save; }
};

TPsdViewHooks& PsdViewHooks();
