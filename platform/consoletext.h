// What qrcl writes to a terminal is text, never control: a file name may
// hold any byte but "/" and NUL, and an escape sequence in one (a picture
// named "x\e]0;PWNED\a.jpg") would set the terminal's title or clear its
// screen when printed. Every console line passes through here first.
#pragma once

#include <string>
#include <string_view>

// `line` with every control character (C0, DEL and the C1 range) written as
// "\xNN" (its code in two upper-case hexadecimal digits), and every byte
// that is not part of well-formed UTF-8 (a file name in Latin-1, say)
// written the same way; all else is kept. A line with neither comes back
// unchanged.
std::string ConsoleSafeText(std::string_view line);
