// Editing the text of text and memo objects in place: the single-line
// editor over a text object, the formatted text control over a memo, how
// both follow zoom and scrolling, and what ending an edit stores. The keys
// and the focus of the control are in imvecttextedit_keys.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "imaging/model/core/imarith.h"
#include "imaging/view/text/imtextcontrol.h"
#include "imaging/view/text/imtextedit.h"
#include "imaging/view/vect/imvect.h"
#include "imaging/view/vect/imvectdraw.h"
#include "imaging/view/vect/imvectkinds.h"
#include "imaging/view/vect/imvectmemoloan.h"
#include "platform/gdi/text/logfont.h"
#include "platform/sysutils.h"
#include "platform/ui/input.h"

namespace detail {
namespace {

// A length in client pixels as bitmap pixels at a zoom in percent, cut
// toward zero; a zoom that is not a positive number counts as 100 %.
int32_t BitmapLength(int64_t clientPixels, double zoomPercent) {
  const long double factor = zoomPercent > 0 ? static_cast<long double>(zoomPercent) / 100 : 1.0L;
  return TruncClamp32(static_cast<long double>(clientPixels) / factor);
}

void FocusIfPossible(TWinControl& control) {
  if (control.CanFocus() && !control.Focused()) control.SetFocus();
}

// A length in client pixels as bitmap pixels at a zoom in percent, rounded
// up, so that the bitmap length shown at that zoom holds the client length.
int32_t BitmapLengthUp(int64_t clientPixels, double zoomPercent) {
  const long double factor = zoomPercent > 0 ? static_cast<long double>(zoomPercent) / 100 : 1.0L;
  return TruncClamp32(std::ceil(static_cast<long double>(clientPixels) / factor));
}

// Moves a memo's lent parts (text, indexes, records) from one record to another.
void MoveMemoParts(TIMVItemRecord& from, TIMVItemRecord& to) noexcept {
  to.Text = std::move(from.Text);
  to.MemoCharFormats = std::move(from.MemoCharFormats);
  to.MemoFormats = std::move(from.MemoFormats);
  from.MemoFormats.clear();
}

}  // namespace
}  // namespace detail

void TImagingVect::TIMVMemoLoanDeleter::operator()(TIMVMemoLoan* Loan) const { delete Loan; }

void TImagingVect::StartTextEdit() {
  const TIMVTableUse inUse(ObjectTable);
  ObjectHandle h = EditedObject == kHandleNewest ? ObjectCount() - 1 : EditedObject;
  // An edit still under way ends first: its editor holds that object's text.
  if (TextEditActive >= 0) EndTextEdit();
  EditedObject = -1;
  if (h < 0 || h >= ObjectCount()) return;
  const TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
  const TIMVEditor editor = KindDesc(r.Kind).Editor;
  if (r.Editable == 0 || editor == TIMVEditor::None) return;
  EditedObject = h;
  TextEditActive = h;
  TextEditIsMemo = editor == TIMVEditor::Memo;
  try {
    if (!TextEditIsMemo) {
      TIMEdit& e = *TextEditor;
      e.SetParent(this);
      e.SetAutoSize(false);
      e.SetBorderStyle(bsNone);
      e.SetCtl3D(false);
      UpdateTextEditor();
      ApplyLocaleCharset();
      e.OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) { TextEditorKeyDown(Sender, Key, Shift); };
      e.OnChange = [this](TObject* Sender) { TextEditorChange(Sender); };
      TIMVItemRecord& edited = ObjectTable[static_cast<size_t>(h)];
      const std::string* text = edited.Text.get();
      e.SetText(text ? *text : std::string());
      // The editor opens on a box that holds the whole text.
      FitTextBox(edited, e.Text(), false);
      UpdateTextEditor();
      e.SetVisible(true);
      // Escape takes back the user's last change only: a text equal to the
      // editor's last one is not set again and would keep that edit's step.
      e.ClearUndo();
      detail::FocusIfPossible(e);
    } else {
      TIMTextControl& m = *MemoEditor;
      m.BackgroundBitmap = GetBackBufferBitmap();
      m.SetParent(this);
      UpdateTextEditor();
      ApplyLocaleCharset();
      m.OnKeyDown = [this](TObject* Sender, uint16_t& Key, TShiftState Shift) { MemoEditorKeyDown(Sender, Key, Shift); };
      detail::MoveMemoParts(ObjectTable[static_cast<size_t>(h)], EditedMemoData);
      MemoLoan = decltype(MemoLoan)(std::make_unique<TIMVMemoLoan>(EditedMemoData, m).release());
      m.Reset();
      m.SetVisible(true);
      detail::FocusIfPossible(m);
    }
    if (OnActivateTextEdit) OnActivateTextEdit(this);
  } catch (...) {
    // The object keeps its text and memo data; no editor is left showing.
    const ObjectHandle failed = TextEditActive;
    TextEditActive = -1;
    EditedObject = -1;
    if (MemoLoan) MemoLoan->Return();
    MemoLoan.reset();
    if (TextEditIsMemo && failed >= 0 && failed < ObjectCount())
      detail::MoveMemoParts(EditedMemoData, ObjectTable[static_cast<size_t>(failed)]);
    if (TextEditor.Made()) TextEditor->SetVisible(false);
    MemoEditor->SetVisible(false);
    MemoEditor->BackgroundBitmap = nullptr;
    throw;
  }
}

void TImagingVect::EndTextEdit() {
  const TIMVTableUse inUse(ObjectTable);
  const ObjectHandle h = TextEditActive;
  if (h < 0) return;
  TextEditActive = -1;
  const bool known = h < ObjectCount();
  if (!TextEditIsMemo) {
    TIMEdit& e = *TextEditor;
    if (known) {
      TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
      r.Text = std::make_unique<std::string>(e.Text());
      if (!DestroyingControl) FitTextBox(r, *r.Text, false);
    }
    e.SetVisible(false);
  } else {
    TIMTextControl& m = *MemoEditor;
    // The loan goes back (and the data to the object) also when a step
    // here raises.
    struct Give {
      TImagingVect& v;
      ObjectHandle h;
      bool known;
      ~Give() {
        if (v.MemoLoan) v.MemoLoan->Return();
        v.MemoLoan.reset();
        TIMVItemRecord gone;
        detail::MoveMemoParts(v.EditedMemoData, known ? v.ObjectTable[static_cast<size_t>(h)] : gone);
      }
    };
    {
      Give give{*this, h, known};
      m.CompactFormats();
      if (known) {
        TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
        if (!DestroyingControl && r.AutoSize != 0)
          r.Y2 = ClampTo32(int64_t{r.Y1} + detail::BitmapLength(m.ClientHeight(), ZoomY));
      }
    }
    m.BackgroundBitmap = nullptr;
    m.SetVisible(false);
  }
  if (OnDeactivateTextEdit) OnDeactivateTextEdit(this);
  if (!DestroyingControl) detail::FocusIfPossible(*this);
  DoVectorialChanged();
}

void TImagingVect::EndTextEditing() {
  EndTextEdit();
  EditedObject = -1;
}

void TImagingVect::UpdateTextEditor() {
  const TIMVTableUse inUse(ObjectTable);
  const ObjectHandle h = TextEditActive;
  if (h < 0 || h >= ObjectCount()) return;
  const TIMVItemRecord& r = ObjectTable[static_cast<size_t>(h)];
  const int32_t x1 = ImageToScreenX(r.X1), y1 = ImageToScreenY(r.Y1);
  const int32_t w = ClampTo32(int64_t{ImageToScreenX(r.X2)} - x1);
  const int32_t hgt = ClampTo32(int64_t{ImageToScreenY(r.Y2)} - y1);
  const std::string face = r.Font ? LogFontFace(*r.Font) : Font.Name;
  const int32_t lfHeight = r.Font ? r.Font->lfHeight : 0;
  if (!TextEditIsMemo) {
    TIMEdit& e = *TextEditor;
    e.SetBounds(x1, y1, w, hgt);
    TFont f = e.Font;
    f.Color = r.PenColor;
    // Record heights may be anything: the engine holds glyphs to its
    // largest size, and the product is kept in range here.
    f.SetHeight(lfHeight != 0 ? TruncClamp32(static_cast<long double>(lfHeight) * ZoomY / 100) : hgt);
    f.Name = face;
    f.Style = GetObjectFontStyles(h);
    f.Charset = Font.Charset;
    e.SetFont(f);
    e.Color = r.BrushStyle == bsSolid ? r.BrushColor : GetBackground();
    e.Invalidate();
  } else {
    TIMTextControl& m = *MemoEditor;
    m.SetBounds(x1, y1, ClampTo32(int64_t{w} + 1), ClampTo32(int64_t{hgt} + 1));
    m.MarginLeft = r.MemoMargins[0];
    m.MarginTop = r.MemoMargins[1];
    m.MarginRight = r.MemoMargins[2];
    m.MarginBottom = r.MemoMargins[3];
    m.DefaultFont.Name = face;
    m.DefaultFont.Style = GetObjectFontStyles(h);
    m.DefaultFont.Color = r.PenColor;
    m.DefaultFont.SetHeight(lfHeight);
    m.DefaultFont.Charset = Font.Charset;
    m.DefaultBrush.Color = r.BrushColor;
    m.DefaultBrush.Style = BrushStyleOf(r.MemoBackStyle);
    m.DefaultAlignment = r.TextAlign <= imtaJustify ? static_cast<TIMTextAlign>(r.TextAlign) : imtaLeft;
    m.BackgroundBrush.Color = r.BrushColor;
    m.BackgroundBrush.Style = BrushStyleOf(r.BrushStyle);
    m.AutoHeight = r.AutoSize != 0;
    m.LineSpacing = r.MemoLineSpacing;
    m.BorderPen.Color = r.MemoBorderColor;
    m.BorderPen.Style = PenStyleOf(r.MemoBorderStyle);
    m.FixedLineHeight = r.MemoFixedLineHeight;
    m.Zoom = ZoomY / 100;
    // The back buffer's bitmap may have been made again since the start.
    m.BackgroundBitmap = GetBackBufferBitmap();
    m.SetUniformFormat(r.MemoUniformFormat != 0);
  }
}

void TImagingVect::TextEditorChange(TObject* Sender) {
  const TIMVTableUse inUse(ObjectTable);
  (void)Sender;
  const ObjectHandle h = TextEditActive;
  if (h < 0 || h >= ObjectCount() || TextEditIsMemo) return;
  FitTextBox(ObjectTable[static_cast<size_t>(h)], TextEditor->Text(), true);
  Update();
}

void TImagingVect::FitTextBox(TIMVItemRecord& R, const std::string& Text, bool Typing) {
  // Measured in the editor's font, which is the object's at the zoom shown;
  // the drawing puts the text (pen width + 1) x zoom pixels in from the
  // edge when the frame is drawn.
  Canvas().Font = TextEditor->Font;
  int64_t width = Canvas().TextWidth(Text);
  // With AutoSize one "M" more while typing, so that the next character
  // has room.
  if (Typing && R.AutoSize != 0) width += Canvas().TextWidth("M");
  const long double zx = ZoomX > 0 ? static_cast<long double>(ZoomX) / 100 : 1.0L;
  if (R.PenStyle != psClear) width += 2 * int64_t{RoundClamp32((static_cast<long double>(R.PenWidth) + 1) * zx)};
  const int32_t needX2 = ClampTo32(int64_t{R.X1} + detail::BitmapLengthUp(width, ZoomX));
  // AutoSize: the box is the text's width; otherwise it only grows when the
  // text no longer fits.
  if (R.AutoSize != 0 || needX2 > R.X2) R.X2 = needX2;
  // A font of its own height (a height of 0 follows the box) gets a box at
  // least as tall as the text.
  if (R.Font && R.Font->lfHeight != 0) {
    const int64_t height = Canvas().TextHeight(Text.empty() ? std::string("M") : Text);
    R.Y2 = std::max(R.Y2, ClampTo32(int64_t{R.Y1} + detail::BitmapLengthUp(height, ZoomY)));
  }
}

void TImagingVect::Update() {
  TImagingView::Update();
  UpdateTextEditor();
}

void TImagingVect::DoViewChange(int32_t Change) {
  TImagingView::DoViewChange(Change);
  if (IsEditingText()) UpdateTextEditor();
}
