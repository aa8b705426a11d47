// The program's console lines. They go to standard output; when that cannot
// be written any more (the reader of a pipe has ended, as after Ctrl-C on
// "qrcl g.gdf | tee log" or on leaving "less"; a full disk; a closed
// standard output), the run does not end there: it is asked to stop at its
// next step as on Ctrl-C, so that what was made is still written back, one
// "Fehler" line on standard error says what happened, and the lines that
// follow go there too.
#pragma once

#include <atomic>
#include <string>

class TConsoleWriter;

class TConsoleLines {
 public:
  // `stop` is the run's stop request (the one Ctrl-C sets).
  TConsoleLines(TConsoleWriter& out, TConsoleWriter& err, std::atomic<bool>& stop)
      : out_(out), err_(err), stop_(stop) {}
  TConsoleLines(const TConsoleLines&) = delete;
  TConsoleLines& operator=(const TConsoleLines&) = delete;

  // Never raises.
  void WriteLine(const std::string& line);
  // Standard output failed; the system's error number then, else 0.
  int OutputError() const { return outputError_.load(); }

  // The "Fehler" line for an output that failed with `error`.
  static std::string OutputFailureText(int error);

 private:
  TConsoleWriter& out_;
  TConsoleWriter& err_;
  std::atomic<bool>& stop_;
  std::atomic<int> outputError_{0};
  // Standard error failed as well: nothing is written any more.
  bool silent_ = false;
};
