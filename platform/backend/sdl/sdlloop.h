// Choosing the window backend at run time and running the window system on
// it. Headless is the default: a program opens a display only when asked,
// by its own switch or by QRCL_BACKEND=sdl in the environment.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/backend/backend.h"

// "headless" or "sdl"; an empty name takes $QRCL_BACKEND, and an unset one
// headless. Throws std::runtime_error for another name or when the SDL
// backend cannot open a display.
std::unique_ptr<Backend> MakeBackend(const std::string& name);

// Runs the window system until `done` says so: the backend's input, then
// ProcessMessages, then a wait until the next timer is due. False when the
// backend was asked to quit (by the desktop's session, not by the close
// button of a window, which closes its form) or the loops were asked to end.
bool RunMessageLoop(Backend& backend, const std::function<bool()>& done);

// Asks every message loop, running or to come, to end (each returns false
// within the backend's longest wait). Safe in a signal handler: it only
// sets a lock-free flag.
void RequestMessageLoopEnd();
bool MessageLoopEndRequested();
