// What a program with windows does when its X server goes away (killed, or
// the ssh session that carried it dropped): it ends at once with one line
// on standard error and status 1. Xlib's own handler would call exit(),
// whose handlers then wait in SDL for replies from the dead connection
// for ever; nothing may talk to the display once it is gone.
#pragma once

// On SDL's video driver "x11" (started): installs the handler Xlib calls
// when its connection breaks, and one for failed requests that, unlike
// Xlib's own, ends nothing (a request about a window already gone is
// passed over). Does nothing for other drivers.
void EndWhenDisplayIsLost(const char* videoDriver);
