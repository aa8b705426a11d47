// The one table of the PSD wrappers' calls into a display control.
#include "imaging/io/psd/psdviewhook.h"

TPsdViewHooks& PsdViewHooks() {
  static TPsdViewHooks hooks;
  return hooks;
}
