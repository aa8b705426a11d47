// The pictures step's view of picture making. Every stale picture takes one
// road: PreparePicture (decode, turn, scale, sharpen, encode), inline on the
// build's thread or on workers several at a time, and then, on the build's
// thread and in list order, MakeThumbnail and MakeImage, which write the
// files and record them. The build driver only talks to TPictureMaker;
// CreatePictureMaker gives the program's maker.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "gallery/PictureWork.h"
#include "platform/gdi/canvas/readfailure.h"

class TBuildRecord;
class TImageNode;
class TMemoryReservation;

// One thumbnail or display image scaled and encoded from a loaded picture,
// ready to be written.
struct TEncodedOutput {
  bool Prepared = false;  // made at all (a copied display image needs none)
  bool Scaled = false;    // Width and Height hold the scaled size
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Jpeg;
  std::exception_ptr Error;  // what failed in scaling or encoding
};

// The display-image box (0 = no limit on that side) and quality of a picture.
struct TImageTarget {
  int32_t MaxWidth = 0;
  int32_t MaxHeight = 0;
  int32_t Quality = 0;  // -1: copy a ".jpg" source rather than re-encode
};

// How a picture's display image comes about: encoded from the loaded
// picture, the source file copied unchanged, or the source file itself
// (it already is where the display image goes, and nothing is written).
enum class TImageRoad : uint8_t { Encode, Copy, SourceItself };

// What making one picture's outputs needs to know beside its pixels,
// decided once per picture when it is prepared and carried to the steps
// that write its files.
struct TPicturePlan {
  bool Made = false;  // decided at all (a picture not prepared has none)
  TImageTarget Target;
  // The source's EXIF orientation (1 to 8); 1 for a picture turned by an
  // angle, which never looks at it.
  int32_t Orientation = 1;
  TImageRoad Image = TImageRoad::Encode;
  // The picture's size after turning, which its outputs are fitted from;
  // known once it is loaded. A JPEG source may be decoded reduced
  // (DecodeScale 2, 4 or 8: see gallery/DecodeScale.h), and its loaded
  // bitmap is then smaller than this.
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t DecodeScale = 1;
};

// A source picture prepared for its stale outputs: its size after turning,
// what the decoder found damaged, its plan, and the outputs encoded; the
// loaded bitmap is gone. A maker that makes no files (in tests) may give its
// own size.
class TSourcePicture {
 public:
  TSourcePicture();
  virtual ~TSourcePicture();
  TSourcePicture(const TSourcePicture&) = delete;
  TSourcePicture& operator=(const TSourcePicture&) = delete;
  virtual int32_t Width() const { return SourceWidth; }
  virtual int32_t Height() const { return SourceHeight; }
  // What the decoder found damaged in a file it could still decode (the
  // picture is made from what it recovered); empty when nothing. The build
  // reports it as "Fehler".
  virtual TGraphicReadFailure Damage() const { return DecoderDamage; }

  int32_t SourceWidth = 0;
  int32_t SourceHeight = 0;
  TGraphicReadFailure DecoderDamage;
  TPicturePlan Plan;
  TEncodedOutput Thumbnail;
  TEncodedOutput Image;
  // The source file's bytes as decoded, kept when the display image is the
  // source copied.
  std::vector<uint8_t> JpegFile;
  // The bytes this prepared picture holds until it is written: the encoded
  // outputs and the copied file.
  int64_t HeldBytes() const;
  // What is reserved from the memory budget for them while the picture
  // waits to be written (a picture prepared on a worker); none else.
  std::unique_ptr<TMemoryReservation> Reservation;
};

class TPictureMaker {
 public:
  virtual ~TPictureMaker() = default;
  // The picture loaded (after rotation) and the work of its stale outputs
  // that touches nothing shared: decoding, scaling and encoding. Only reads
  // the picture, so that it may run on a worker thread. A file the decoder
  // rejects raises; the build reports it as "Fehler beim Lesen von" with the
  // exception's message and goes on. The program's maker raises as well for
  // a missing source file and for an image that cannot be turned into a
  // bitmap, so that neither is passed over in silence; nullptr makes the
  // build skip the picture without a report.
  virtual std::unique_ptr<TSourcePicture> PreparePicture(const TPictureWork& work) = 0;
  // Write one file each from the prepared picture and record it in the
  // picture (work.Picture) through the tracked setters of `build`, reporting
  // and recording exactly what making it from the loaded picture would;
  // failures are reported with "Fehler" and never raised.
  virtual void MakeThumbnail(TBuildRecord& build, const TPictureWork& work, int32_t position,
                             TSourcePicture& source) = 0;
  virtual void MakeImage(TBuildRecord& build, const TPictureWork& work, int32_t position, TSourcePicture& source) = 0;

  // Why the picture's source file cannot be read, worded as PreparePicture's
  // failure would be ("Die Datei existiert nicht"), found without decoding
  // it; empty when it can be read. Asked for the pictures a build does not
  // load, so that a source that is gone is named in every mode.
  virtual std::string SourceProblem(const TImageNode& picture) { return {}; }
  // Why no run can make the picture from its source as the file is now (it
  // cannot be opened, or the decoder rejects it: an empty ".jpg", say),
  // worded as PreparePicture's failure would be; empty when a run may. It
  // reads the file as far as the decoder's first step (a JPEG's header),
  // so it is asked only of pictures that block an HTML-only build.
  virtual std::string ReadProblem(const TImageNode& picture) { return SourceProblem(picture); }

  // Whether PreparePicture may run on worker threads, several pictures at a
  // time; else it runs on the build's thread, one picture at a time.
  virtual bool PreparesInParallel() const { return false; }
  // The memory PreparePicture takes at its peak for this picture, judged
  // before it is decoded (from the file's header); reserved from the memory
  // budget while it runs on a worker. 0 when nothing is known.
  virtual int64_t PictureMemory(const TImageNode& picture) { return 0; }
};

// The maker the program builds with.
std::unique_ptr<TPictureMaker> CreatePictureMaker();
