// The parameters dialog's captions from the dialog word table: the form's
// own, and the words the field map gives the pages' labels. Field labels
// get a colon, the framed boxes a space on each side; tab captions, list
// items, the delay unit and the hint stay as built.
#include <type_traits>
#include <variant>

#include "imaging/dialogs/iopreviews.h"
#include "imaging/dialogs/iopreviews_fields.h"
#include "imaging/model/core/imwords.h"

void TfIOPreviews::ApplyLanguage(TMsgLanguage Language) {
  auto word = [Language](int index) { return GetDialogWord(index, Language); };
  auto field = [&](int index) { return word(index) + ":"; };
  auto framed = [&](int index) { return " " + word(index) + " "; };

  Caption = word(37);
  Label1->SetCaption(field(1));
  Label2->SetCaption(field(2));
  Button1->SetCaption(word(3));
  Button2->SetCaption(word(4));
  Button3->SetCaption(word(0));
  Button4->SetCaption(word(120));
  chkLockPreview->SetCaption(word(5));

  for (const auto& [sheet, labels] : sizeLabels_) {
    labels.OriginalCaption->SetCaption(field(43));
    labels.CompressedCaption->SetCaption(field(44));
  }
  // The pages' labels, boxes and check boxes, each with its word.
  for (const TIOPreviewsPage& page : PreviewsPages()) {
    for (const TIOPreviewsField& f : page.Fields) {
      if (f.Word < 0) continue;
      const std::string caption = f.WordStyle == TIOPreviewsWord::Framed  ? framed(f.Word)
                                  : f.WordStyle == TIOPreviewsWord::Colon ? field(f.Word)
                                                                          : word(f.Word);
      std::visit(
          [&](auto slot) {
            if constexpr (!std::is_same_v<decltype(slot), std::monostate>) {
              using T = std::remove_pointer_t<std::remove_reference_t<decltype(this->*slot)>>;
              if constexpr (std::is_same_v<T, TLabel> || std::is_same_v<T, TGroupBox> ||
                            std::is_same_v<T, TCheckBox>)
                (this->*slot)->SetCaption(caption);
            }
          },
          f.Control);
    }
  }
  CancelCaption = "&" + word(4);
}
