// The pictures step's view of picture making: loading a source picture once
// and making its thumbnail and display image from it. The build driver only
// talks to TPictureMaker; CreatePictureMaker gives the program's maker.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/canvas/readfailure.h"

class TMaker;
class TImageNode;

// A source picture loaded for one picture's outputs (after rotation).
class TSourcePicture {
 public:
  virtual ~TSourcePicture() = default;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  // What the decoder found damaged in a file it could still decode (the
  // picture is made from what it recovered); empty when nothing. The build
  // reports it as "Fehler".
  virtual TGraphicReadFailure Damage() const { return {}; }
};

class TPictureMaker {
 public:
  virtual ~TPictureMaker() = default;
  // The loaded picture. A file the decoder rejects raises; the build reports
  // it as "Fehler beim Lesen von" with the exception's message and goes on.
  // The program's maker raises as well for a missing source file and for an
  // image that cannot be turned into a bitmap, so that neither is passed
  // over in silence; nullptr makes the build skip the picture without a
  // report.
  virtual std::unique_ptr<TSourcePicture> LoadPicture(TImageNode& picture) = 0;
  // Write one file each and record it in the picture through the maker's
  // tracked setters; failures are reported with "Fehler" and never raised.
  virtual void MakeThumbnail(TMaker& maker, TImageNode& picture, int32_t position, TSourcePicture& source) = 0;
  virtual void MakeImage(TMaker& maker, TImageNode& picture, int32_t position, TSourcePicture& source) = 0;

  // Why the picture's source file cannot be read, worded as LoadPicture's
  // failure would be ("Die Datei existiert nicht"), found without decoding
  // it; empty when it can be read. Asked for the pictures a build does not
  // load, so that a source that is gone is named in every mode.
  virtual std::string SourceProblem(const TImageNode& picture) { return {}; }

  // Whether PreparePicture may run on worker threads, several pictures at a
  // time, in place of LoadPicture.
  virtual bool PreparesInParallel() const { return false; }
  // LoadPicture together with the work of the picture's stale outputs that
  // touches nothing shared (decoding, scaling, encoding), for MakeThumbnail
  // and MakeImage to finish on the build's thread: they then report, write
  // and record exactly what they would from a loaded picture. Runs on a
  // worker thread and only reads the picture; raises as LoadPicture does.
  virtual std::unique_ptr<TSourcePicture> PreparePicture(const TImageNode& picture) { return nullptr; }
  // The memory PreparePicture takes at its peak for this picture, judged
  // before it is decoded (from the file's header); reserved from the memory
  // budget while it runs. 0 when nothing is known.
  virtual int64_t PictureMemory(const TImageNode& picture) { return 0; }
};

// The maker the program builds with.
std::unique_ptr<TPictureMaker> CreatePictureMaker();
