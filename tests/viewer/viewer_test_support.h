// The viewer's tests: the imaging library started once per test program, a
// two-colour picture written as PNG, and running the viewer program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "platform/testing/session.h"
#include "viewer/viewerform.h"

// A 120 x 80 PNG, red on the left half and blue on the right, in a fresh
// folder of its own (named after folderName, the test and the process);
// returns the picture's path.
std::string TwoColourPicture(const std::string& folderName);
// The viewer's arguments for a window of w x h showing `files`.
TViewerArgs WindowArgs(std::vector<std::string> files, int32_t w, int32_t h);
// The viewer's window of w x h showing `files`, shown and opened on the
// session's window system, printing nothing.
std::unique_ptr<TViewerForm> OpenViewerForm(Session& session, const std::vector<std::string>& files, int32_t w,
                                            int32_t h);
// A TIFF of `pages` pages, page i (from 0) 20 + 10 i pixels wide and 16 high.
void WritePagesTiff(const std::string& path, int32_t pages);
// Runs a shell command; its standard output, and its exit status in `status`.
std::string RunCommand(const std::string& command, int& status);
// The viewer program's path.
std::string ViewerProgram();
// A file's bytes ("" when it cannot be read); writing replaces the file.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Whether an outside tool is on the PATH.
bool HasTool(const char* tool);
// A viewer form made from `args`, shown and opened as the program does,
// printing into `print` (nothing when empty); `opened` tells what Open said.
std::unique_ptr<TViewerForm> ShowViewer(Session& session, const TViewerArgs& args, bool& opened,
                                        std::function<void(const std::string&)> print = {});
// The same on a session of its own, with a driver: `ok` tells what Open
// said, `printed` keeps what the window printed.
struct ViewerWindow {
  Session session;
  Driver driver{session};
  // Made before the form, which prints while it opens.
  std::string printed;
  bool ok = false;
  std::unique_ptr<TViewerForm> form;

  explicit ViewerWindow(const TViewerArgs& args);
};
