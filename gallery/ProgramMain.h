// The program's main block: banner, command line, loading and checking the
// gallery, naming, the build with one console line per step, writing the
// definition file back. Lives in the library so tests run the same code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TGallery;

// Writes one console line (the text without its line end).
using TLineWriter = std::function<void(const std::string& line)>;

// Prints build progress, one line per call.
class TCallbackObject {
 public:
  TCallbackObject(const TGallery& gallery, TLineWriter writeLine) : Gallery(gallery), writeLine_(std::move(writeLine)) {}
  const TGallery& Gallery;  // not owned
  // Text, then "  [Index/Count]" when Index >= 0, then a space and Argument.
  // Never sets Abort.
  void PrintProgress(const std::string& text, const std::string& argument, int32_t index, bool& abort);
  static std::string ProgressLine(const std::string& text, const std::string& argument, int32_t index, int32_t count);

 private:
  TLineWriter writeLine_;
};

// Runs the program on its arguments (the program name excluded) and returns
// the exit code of every orderly end, 0. Exceptions that no step handles
// pass to the caller.
int ProgramMain(const std::vector<std::string>& args, const TLineWriter& writeLine);
