// The program's main block: banner, command line, loading and checking the
// gallery, naming, the build with one console line per step, writing the
// definition file back. Lives in the library so tests run the same code.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gallery/MakeGalleryBib.h"

class TGallery;
class TPictureMaker;

// Writes one console line (the text without its line end).
using TLineWriter = std::function<void(const std::string& line)>;

// Prints build progress, one line per call.
class TCallbackObject {
 public:
  TCallbackObject(const TGallery& gallery, TLineWriter writeLine) : Gallery(gallery), writeLine_(std::move(writeLine)) {}
  const TGallery& Gallery;  // not owned
  // Reports of severity Error printed: something was not made.
  int32_t ErrorCount = 0;
  // Text, then "  [Index/Count]" when Index >= 0 (a colon after a "Fehler"
  // or "Warnung" without one), then a space and Argument.
  // Never sets Abort.
  void PrintProgress(const std::string& text, const std::string& argument, int32_t index, TProgressSeverity severity,
                     bool& abort);
  static std::string ProgressLine(const std::string& text, const std::string& argument, int32_t index, int32_t count);

 private:
  TLineWriter writeLine_;
};

// Exit codes of the program.
inline constexpr int kExitDone = 0;        // "Fertig." and no "Fehler" line
inline constexpr int kExitWithErrors = 1;  // finished, but something was not made (or an exception ended the run)
inline constexpr int kExitStopped = 2;     // stopped before building: usage, no such file, missing settings

struct TProgramOptions {
  // The picture maker of the build (the program's own when nullptr).
  TPictureMaker* Pictures = nullptr;
  // When the definition file is written back during a build.
  TCheckpointRule Checkpoints;
  // Set (by a signal handler) to stop the build at its next step; what was
  // made is then written back and the run ends with a "Fehler" line.
  const std::atomic<bool>* Interrupted = nullptr;
  // Set (by the signal handler alone, not by failed output) to end the
  // reading of the definition file at once: the run then stops before it
  // builds anything.
  const std::atomic<bool>* StopSignal = nullptr;
};

// Runs the program on its arguments (the program name excluded) and returns
// its exit code. Every line reaches `writeLine` with its control characters
// and the bytes that are no UTF-8 escaped (ConsoleSafeText). Exceptions that
// no step handles pass to the caller, after what was made so far has been
// written back to the definition file.
int ProgramMain(const std::vector<std::string>& args, const TLineWriter& writeLine,
                const TProgramOptions& options = {});
