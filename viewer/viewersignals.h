// Ending the viewer from outside: SIGTERM and SIGINT (Ctrl+C in its
// terminal) ask every window loop to end, and the run ends as when its
// window is closed, nothing asked. Should the program not get there within
// half a second (a long load, a scripted run), or at a second signal, the
// process ends at once.
#pragma once

// Installs the handlers; call before the window system starts (SDL leaves
// handlers it finds in place).
void InstallViewerSignals();
// After the run a signal ended: the process dies of that signal, as a
// shell expects of a program it interrupted. Returns only for no signal.
void EndAsSignalled();
