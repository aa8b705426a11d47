// The pictures a viewer run steps through, and opening one of them: the
// files named on the command line in their order, each folder standing for
// the pictures in it; a picture is read by its content, the extension
// deciding only when the content names no format, and a failure comes back
// as a reason a person can read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"

class TImagingIO;

// Paths in the order given; a folder becomes its pictures (regular files
// whose extension names a picture format, or whose content is one),
// ordered by name as file managers order them: letter case aside, runs of
// digits compared as numbers (IMG_2 before img_5 before IMG_10). A folder without pictures stays in the list as itself, so that
// opening it says so.
std::vector<std::string> ListPictures(const std::vector<std::string>& Paths);

// Orders two names as a person counts: digit runs by their value, letters
// whatever their case (names that differ only there: capitals first).
bool NaturalLess(const std::string& A, const std::string& B);

struct TPictureLoad {
  bool Ok = false;
  // The picture's own size, upright. A JPEG read reduced (see
  // TPictureRequest) is this size while the working bitmap is smaller.
  int32_t Width = 0, Height = 0;
  bool Reduced = false;
  std::string Reason;  // why not, one line ("No such file or directory")
  int32_t Pages = 0;   // images in the file as the reader reports them; 0: not reported
  int32_t Page = 0;    // the image read (a reader may take another than the one asked for)
  // Ok, but the reader made the picture from damaged data (the rest left
  // blank or grey): its note ("the data end after row 96 of 192"); "" when sound.
  std::string Damage;
  // The file as it was when it was read (a file written anew, or another
  // file put in its place under the same name, has another stamp).
  TFileStamp Stamp;
};

// How a picture is to be read.
struct TPictureRequest {
  // The box the picture will be fitted into (0: none). A JPEG that shrinks
  // to at most half its size there is decoded at the smallest of its
  // reductions (1/2, 1/4, 1/8) that is still at least the fitted size: a
  // fraction of the work and the memory of the whole picture, and much the
  // same picture once it is smoothed down to the fitted size (no shift of
  // brightness, fine texture not pixel for pixel).
  int32_t FitWidth = 0, FitHeight = 0;
  // Pixels described by an embedded ICC profile are converted to sRGB.
  bool ManageColours = false;
};

// Reads image Page (from 0) of File into the I/O component's working
// bitmap. Never raises: a missing, unreadable or damaged file, a folder
// or a format nobody reads gives Ok false with the reason, and the working
// bitmap may then hold anything. A picture made from damaged data is Ok
// with its reader's note in Damage.
TPictureLoad LoadPicture(TImagingIO& IO, const std::string& File, int32_t Page, const TPictureRequest& Request = {});

// Whether File has an image Page (from 0) as far as its header tells,
// without reading pixels. The working bitmap stays as it is.
bool HasPicturePage(TImagingIO& IO, const std::string& File, int32_t Page);
