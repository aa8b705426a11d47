// Controls and windows. A TControl has a place in its parent, a size and the
// mouse and keyboard events; a TWinControl owns a window once it has one: a
// TWindowHandle with its queue, a retained 24-bit surface of the client area
// and the area that waits to be painted; a TCustomControl paints through a
// canvas on that surface.
//
// When a control has a window: when its parent has one (setting the parent
// or creating the parent's window creates the children's), when it is a
// shown form, or on HandleNeeded (which first gives the parent its window). A
// control without a parent has none and HandleNeeded raises.
//
// Client area = bounds minus the frame (WS_EX_CLIENTEDGE: the edge metric on
// each side, 2; WS_BORDER: the border metric, 1) minus each shown scroll bar
// (the bar metric, 17).
//
// Messages: Perform/SendMessage call the virtual WndProc at once; WndProc
// hands the known messages to their virtual handlers; a handler that does
// not take a message calls the base class's handler, whose last stop is
// DefaultHandler.
//
// Painting: a window whose frame is new (created or resized) first gets
// WM_NCPAINT. Invalidate adds to the update area (with or without erasing).
// Application.ProcessMessages paints every showing window that has an update
// area, parents before children: WM_ERASEBKGND unless every invalidation
// since the last paint asked for no erasing, then WM_PAINT, during which the
// surface's canvas is clipped to the update area (Canvas.ClipRect is its
// box); the area is then validated. Canvas drawing outside painting goes to the same
// surface unclipped.
//
// Keyboard pipeline, for a key pressed while a control has the focus:
//   Tab, arrows, Page Up/Down, Home, End, Enter, Escape first ask
//   CM_WANTSPECIALKEY; when that answers 0, WM_GETDLGCODE; when that does not
//   want the key either, the form gets it as CM_DIALOGKEY, and a form that
//   takes it (non-zero result) ends it there. Otherwise:
//   WM_KEYDOWN -> KeyDown(Key, Shift) -> OnKeyDown;
//   WM_CHAR -> CN_CHAR -> KeyPress(Key, a Unicode code point) -> OnKeyPress
//   (a key set to 0 ends there; else WM_CHAR reaches WndProc);
//   WM_KEYUP -> KeyUp -> OnKeyUp.
//   The Alt key is bit 29 of the key data (LParam).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/components.h"
#include "platform/gdi/canvas/graphics.h"
#include "platform/cursors.h"
#include "platform/ui/messages.h"
#include "platform/ui/updateregion.h"

// Window styles, extended styles and class styles.
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;

struct TCreateParams {
  std::string Caption;
  uint32_t Style = 0;
  uint32_t ExStyle = 0;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = 0;
  uint32_t WindowClassStyle = 0;
};

using TShiftState = uint16_t;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
constexpr TShiftState ssDouble = 0x40;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Border of a form, and (bsNone or bsSingle only) of the controls that have
// a BorderStyle: one type, so the same names serve both.
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

// Shortcut words: the key code with these bits for the shift keys.
constexpr uint16_t scShift = 0x2000;
constexpr uint16_t scCtrl = 0x4000;
constexpr uint16_t scAlt = 0x8000;
uint16_t ShortCut(uint16_t Key, TShiftState Shift);
// Bit 29 of a key message's data: the Alt key was down.
constexpr LPARAM kKeyDataAlt = LPARAM(1) << 29;
// The shift state of a key message being handled: Shift and Ctrl as they
// were when the message was made, Alt from its key data.
TShiftState KeyDataShiftState(LPARAM KeyData);


// ControlStyle flags.
constexpr uint32_t csAcceptsControls = 0x0001;
constexpr uint32_t csCaptureMouse = 0x0002;
constexpr uint32_t csClickEvents = 0x0008;
constexpr uint32_t csFramed = 0x0010;
constexpr uint32_t csOpaque = 0x0040;
constexpr uint32_t csDoubleClicks = 0x0080;
// The mouse passes through the window to what lies below (hint windows).
constexpr uint32_t csTransparentToMouse = 0x0100;
// ComponentState flags.
constexpr uint32_t csLoading = 0x0001;
constexpr uint32_t csDestroying = 0x0008;
constexpr uint32_t csDesigning = 0x0010;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, uint32_t& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int32_t WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TDragObject;

// Where a control lies in its parent. An aligned control is glued to a side
// of what its aligned siblings left of the parent's client area (top and
// bottom controls first, then left and right, each side in the order of
// their places there), taking that side's whole length and keeping its own
// height or width; alClient fills what is left. The parent lays them out
// again whenever its client size changes or an aligned child changes.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// The sides of its parent a control without Align keeps its distance to
// when the parent is resized: both sides of an axis stretch it; the right
// (bottom) side alone moves it; neither keeps its centre at the same share
// of the parent's size. [akLeft, akTop] by default (nothing moves).
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
class TAnchors {
 public:
  constexpr TAnchors() = default;
  constexpr TAnchors(std::initializer_list<TAnchorKind> kinds) {
    for (TAnchorKind k : kinds) insert(k);
  }
  constexpr bool contains(TAnchorKind k) const { return (bits_ >> k) & 1u; }
  constexpr void insert(TAnchorKind k) { bits_ = static_cast<uint8_t>(bits_ | (1u << k)); }
  constexpr void erase(TAnchorKind k) { bits_ = static_cast<uint8_t>(bits_ & ~(1u << k)); }
  friend constexpr bool operator==(TAnchors a, TAnchors b) { return a.bits_ == b.bits_; }

 private:
  uint8_t bits_ = 0;
};

// Drag and drop between the controls of the program.
//   dmManual: a drag starts when the program calls BeginDrag (from
//     OnMouseDown, say); dmAutomatic: a left press on the control starts it
//     (and the control hears no press).
//   Starting fires the source's OnStartDrag, which may hand over a drag
//   object of its own (borrowed: it must live until OnEndDrag); otherwise
//   the source control itself is the Source the targets see.
//   While the mouse moves, the control under it is asked OnDragOver (Accept
//   starts true when the control has an OnDragOver, false without one), with
//   dsDragEnter on the first move over it, dsDragMove after, dsDragLeave
//   when the mouse leaves it; the cursor is the source's DragCursor where a
//   target accepts and crNoDrop elsewhere.
//   Releasing the button over an accepting target fires its OnDragDrop, then
//   the source's OnEndDrag with that target and its client point; released
//   elsewhere, or cancelled by Escape or EndDrag(false), OnEndDrag gets no
//   target (nullptr) and (0, 0).
enum TDragMode : uint8_t { dmManual, dmAutomatic };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int32_t X, int32_t Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int32_t X, int32_t Y)>;

// One scroll bar of a window (the scroll-bar calls keep it).
struct TScrollBarInfo {
  int32_t Min = 0;
  int32_t Max = 100;
  uint32_t Page = 0;
  int32_t Pos = 0;
  int32_t TrackPos = 0;
  bool Shown = false;
  uint32_t DisabledArrows = 0;  // ESB_* flags
};

class TControl : public TComponent {
 public:
  TControl();
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TRect BoundsRect() const { return TRect{left_, top_, left_ + width_, top_ + height_}; }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  void SetWidth(int32_t w) { SetBounds(left_, top_, w, height_); }
  void SetHeight(int32_t h) { SetBounds(left_, top_, width_, h); }
  void SetLeft(int32_t x) { SetBounds(x, top_, width_, height_); }
  void SetTop(int32_t y) { SetBounds(left_, y, width_, height_); }
  virtual int32_t ClientWidth() const { return width_; }
  virtual int32_t ClientHeight() const { return height_; }
  TRect ClientRect() const { return TRect{0, 0, ClientWidth(), ClientHeight()}; }
  // Client point to screen and back (a form sits at its Left, Top).
  TPoint ClientToScreen(TPoint p) const;
  TPoint ScreenToClient(TPoint p) const;
  // Where the client area's (0, 0) lies in the parent's client area.
  virtual TPoint ClientOrigin() const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  // Visible, and so are all parents, up to a shown form.
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  TCursor Cursor = crDefault;
  TColor Color = clBtnFace;
  // The control's text font. With ParentFont (the default) a control set
  // on a parent takes a copy of the parent's font, and a control whose
  // font is changed through SetFont passes it on to its children that
  // still follow their parent.
  TFont Font;
  bool ParentFont = true;
  void SetFont(const TFont& font);
  uint32_t ControlStyle = csCaptureMouse | csClickEvents | csDoubleClicks;
  uint32_t ComponentState() const { return componentState_; }
  // The form designer marks a control as being designed; tests do it here.
  void SetDesigning(bool value);

  // Sends a message at once through WndProc; returns its result.
  LRESULT Perform(uint32_t Msg, WPARAM WParam, LPARAM LParam);
  virtual void WndProc(TMessage& Message);
  // The end of every handler chain: leaves Result 0.
  virtual void DefaultHandler(TMessage& Message) {}

  virtual void Invalidate();
  // Frees the control once the message being handled is done (a handler
  // may call it on its own control).
  void Release();

  // ---- Place in the parent (see TAlign and TAnchors) ----
  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value);

  // ---- Hints ----
  // Shown in a hint window after the application's hint pause while the
  // mouse rests on the control, when ShowHint is on and the text is not
  // empty; hidden when the mouse leaves, a button is pressed or the hide
  // pause is over.
  std::string Hint;
  // With ParentShowHint (the default) the parent's ShowHint is the
  // control's; setting ShowHint ends that.
  bool ShowHint() const;
  void SetShowHint(bool value);
  bool ParentShowHint() const { return parentShowHint_; }

  // ---- Popup menu ----
  // Shown at the mouse on a right click or the menu key (Shift+F10 too). A
  // control without one leaves the request to its parent. Not owned: a menu
  // that is freed is forgotten.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* value);

  // ---- Drag and drop (see TDragMode) ----
  TDragMode DragMode = dmManual;
  TCursor DragCursor = crDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;
  // Starts dragging this control with the left button held: at once when
  // Immediate, else once the mouse has moved Threshold pixels (-1: the
  // drag threshold, 5) from where it is now; a release before that is an
  // ordinary click.
  void BeginDrag(bool Immediate, int32_t Threshold = -1);
  bool Dragging() const;
  // The drag steps as a target and a source sees them; each fires its event.
  virtual void DragOver(TObject* Source, int32_t X, int32_t Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int32_t X, int32_t Y);
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, int32_t X, int32_t Y);

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TMouseWheelUpDownEvent OnMouseWheelDown;

  // Gone when the control is destroyed; dispatch code holds one to see
  // whether a handler freed the control.
  std::weak_ptr<bool> AliveToken() const { return alive_; }

 protected:
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  virtual void MouseMove(TShiftState Shift, int32_t X, int32_t Y);
  virtual void Click();
  // Fires OnMouseWheel, then (when not handled) OnMouseWheelDown for a
  // negative delta or OnMouseWheelUp; true when handled.
  virtual bool DoMouseWheel(TShiftState Shift, int32_t WheelDelta, TPoint MousePos);

  // The message handlers; each override calls its base for what it leaves.
  virtual void WMMouse(TMessage& Message);
  virtual void WMMouseWheel(TMessage& Message);
  virtual void CMMouseEnter(TMessage& Message) { DefaultHandler(Message); }
  virtual void CMMouseLeave(TMessage& Message) { DefaultHandler(Message); }

  // Size changes come here before the window hears of them.
  virtual void BoundsChanged(int32_t oldWidth, int32_t oldHeight) {}
  // WM_CONTEXTMENU: the popup menu at the point, else the parent's turn.
  virtual void WMContextMenu(TMessage& Message);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Font was replaced (SetFont or a parent's font passed on).
  virtual void FontChanged() { Invalidate(); }

  TWinControl* parent_ = nullptr;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  uint32_t componentState_ = 0;

 private:
  friend class TWinControl;
  // Keeps where the control lies now against its parent's client size, for
  // the anchors; the parent's own layout passes leave it as it is.
  void UpdateAnchorRules();
  // The parent lays out its aligned children again (unless it is doing so).
  void RequestAlign();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  TAlign align_ = alNone;
  TAnchors anchors_{akLeft, akTop};
  // The bounds and the parent's client size when the anchors were last
  // taken; a parent size of 0 means none yet.
  TRect anchorBounds_{};
  TPoint anchorParentSize_{};
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TPopupMenu* popupMenu_ = nullptr;
};

// A control with its own window.
class TWinControl : public TControl {
 public:
  TWinControl();
  ~TWinControl() override;

  int32_t ControlCount() const { return static_cast<int32_t>(controls_.size()); }
  // In z-order, the lowest first.
  TControl* Controls(int32_t index) const { return controls_.at(static_cast<size_t>(index)); }
  // Puts a child above its siblings (last in Controls).
  void BringChildToFront(TControl* control);

  // The windowed children in the order Tab walks them (new ones last).
  const std::vector<TWinControl*>& TabList() const { return tabList_; }
  // The control's place in its parent's tab order (-1 without a parent);
  // setting a place moves the others up or down, out-of-range places go to
  // the end.
  int32_t TabOrder() const;
  void SetTabOrder(int32_t value);

  // Lays the children out by their Align and Anchors in the client area
  // now (the parent does it by itself when its client size changes).
  void Realign();

  bool HandleAllocated() const { return window_ != nullptr; }
  // The window, created on demand (HandleNeeded).
  HWND Handle();
  // 0 without a window (never creates one).
  HWND WindowHandle() const;
  void HandleNeeded();
  void RecreateWnd();
  // The window style flags of the last created window (0 without one).
  const TCreateParams& WindowParams() const { return params_; }

  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  // Frame width on each side from the window's styles.
  int32_t FrameWidth() const;

  bool Ctl3D() const { return ctl3D_; }
  virtual void SetCtl3D(bool value);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool value);

  void Invalidate() override;
  // Adds `rect` of the client area (the whole client area for nullptr) to the
  // update area.
  void InvalidateRect(const TRect* rect, bool erase);
  const TUpdateRegion& UpdateRegion() const { return update_; }
  // True while some invalidation since the last paint asked for erasing.
  bool ErasePending() const { return erase_; }
  // Erases and paints now when the window has an update area. Virtual: the
  // display controls lay out their image again (and invalidate) instead.
  virtual void Update();
  // What TWinControl::Update does: the window system paints through this,
  // so a control whose Update does more is not laid out at every paint.
  void PaintPending();

  // The retained client-area surface (empty without a window, and while a
  // child window covers the whole client area: nothing of it would show).
  TBitmap& Surface() { return surface_; }
  const TBitmap& Surface() const { return surface_; }

  bool CanFocus() const;
  // Tab and the arrows pass over a control without it, and a dialog does
  // not give it the focus first; the mouse or SetFocus still may.
  bool TabStop = true;
  bool Focused() const;
  virtual void SetFocus();
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  void WndProc(TMessage& Message) override;
  void SetVisible(bool value) override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  // The control that contains the client point, among the showing window
  // children, topmost first; this control when none does.
  TWinControl* ControlAtPos(TPoint clientPoint);

  // The window's scroll bars (horizontal, vertical); FlatScrollBars tells
  // whether they were made flat.
  TScrollBarInfo& ScrollBar(bool vertical) { return vertical ? vbar_ : hbar_; }
  const TScrollBarInfo& ScrollBar(bool vertical) const { return vertical ? vbar_ : hbar_; }
  bool FlatScrollBars = false;

  // Used by the window-system side (scroll bars): the client size changed.
  void ClientAreaChanged(int32_t oldClientWidth, int32_t oldClientHeight);
  // Paints this window and then its children when they have an update area;
  // true when anything was painted.
  bool PaintTree();
  // Finds the control that owns a window.
  static TWinControl* FindControl(HWND wnd);

  // Called when the window has an update area and nobody painted it yet.
  bool NeedsPaint() const { return !update_.Empty(); }

  // Fired by SetFocus through the form; public so the focus code reaches it.
  void DoEnter();
  void DoExit();

 protected:
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  virtual void CreateHandle();
  void DestroyHandle();

  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(uint32_t& Key);

  virtual void WMSize(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMSetFocus(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMKillFocus(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMPaint(TMessage& Message);
  virtual void WMEraseBkgnd(TMessage& Message);
  virtual void WMNCPaint(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMKeyDown(TMessage& Message);
  virtual void WMKeyUp(TMessage& Message);
  virtual void WMChar(TMessage& Message) { DefaultHandler(Message); }
  virtual void CNChar(TMessage& Message);
  virtual void WMGetDlgCode(TMessage& Message) { DefaultHandler(Message); }
  virtual void CMWantSpecialKey(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMHScroll(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMVScroll(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMTimer(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMCut(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMCopy(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMPaste(TMessage& Message) { DefaultHandler(Message); }
  virtual void WMUndo(TMessage& Message) { DefaultHandler(Message); }
  // Painting of a window that has no canvas: nothing. TCustomControl paints.
  virtual void PaintWindow() {}

 private:
  friend class TControl;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void CreateChildHandles();
  // The surface follows the client area's size, or is released while a
  // visible child window covers the whole area (and painted whole again
  // when the area shows once more).
  void ResizeSurface();
  bool ClientCovered() const;
  void DispatchPosted(TMessage& Message);
  // The key pipeline's first steps; false when the form took the key.
  bool ControlWantsKey(uint16_t key, LPARAM keyData);

  // The layout of the aligned children, then the anchored ones. `first`,
  // the child whose change asked for it, goes before siblings that lie at
  // the same place on its side.
  void AlignControls(const TControl* first);
  void AlignFrom(const TControl* first);
  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  bool aligning_ = false;
  std::unique_ptr<TWindowHandle> window_;
  TCreateParams params_;
  TBitmap surface_;
  bool surfaceReleased_ = false;
  TUpdateRegion update_;
  bool erase_ = false;
  // The frame needs WM_NCPAINT (after creation and size changes).
  bool frameDirty_ = false;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  TScrollBarInfo hbar_, vbar_;
};

// A windowed control that paints itself on a canvas.
class TCustomControl : public TWinControl {
 public:
  // The surface's canvas: while Paint runs it is clipped to the area being
  // painted (ClipRect is that area's box); outside painting it draws
  // straight on the surface.
  TCanvas& Canvas() { return Surface().Canvas(); }

 protected:
  // Draws the control; called under WM_PAINT.
  virtual void Paint() {}
  void PaintWindow() override { Paint(); }
};

// Sends a message to a window's control at once (as Perform); 0 for a
// handle that names no window.
LRESULT SendMessage(HWND Wnd, uint32_t Msg, WPARAM WParam, LPARAM LParam);

// The form a control sits on (nullptr when it is on none).
TCustomForm* GetParentForm(const TControl* control);

// Whether the window system draws the new-style (3-D client edge) frames; on
// by default. Controls read it when they make their window.
bool NewStyleControls();
void SetNewStyleControls(bool value);
