// Helpers shared by the gallery tests: a temporary folder that removes itself,
// whole-file reading and writing, and a gallery fixture whose settings file
// is a fresh temporary file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"  // PathExists
#include "platform/gdi/canvas/graphics.h"
#include "tests/support/temp_folder.h"

// A fresh temporary folder, removed with everything in it at the end.
using TempDir = TempFolder;

std::string ReadWholeFile(const std::string& path);
// Raises std::runtime_error when the file cannot be written.
void WriteWholeFile(const std::string& path, const std::string& data);
// Makes `folder` (and its parents) with the two plainest templates in it:
// index.htm ("##THUMBS##") and page.htm ("##IMAGE##").
void WritePlainTemplates(const std::string& folder);
// Writes a JPEG picture of `width` x `height` pixels (colour ramps across
// and down) at quality 90.
void WriteRampJpeg(const std::string& path, int width, int height);
// The pixels of JPEG bytes, as the class library's JPEG graphic decodes
// them (pf24bit).
std::unique_ptr<TBitmap> DecodeJpegBytes(const std::vector<uint8_t>& jpeg);

// The settings file every in-process test uses (QRCL_INI points to it).
const std::string& TestSettingsFile();
// Empties the settings file, so a new gallery sees only built-in defaults.
void ResetTestSettings();
