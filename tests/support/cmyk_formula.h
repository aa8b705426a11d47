// CMYK pixels convert through the built-in press profile by default. Tests
// whose expected colours are the plain formula's (255 minus ink, times
// black) switch to the formula for their duration with this scope.
#pragma once

#include "imaging/model/colour/imicc.h"

class FormulaCmykScope {
 public:
  FormulaCmykScope() : saved_(CmykIccConversion.exchange(false)) {}
  ~FormulaCmykScope() { CmykIccConversion = saved_; }
  FormulaCmykScope(const FormulaCmykScope&) = delete;
  FormulaCmykScope& operator=(const FormulaCmykScope&) = delete;

 private:
  bool saved_;
};
