// Reads back a PSD file a view saved into a stream, without a view: its
// merged image, and its layers (as loaded for a view when `loadLayers`).
#pragma once

#include "imaging/io/psd/psdcodec.h"
#include "imaging/view/display/impsdlayers.h"
#include "platform/classes.h"
#include "tests/imaging/io/codecs/codec_testutil.h"

// False when the reader reported a failure.
inline bool ReadBackPsd(TMemoryStream& s, TIMBitmap& merged, TPsdLayerList& layers, bool loadLayers = false) {
  TIOParamsVals p;
  codec_test::TProgress progress;
  s.SetPosition(0);
  ReadPsdStream(s, merged, p, progress.Record, loadLayers, &layers);
  return !progress.Failed();
}
