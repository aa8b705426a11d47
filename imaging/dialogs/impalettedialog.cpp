#include "imaging/dialogs/impalettedialog.h"

#include <algorithm>

TImagingPaletteDialog::TImagingPaletteDialog() {
  Caption = "Palette";
  BorderStyle = bsDialog;
  BorderIcons = TBorderIcons{biSystemMenu};
  SetBounds(Left(), Top(), 520, 199);
  Position = poScreenCenter;
  OnPaint = [this](TObject* sender) { FormPaint(sender); };
  OnMouseMove = [this](TObject* sender, TShiftState shift, int32_t x, int32_t y) {
    FormMouseMove(sender, shift, x, y);
  };
  OnClick = [this](TObject* sender) { FormClick(sender); };

  CancelButton = TComponent::CreateOwned<TButton>(*this);
  CancelButton->SetParent(this);
  CancelButton->SetCaption("&Cancel");
  CancelButton->ModalResult = mrCancel;
  CancelButton->Cancel = true;
  CancelButton->SetBounds(4, 136, CancelButton->Width(), CancelButton->Height());
  HighlightIndex = -1;
  AfterConstruction();
}

TImagingPaletteDialog::~TImagingPaletteDialog() {
  BeforeDestruction();
  // The button goes while the form it sits on is still whole.
  RemoveComponent(CancelButton).reset();
  CancelButton = nullptr;
}

void TImagingPaletteDialog::SetPalette(std::span<const TIMRGB> Palette, int32_t Count) {
  // A count larger than the array would read past it: only what is there is kept.
  const size_t kept = std::min(Palette.size(), static_cast<size_t>(std::max(Count, 0)));
  this->Palette.assign(Palette.begin(), Palette.begin() + static_cast<ptrdiff_t>(kept));
  PaletteCount = static_cast<int32_t>(kept);
  if (HighlightIndex >= PaletteCount) HighlightIndex = -1;
  Invalidate();
}

bool TImagingPaletteDialog::Execute() { return ShowModal() == mrOK; }

int32_t TImagingPaletteDialog::EntryAt(int32_t X, int32_t Y) const {
  // Points left of or above the first cell, and right of the last column,
  // belong to no cell (they must not fall into the next row's first one).
  if (X < 1 || Y < 1) return -1;
  const int64_t column = (int64_t{X} - 1) / kCell;
  if (column >= kColumns) return -1;
  const int64_t index = column + kColumns * ((int64_t{Y} - 1) / kCell);
  return index < PaletteCount ? static_cast<int32_t>(index) : -1;
}

TColor TImagingPaletteDialog::EntryColor(int32_t Index) const {
  const TIMRGB& e = Palette.at(static_cast<size_t>(Index));
  return RGB(e.Red, e.Green, e.Blue);
}

void TImagingPaletteDialog::FormPaint(TObject*) {
  TCanvas& canvas = Canvas();
  for (int32_t i = 0; i < PaletteCount; ++i) {
    const int32_t x = kCell * (i % kColumns);
    const int32_t y = kCell * (i / kColumns);
    canvas.Pen.Color = i == HighlightIndex ? clBlack : clWhite;
    canvas.Brush.Color = EntryColor(i);
    canvas.Rectangle(x + 1, y + 1, x + kCell, y + kCell);
  }
}

void TImagingPaletteDialog::FormMouseMove(TObject*, TShiftState, int32_t X, int32_t Y) {
  const int32_t index = EntryAt(X, Y);
  if (index < 0 || index == HighlightIndex) return;
  HighlightIndex = index;
  Invalidate();
}

void TImagingPaletteDialog::FormClick(TObject*) {
  // Before any swatch was highlighted a click picks nothing and the form stays.
  if (HighlightIndex < 0 || HighlightIndex >= PaletteCount) return;
  ChosenColor = EntryColor(HighlightIndex);
  ModalResult = mrOK;
}
