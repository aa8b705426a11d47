// The clipboard: format names and the contents. Names are given numbers from
// 0xC000 on, the same number for the same name (letter case ignored) for the
// life of the process, as the system's registry of clipboard formats does.
//
// The contents live in this process: one owner window at a time holds the
// clipboard open, and a map {format -> global block} keeps what was put on
// it. A block handed to SetClipboardData belongs to the clipboard from then
// on (EmptyClipboard or a later block of the same format frees it); a block
// read with GetClipboardData stays the clipboard's, and the reader must not
// free it. Nothing is rendered late: a null block is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/handles.h"

// Standard formats.
constexpr uint32_t CF_TEXT = 1;

// The number of a named format, registering the name on first use; 0 for an
// empty name.
uint32_t RegisterClipboardFormat(const std::string& name);
// The name registered for `format`, empty when there is none.
std::string GetClipboardFormatName(uint32_t format);

// Opens the clipboard for `owner` (0: the calling task). Fails while another
// owner holds it open; an owner that holds it already gets true again.
bool OpenClipboard(HWND owner = 0);
// Closes it; false when it was not open.
bool CloseClipboard();
// Frees every block on the clipboard and makes the opener its owner; false
// when the clipboard is not open.
bool EmptyClipboard();
// Puts `block` on the clipboard under `format`, replacing (and freeing) the
// block that was there. Returns the block, now the clipboard's; 0 when the
// clipboard is not open, the format is 0, the block is no live block or is
// kept under another format already (the caller then still owns it).
HGLOBAL SetClipboardData(uint32_t format, HGLOBAL block);
// The block kept under `format`; 0 when the clipboard is not open or holds
// nothing in that format.
HGLOBAL GetClipboardData(uint32_t format);
// Whether something is kept under `format` (the clipboard need not be open).
bool IsClipboardFormatAvailable(uint32_t format);
// How many formats the clipboard holds.
int32_t CountClipboardFormats();
// The window that last emptied the clipboard (0 when none did or the task
// did it without a window).
HWND GetClipboardOwner();
// The window that holds the clipboard open (0 when it is closed or the task
// opened it without a window).
HWND GetOpenClipboardWindow();

// The desktop's text clipboard, which a window backend lends while it runs
// (empty functions: none). CF_TEXT put on the clipboard is handed to Put
// (UTF-8, lines ending in CR LF as stored); opening the clipboard asks Get
// for the desktop's text and, when another program changed it since the
// last exchange, the in-process contents give way to that text as CF_TEXT.
// Other formats stay in this process.
struct TDesktopTextClipboard {
  std::function<void(const std::string& text)> Put;
  std::function<bool(std::string& text)> Get;
};
void SetDesktopTextClipboard(TDesktopTextClipboard desktop);

// Test hooks. The next `opens` calls of OpenClipboard fail as if another
// program held the clipboard (0 ends a pending run).
void SetClipboardBusyForOpens(int32_t opens);
// Closes the clipboard, frees its contents and ends a busy run.
void ResetClipboard();
