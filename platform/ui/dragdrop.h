// Drag and drop between the controls of the program (the rules are told
// with TDragMode in controls.h): one drag at a time, driven by the mouse
// messages of the source control, which holds the mouse while the button
// is down.
#pragma once

#include <cstdint>

#include "platform/tobject.h"
#include "platform/ui/controls.h"

// A drag object of the program's own, handed over by OnStartDrag; the
// targets then see it as the Source instead of the source control.
class TDragObject : public TObject {
 public:
  ~TDragObject() override = default;
};

// Pixels the mouse moves before a drag started with a threshold begins.
constexpr int32_t kDragThreshold = 5;

// The source control's mouse messages while its drag is pending or
// running; true when the drag took the message.
bool DragTakesMouse(TControl& Source, const TMessage& Message);
// Escape cancels a running drag (true: the key was taken).
bool DragTakesKey(const TMessage& Message);
// Forgets a drag without telling anyone (a test's window system starting
// afresh).
void ForgetDrag();
// The target under the mouse with its answer.
TControl* DragTarget();
bool DragAccepted();
