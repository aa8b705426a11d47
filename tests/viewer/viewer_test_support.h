// The viewer's tests: the imaging library started once per test program, a
// two-colour picture written as PNG, and running the viewer program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/session.h"
#include "viewer/viewerform.h"

// A 120 x 80 PNG, red on the left half and blue on the right, in a fresh
// folder of its own (named after folderName, the test and the process);
// returns the picture's path.
std::string TwoColourPicture(const std::string& folderName);
// The viewer's window of w x h showing `files`, shown and opened on the
// session's window system, printing nothing.
std::unique_ptr<TViewerForm> OpenViewerForm(Session& session, const std::vector<std::string>& files, int32_t w,
                                            int32_t h);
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
