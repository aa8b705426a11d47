// The field map of the parameters dialog: for every format its pages, and
// on each page its controls in creation order, each with where it sits,
// its caption word, the working-copy field it edits, the parameter field
// that value comes from and goes back to, and the range of a typed number.
// Loading, showing, following a change, previewing, writing back, building
// the pages and their captions are loops over this map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "imaging/dialogs/iopreviews.h"

// The control a row makes, as a member of the dialog.
using TIOPreviewsSlot =
    std::variant<std::monostate, TLabel* TfIOPreviews::*, TGroupBox* TfIOPreviews::*, TEdit* TfIOPreviews::*,
                 TComboBox* TfIOPreviews::*, TCheckBox* TfIOPreviews::*, TPanel* TfIOPreviews::*,
                 TTrackBar* TfIOPreviews::*, TUpDown* TfIOPreviews::*>;

// A working-copy field and the parameter field of the same type it is
// loaded from and written to (Param nullptr: the dialog's own value).
template <class T>
struct TIOPreviewsLink {
  T TIOPreviewsWorkingCopy::*Work = nullptr;
  T TIOParamsFields::*Param = nullptr;
};
using TIOPreviewsValue =
    std::variant<std::monostate, TIOPreviewsLink<int32_t>, TIOPreviewsLink<uint8_t>, TIOPreviewsLink<double>,
                 TIOPreviewsLink<std::string>, TIOPreviewsLink<TIMRGB>, TIOPreviewsLink<TTiffLzwDecompressor>,
                 TIOPreviewsLink<TTiffLzwCompressor>, TIOPreviewsLink<TGifLzwDecodeProc>,
                 TIOPreviewsLink<TGifLzwEncodeProc>>;

// How the control shows the value.
enum class TIOPreviewsShow : uint8_t {
  None,         // a decoration, or a value without a control of its own
  Number,       // an edit holding a whole number (with its slider or up-down partner)
  Thousandths,  // an edit and slider holding the value x 1000
  Text,         // an edit holding a text
  Index,        // a list: the entry's index is the value
  IndexPlusOne, // a list: the entry's index + 1 is the value (the GIF bits)
  Flag,         // a list whose entries after the first mean 1
  TiffCompression,  // the compression list (its entries depend on the LZW encoder)
  Check,        // a check box: 0 or 1
  Swatch,       // a colour panel
};

// What a value takes part in.
enum TIOPreviewsUse : uint8_t {
  fuLoad = 1,      // copied from the parameters into the working copy
  fuWrite = 2,     // written back by OK and Apply
  fuPreview = 4,   // given to the writer of the preview
  fuCompared = 8,  // a change of it makes a new preview; others are stored as they come
  fuInRange = 16,  // loaded and written only while Low..High holds it
};

// How a caption is made from its word of the dialog word table.
enum class TIOPreviewsWord : uint8_t { Plain, Colon, Framed };

struct TIOPreviewsField {
  TIOPreviewsSlot Control;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  // Made inside the page's last group box rather than on the sheet.
  bool InGroup = false;
  // The caption as built, and the word that replaces it (-1: none).
  const char* Caption = "";
  int16_t Word = -1;
  TIOPreviewsWord WordStyle = TIOPreviewsWord::Colon;
  std::vector<const char*> Items;
  // Hidden in the simplified layout (the advanced settings of the pages
  // both layouts share).
  bool Advanced = false;
  TIOPreviewsShow Show = TIOPreviewsShow::None;
  TIOPreviewsValue Value;
  uint8_t Uses = 0;
  // A typed number: what a text that is no number stands for, and the range
  // the value is held to; a slider's or up-down's range.
  int32_t Fallback = 0, Low = 0, High = 0;
  // The partner of a number edit: a slider (ticks every Frequency) or
  // up-down buttons placed at the edit's right edge.
  TIOPreviewsSlot Partner;
  int32_t PartnerLeft = 0, PartnerTop = 0, PartnerWidth = 0, PartnerHeight = 0, Frequency = 0;
  int32_t PartnerHigh = 0;  // the up-down's range is 0..PartnerHigh
  bool Thousands = true;
};

// One tab sheet and the controls on it.
struct TIOPreviewsPage {
  TTabSheet* TfIOPreviews::*Sheet = nullptr;
  const char* Caption = "";
  // The page's size labels on the rows of the simplified layout.
  bool SimplifiedRows = false;
  std::vector<TIOPreviewsField> Fields;
  // A page whose settings depend on each other follows its changes itself
  // (nullptr: the plain rule of PageChange); Follow shows what no single
  // field shows, after the page is shown and after each plain change.
  void (TfIOPreviews::*Change)(TObject* Sender) = nullptr;
  void (TfIOPreviews::*Follow)() = nullptr;
};

// What a format does beyond its one-to-one fields.
struct TIOPreviewsFormatSteps {
  // After the fields were loaded: values that come from several parameters.
  void (*Load)(const TIOParamsVals& Params, TIOPreviewsWorkingCopy& Work) = nullptr;
  // After the fields were written back (or given to the preview's writer).
  void (*Write)(const TIOPreviewsWorkingCopy& Work, TIOParamsVals& Params) = nullptr;
  void (*Preview)(const TIOPreviewsWorkingCopy& Work, TIOParamsVals& Params) = nullptr;
};

// What the result view shows: the file read back (JPEG, JPEG 2000), or the
// source reduced to the colours chosen: to a palette of that many colours
// (GIF, PNG, TGA), converted to that count (BMP, PCX), or for TIFF gray for
// the gray photometric entries of 8 bits and otherwise a palette below the
// CMYK entry.
enum class TIOPreviewsResult : uint8_t { Decoded, Reduced, Converted, Tiff };

// A format: its page bit, the file kind OK sets, the kind whose writer
// measures the preview, and its pages (full, simplified; the same sheet
// when the format has one page only).
struct TIOPreviewsFormat {
  uint16_t PageBit = 0;
  int32_t WrittenKind = 0;
  int32_t PreviewKind = 0;
  TIOPreviewsResult Result = TIOPreviewsResult::Reduced;
  int32_t FullPage = -1, SimplifiedPage = -1;  // indexes into PreviewsPages()
  TIOPreviewsFormatSteps Steps;
};

// The pages in tab order, and the formats in the order of the dialog's
// page activation (JPEG, TIFF, GIF, BMP, PCX, PNG, TGA, JPEG 2000).
const std::vector<TIOPreviewsPage>& PreviewsPages();
// A typed number: the field's fallback when the text is not one, held to
// the field's range.
int32_t TypedNumber(const TEdit& Edit, const TIOPreviewsField& Field);
const std::vector<TIOPreviewsFormat>& PreviewsFormats();

// Entry `index` of a table of sample layouts (one per entry of a colour
// list); the last entry for an index outside the table.
template <size_t N>
TIOPreviewsLayout Pick(const TIOPreviewsLayout (&table)[N], int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= N) return table[N - 1];
  return table[index];
}
