// fuzz-link: qrcl_imaging_io
// Wang annotations arrive in TIFF tag 32932 from any file: reading must stay
// inside the tag data, and the marks read must survive a write and a read.
#include <cstddef>
#include <cstdint>

#include "imaging/io/metadata/imannot.h"
#include "imaging/model/imbitmap.h"
#include "imaging/model/imstartup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    StartupImagingModel();
    return true;
  }();
  (void)started;
  TIMImagingAnnot annot;
  ReadAnnotations(annot, data, static_cast<int64_t>(size));
  const std::vector<uint8_t> written = WriteAnnotations(annot);
  TIMImagingAnnot back;
  ReadAnnotations(back, written.data(), static_cast<int64_t>(written.size()));
  if (back.Count() != annot.Count()) __builtin_trap();
  for (int32_t i = 0; i < annot.Count(); ++i) {
    const TIMImagingObject& a = *annot.Objects[i];
    const TIMImagingObject& b = *back.Objects[i];
    if (a.Attributes != b.Attributes) __builtin_trap();
    if (a.Points != b.Points) __builtin_trap();
    if (a.Text.has_value() != b.Text.has_value() || (a.Text && *a.Text != *b.Text)) __builtin_trap();
  }
  return 0;
}
