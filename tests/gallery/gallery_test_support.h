// Helpers shared by the gallery tests: a temporary folder that removes itself,
// whole-file reading and writing, and a gallery fixture whose settings file
// is a fresh temporary file.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"  // PathExists

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Path + "/" + name.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& data);

// The settings file every in-process test uses (QRCL_INI points to it).
const std::string& TestSettingsFile();
// Empties the settings file, so a new gallery sees only built-in defaults.
void ResetTestSettings();
