// The members of the I/O component that the format table's hooks call. They
// are kept with the codecs and the table, so that a program that reads the
// table (the gallery generator, for its extension lists) links neither the
// rest of the component nor the outside libraries behind it.
#include "imaging/io/imagingio.h"

void TImagingIO::SetBackground(TColor Value) {
  if (!attachedImaging_) {
    background_ = Value;
  } else if (ChangeViewBackground) {
    attachedImaging_->SetBackground(Value);
  }
}

bool TImagingIO::GetNativePixelFormat() const { return parameters_ && parameters_->IsNativePixelFormat != 0; }
