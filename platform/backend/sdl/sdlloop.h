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
// The wait ends only with input, a timer, a message from another thread or
// a wake: a `done` that waits for a time needs a timer due then.
bool RunMessageLoop(Backend& backend, const std::function<bool()>& done);

// Asks every message loop, running or to come, to end (each returns false
// as soon as its backend's wait wakes). Safe in a signal handler: it sets a
// lock-free flag and writes a byte to the wake descriptor.
void RequestMessageLoopEnd();
bool MessageLoopEndRequested();
// The descriptor (a pipe's writing end, or -1 for none) whose byte wakes a
// backend waiting for input; each call of WakeMessageLoop writes one byte.
// Async-signal-safe, as RequestMessageLoopEnd uses it.
void SetMessageLoopWakeDescriptor(int Fd);
void WakeMessageLoop();
