// The single-line editor of text objects: a text edit that keeps Tab and the
// page, Home, End and arrow keys for itself (they also reach its key-up
// handling at once) and never types a Tab.
#pragma once

#include "platform/ui/edit.h"

class TIMEdit : public TEdit {
 public:
  TIMEdit() = default;

 protected:
  void CMWantSpecialKey(TMessage& Message) override;
  void KeyPress(uint32_t& Key) override;
};
