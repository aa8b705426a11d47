// The German wording of what a picture decoder could not read, from one
// table keyed by the decoder's tag: every reader's reason reaches the user
// as a German sentence with the numbers it names ("Die Datei endet nach
// 3.000 von 240.000 Bytes der Bilddaten"). Only a reason no tag covers (a
// third-party library's own text) is quoted as the decoder gives it.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/canvas/readfailure.h"

// One row: a tag and its wording for 0, 1, 2 and 3 numbers (nullptr where
// the tag never comes with that many). In a wording, {F-} stands for the
// format and a hyphen ("TIFF-", nothing when the format is unknown), {n1}
// for the first number with thousands separators, {d1} for it in plain
// digits, {x1} for it as a hexadecimal byte ("0x4a"), {q} for the
// decoder's own text as ' (Meldung des Decoders: "...")' (nothing when it
// has none).
struct TReadFailureRow {
  const char* Tag;
  const char* Wording[4];
};
const std::vector<TReadFailureRow>& ReadFailureRows();

// The sentence for a decoder's failure: the row of its tag with the most
// numbers it has, else that the picture cannot be read, with the decoder's
// own text.
std::string GermanReadFailure(const TGraphicReadFailure& failure);
// The same for damage in a picture the decoder could still make; without a
// row, that the readable part is shown.
std::string GermanReadDamage(const TGraphicReadFailure& damage);
