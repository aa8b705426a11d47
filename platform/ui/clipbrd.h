// Clipboard formats by name. Names are given numbers from 0xC000 on, the same
// number for the same name (letter case ignored) for the life of the process,
// as the system's registry of clipboard formats does. A console program has
// no clipboard contents: opening the clipboard always fails.
#pragma once

#include <cstdint>
#include <string>

// The number of a named format, registering the name on first use; 0 for an
// empty name.
uint32_t RegisterClipboardFormat(const std::string& name);
// The name registered for `format`, empty when there is none.
std::string GetClipboardFormatName(uint32_t format);
// Always false here: there is no clipboard to open.
bool OpenClipboard();
void CloseClipboard();
