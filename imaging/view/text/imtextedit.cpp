#include "imaging/view/text/imtextedit.h"

#include "imaging/view/text/imtextcontrol.h"
#include "platform/ui/input.h"

void TIMEdit::CMWantSpecialKey(TMessage& Message) {
  TEdit::CMWantSpecialKey(Message);
  uint16_t key;
  TShiftState shift;
  if (TextEditorWantsKey(Message, key, shift)) {
    Message.Result = 1;
    KeyUp(key, shift);
  }
}

void TIMEdit::KeyPress(uint32_t& Key) {
  if (Key == VK_TAB) Key = 0;
  TEdit::KeyPress(Key);
}
