// The page control and its tab sheets.
#include "platform/ui/comctrls.h"

#include <algorithm>

#include "platform/gdi/canvas/drawedge.h"
#include "platform/ui/input.h"
#include "platform/ui/plainlook.h"

namespace {

constexpr int32_t kTabPadding = 6;   // left and right of a caption
constexpr int32_t kActiveRaise = 2;  // the active tab stands this much higher and wider
constexpr int32_t kPageInset = 4;    // from the display edge to the pages

}  // namespace

// ---- TTabSheet ---------------------------------------------------------------------------

TTabSheet::TTabSheet() { ControlStyle |= csAcceptsControls; }

TTabSheet::~TTabSheet() {
  if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* control) {
  if (control == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  if (control) control->InsertPage(this);
}

void TTabSheet::SetCaption(const std::string& value) {
  if (value == caption_) return;
  caption_ = value;
  if (pageControl_) pageControl_->Invalidate();
}

void TTabSheet::SetTabVisible(bool value) {
  if (value == tabVisible_) return;
  tabVisible_ = value;
  if (pageControl_) pageControl_->TabVisibilityChanged(this);
}

int32_t TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int32_t>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

int32_t TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  int32_t index = 0;
  for (TTabSheet* page : pageControl_->pages_) {
    if (page == this) return index;
    if (page->tabVisible_) ++index;
  }
  return -1;
}

void TTabSheet::Paint() {
  TCanvas& canvas = Canvas();
  PlainFill(canvas, ClientRect(), Color);
}

// ---- TPageControl ------------------------------------------------------------------------

TPageControl::TPageControl() {
  ControlStyle |= csOpaque;
  SetBounds(0, 0, 289, 193);
}

TPageControl::~TPageControl() {
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
  pages_.clear();
}

void TPageControl::InsertPage(TTabSheet* page) {
  pages_.push_back(page);
  page->pageControl_ = this;
  page->SetParent(this);
  page->SetBounds(DisplayRect().Left, DisplayRect().Top, DisplayRect().Width(), DisplayRect().Height());
  if (!active_ && page->tabVisible_) active_ = page;
  ShowActive();
}

void TPageControl::RemovePage(TTabSheet* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  page->pageControl_ = nullptr;
  if (active_ == page) {
    // The neighbour takes the place of the page going away.
    active_ = ShownNeighbour(page);
  }
  pages_.erase(it);
  if (page->Parent() == this) page->SetParent(nullptr);
  hot_ = -1;
  ShowActive();
}

TTabSheet* TPageControl::ShownNeighbour(TTabSheet* page) const {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  for (auto n = it == pages_.end() ? it : it + 1; n != pages_.end(); ++n)
    if ((*n)->tabVisible_) return *n;
  for (auto p = it; p != pages_.begin(); --p)
    if ((*(p - 1))->tabVisible_) return *(p - 1);
  return nullptr;
}

void TPageControl::TabVisibilityChanged(TTabSheet* page) {
  hot_ = -1;
  if (!page->tabVisible_ && active_ == page) {
    active_ = ShownNeighbour(page);
  } else if (page->tabVisible_ && !active_) {
    active_ = page;
  }
  ShowActive();
}

void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->pageControl_ != this) return;
  if (page == active_) return;
  active_ = page;
  ShowActive();
}

void TPageControl::ShowActive() {
  for (TTabSheet* page : pages_) page->SetVisible(page == active_);
  Invalidate();
}

int32_t TPageControl::TabHeight() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font;
  return canvas.TextHeight("Ag") + 6;
}

int32_t TPageControl::TabCount() const {
  return static_cast<int32_t>(std::count_if(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->tabVisible_; }));
}

TTabSheet* TPageControl::SheetOfTab(int32_t tabIndex) const {
  if (tabIndex < 0) return nullptr;
  for (TTabSheet* page : pages_)
    if (page->tabVisible_ && tabIndex-- == 0) return page;
  return nullptr;
}

std::vector<TRect> TPageControl::TabRects() {
  std::vector<TRect> rects;
  TCanvas& canvas = Canvas();
  canvas.Font = Font;
  const int32_t height = TabHeight();
  int32_t x = kActiveRaise;
  for (TTabSheet* page : pages_) {
    if (!page->tabVisible_) continue;
    const int32_t width = canvas.TextWidth(page->Caption()) + 2 * kTabPadding;
    rects.push_back(TRect{x, kActiveRaise, x + width, kActiveRaise + height});
    x += width;
  }
  return rects;
}

int32_t TPageControl::TabAt(TPoint p) {
  const std::vector<TRect> rects = TabRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    TRect r = rects[i];
    // The active tab reaches out over its neighbours.
    if (SheetOfTab(static_cast<int32_t>(i)) == active_) r = TRect{r.Left - kActiveRaise, 0, r.Right + kActiveRaise, r.Bottom};
    if (p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom) return static_cast<int32_t>(i);
  }
  return -1;
}

TRect TPageControl::DisplayRect() {
  const int32_t top = kActiveRaise + TabHeight();
  TRect r{kPageInset, top + kPageInset, ClientWidth() - kPageInset, ClientHeight() - kPageInset};
  if (r.Right < r.Left) r.Right = r.Left;
  if (r.Bottom < r.Top) r.Bottom = r.Top;
  return r;
}

void TPageControl::BoundsChanged(int32_t oldWidth, int32_t oldHeight) {
  TCustomControl::BoundsChanged(oldWidth, oldHeight);
  const TRect r = DisplayRect();
  for (TTabSheet* page : pages_) page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TPageControl::FontChanged() {
  TCustomControl::FontChanged();
  BoundsChanged(Width(), Height());
}

bool TPageControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TPageControl::Change() {
  if (OnChange) OnChange(this);
}

bool TPageControl::UserSelect(TTabSheet* page) {
  if (!page || page == active_ || page->pageControl_ != this || !page->tabVisible_) return false;
  std::weak_ptr<bool> alive = AliveToken();
  std::weak_ptr<bool> pageAlive = page->AliveToken();
  if (!CanChange() || alive.expired() || pageAlive.expired() || page->pageControl_ != this) return false;
  SetActivePage(page);
  Change();
  return true;
}

void TPageControl::Paint() {
  TCanvas& canvas = Canvas();
  canvas.Font = Font;
  PlainFill(canvas, ClientRect(), Color);
  const int32_t stripBottom = kActiveRaise + TabHeight();
  PlainEdge(canvas, TRect{0, stripBottom, ClientWidth(), ClientHeight()}, EDGE_RAISED);
  const std::vector<TRect> rects = TabRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    TTabSheet* sheet = SheetOfTab(static_cast<int32_t>(i));
    const bool active = sheet == active_;
    TRect r = rects[i];
    if (active) {
      // Raised over the strip and open towards its page.
      r = TRect{r.Left - kActiveRaise, 0, r.Right + kActiveRaise, stripBottom + 1};
      PlainFill(canvas, r, Color);
    }
    TRect tab = r;
    DrawEdge(canvas.Handle(), &tab, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
    const bool hot = HotTrack && hot_ == static_cast<int32_t>(i);
    canvas.Font.Color = !Enabled() ? clGrayText : hot ? clHotLight : Font.Color;
    canvas.Brush.Style = bsClear;
    canvas.TextOut(r.Left + (r.Width() - canvas.TextWidth(sheet->Caption())) / 2, r.Top + 3, sheet->Caption());
    canvas.Brush.Style = bsSolid;
    if (active && Focused()) {
      canvas.Brush.Color = clBtnShadow;
      canvas.FrameRect(TRect{r.Left + 3, r.Top + 2, r.Right - 3, r.Bottom - 2});
    }
  }
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
  std::weak_ptr<bool> alive = AliveToken();
  if (Button == mbLeft) {
    const int32_t tab = TabAt(TPoint{X, Y});
    if (tab >= 0) {
      if (!Focused() && CanFocus()) SetFocus();
      if (alive.expired()) return;
      UserSelect(SheetOfTab(tab));
      if (alive.expired()) return;
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPageControl::MouseMove(TShiftState Shift, int32_t X, int32_t Y) {
  if (HotTrack) {
    const int32_t tab = TabAt(TPoint{X, Y});
    if (tab != hot_) {
      hot_ = tab;
      Invalidate();
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TPageControl::CMMouseLeave(TMessage& Message) {
  TCustomControl::CMMouseLeave(Message);
  if (hot_ != -1) {
    hot_ = -1;
    Invalidate();
  }
}

void TPageControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  std::weak_ptr<bool> alive = AliveToken();
  TCustomControl::KeyDown(Key, Shift);
  // OnKeyDown may have freed the control.
  if (alive.expired()) return;
  const int32_t count = TabCount();
  if (count == 0 || Key == 0) return;
  const int32_t current = active_ ? active_->TabIndex() : -1;
  int32_t target = -1;
  if (Key == VK_LEFT || Key == VK_UP)
    target = current > 0 ? current - 1 : -1;
  else if (Key == VK_RIGHT || Key == VK_DOWN)
    target = current + 1 < count ? current + 1 : -1;
  if (target >= 0) UserSelect(SheetOfTab(target));
}

void TPageControl::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }
