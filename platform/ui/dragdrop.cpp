#include "platform/ui/dragdrop.h"

#include <cstdlib>
#include <memory>

#include "platform/ui/forms.h"
#include "platform/ui/input.h"

namespace {

struct TDrag {
  TControl* Source = nullptr;
  std::weak_ptr<bool> SourceAlive;
  // What the targets see: the drag object of OnStartDrag, or the source.
  TObject* Object = nullptr;
  bool Active = false;  // false while waiting for the threshold
  TPoint Start{};
  int32_t Threshold = kDragThreshold;
  TControl* Target = nullptr;
  std::weak_ptr<bool> TargetAlive;
  bool Accepted = false;
};

TDrag& Drag() {
  static TDrag drag;
  return drag;
}

bool Running(const TDrag& d) { return d.Source != nullptr && !d.SourceAlive.expired(); }

TControl* LiveTarget(const TDrag& d) { return d.Target != nullptr && !d.TargetAlive.expired() ? d.Target : nullptr; }

void ShowDragCursor(const TDrag& d) {
  SetCursor(Screen().Cursors(d.Accepted && Running(d) ? d.Source->DragCursor : crNoDrop));
}

// Asks the control under the screen point, telling the one it leaves.
void DragTo(TPoint screen) {
  TDrag& d = Drag();
  TControl* under = TWinControl::FindControl(WindowFromPoint(screen));
  TControl* old = LiveTarget(d);
  if (under != old) {
    if (old != nullptr) {
      const TPoint p = old->ScreenToClient(screen);
      bool ignored = false;
      old->DragOver(d.Object, p.X, p.Y, dsDragLeave, ignored);
    }
    d.Target = under;
    d.TargetAlive = under ? under->AliveToken() : std::weak_ptr<bool>();
    d.Accepted = false;
    if (under != nullptr && Running(d)) {
      const TPoint p = under->ScreenToClient(screen);
      bool accept = false;
      under->DragOver(d.Object, p.X, p.Y, dsDragEnter, accept);
      d.Accepted = accept && LiveTarget(d) != nullptr;
    }
  } else if (under != nullptr) {
    const TPoint p = under->ScreenToClient(screen);
    bool accept = false;
    under->DragOver(d.Object, p.X, p.Y, dsDragMove, accept);
    d.Accepted = accept && LiveTarget(d) != nullptr;
  }
  ShowDragCursor(d);
}

// Ends the drag: a drop on an accepting target, or a cancel that tells the
// target the drag left it. The state is cleared before the events run, so
// they may start another drag or free any control.
void Finish(bool drop, TPoint screen) {
  TDrag& d = Drag();
  if (drop && d.Active) DragTo(screen);
  TDrag ended = d;
  d = TDrag{};
  TControl* target = LiveTarget(ended);
  const bool alive = !ended.SourceAlive.expired();
  TControl* droppedOn = nullptr;
  TPoint at{};
  if (target != nullptr && ended.Active) {
    at = target->ScreenToClient(screen);
    if (drop && ended.Accepted) {
      target->DragDrop(ended.Object, at.X, at.Y);
      droppedOn = target;
    } else {
      bool ignored = false;
      target->DragOver(ended.Object, at.X, at.Y, dsDragLeave, ignored);
    }
  }
  if (alive) {
    if (droppedOn == nullptr) at = TPoint{};
    ended.Source->DoEndDrag(droppedOn, at.X, at.Y);
  }
  if (alive && !ended.SourceAlive.expired()) SetCursor(Screen().Cursors(ended.Source->Cursor));
}

}  // namespace

// ---- The control's side ------------------------------------------------------------------

void TControl::BeginDrag(bool Immediate, int32_t Threshold) {
  TDrag& d = Drag();
  if (Running(d)) return;
  d = TDrag{};
  d.Source = this;
  d.SourceAlive = AliveToken();
  d.Start = GetCursorPos();
  d.Threshold = Threshold < 0 ? kDragThreshold : Threshold;
  // The source keeps the mouse until the button comes up.
  if (auto* win = dynamic_cast<TWinControl*>(this); win && win->WindowHandle() != 0) SetCapture(win->WindowHandle());
  TDragObject* object = nullptr;
  DoStartDrag(object);
  if (!Running(d) || d.Source != this) return;
  d.Object = object != nullptr ? static_cast<TObject*>(object) : this;
  if (Immediate) {
    d.Active = true;
    DragTo(GetCursorPos());
  }
}

bool TControl::Dragging() const { return Drag().Source == this && Running(Drag()); }

void TControl::DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept) {
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int32_t X, int32_t Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int32_t X, int32_t Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

// ---- The window system's side ------------------------------------------------------------

bool DragTakesMouse(TControl& Source, const TMessage& Message) {
  TDrag& d = Drag();
  if (d.Source != &Source || !Running(d)) return false;
  const TPoint screen = Source.ClientToScreen(TPoint{LoWordSigned(Message.LParam), HiWordSigned(Message.LParam)});
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      if (!d.Active) {
        if (std::abs(screen.X - d.Start.X) <= d.Threshold && std::abs(screen.Y - d.Start.Y) <= d.Threshold)
          return false;
        d.Active = true;
      }
      DragTo(screen);
      return true;
    case WM_LBUTTONUP:
      if (!d.Active) {
        // Released before the threshold: no drag, an ordinary click.
        Finish(false, screen);
        return false;
      }
      Finish(true, screen);
      return true;
    default:
      // Other buttons do nothing while the drag runs.
      return d.Active;
  }
}

bool DragTakesKey(const TMessage& Message) {
  TDrag& d = Drag();
  if (!Running(d) || !d.Active) return false;
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE) {
    Finish(false, GetCursorPos());
    return true;
  }
  return false;
}

void ForgetDrag() { Drag() = TDrag{}; }

TControl* DragTarget() { return LiveTarget(Drag()); }

bool DragAccepted() { return Running(Drag()) && Drag().Accepted; }
