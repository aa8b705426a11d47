// The palette picker: a small form showing up to 256 colours as swatches of
// a 16-pixel grid, 32 to a row. Moving the mouse over a swatch highlights it;
// a click takes the highlighted colour and closes the form.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/model/core/imdefs.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls.h"

class TImagingPaletteDialog : public TForm {
 public:
  // Swatch grid: 16 pixels a cell, 32 cells a row.
  static constexpr int32_t kCell = 16;
  static constexpr int32_t kColumns = 32;

  // Built in code; an owner takes it with TComponent::CreateOwned.
  TImagingPaletteDialog();
  ~TImagingPaletteDialog() override;

  // The highlighted entry, -1 for none.
  int32_t HighlightIndex = -1;
  // The dialog's own copy of the colours shown.
  std::vector<TIMRGB> Palette;
  int32_t PaletteCount = 0;
  TButton* CancelButton = nullptr;
  // The colour picked by the last Execute that returned true.
  TColor ChosenColor = 0;

  // Keeps a copy of the first Count entries, at most as many as the array
  // holds (a negative count keeps none).
  void SetPalette(std::span<const TIMRGB> Palette, int32_t Count);
  // Shows the form modally; true when a swatch was clicked, ChosenColor
  // then holding its colour. Cancel, Escape or closing the form leave
  // ChosenColor as it was.
  bool Execute();

  // The entry whose cell holds the client point (X, Y): cell column
  // (X - 1) div 16 and row (Y - 1) div 16; -1 for a point left of or above
  // the grid, right of its 32nd column or past the last entry.
  int32_t EntryAt(int32_t X, int32_t Y) const;
  // The colour of an entry as a TColor.
  TColor EntryColor(int32_t Index) const;

  // The form's handlers (OnPaint, OnMouseMove, OnClick).
  void FormPaint(TObject* Sender);
  void FormMouseMove(TObject* Sender, TShiftState Shift, int32_t X, int32_t Y);
  void FormClick(TObject* Sender);
};
