// What a test reads of the window system: a window's retained surface, the
// composed picture of a form (what a screen would show), PNG snapshots of
// either, and a GoogleTest listener that writes the pictures of every shown
// form when a test fails, into the folder named by $QRCL_TEST_SNAPSHOTS.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/canvas/graphics.h"
#include "platform/ui/controls.h"

const TBitmap& surface(TWinControl& control);
// The window with its frame, bars and children, as ComposeWindowImage makes it.
std::unique_ptr<TBitmap> composedImage(TWinControl& window);
// Writes a 24-bit bitmap as an RGB PNG (through a temporary file renamed
// over `path`); false when it cannot be written.
bool snapshotPng(const TBitmap& picture, const std::string& path);
bool snapshotPng(TWinControl& window, const std::string& path);
// Writes the composed picture of every shown form into `folder`, named
// <prefix>-<n>.png; returns how many were written.
int snapshotShownForms(const std::string& folder, const std::string& prefix);
// Adds the failure listener to GoogleTest (once; nothing when
// $QRCL_TEST_SNAPSHOTS is unset).
void installSnapshotListener();
