// The viewer's keys: one entry each in a table (adding a key is adding a
// line), printed by --help, and the key names the scripts use.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

class TViewerForm;

struct TViewerKey {
  uint16_t Key;       // virtual key
  TShiftState Shift;  // ssCtrl, ssShift, ssAlt as held (others ignored)
  const char* Help;  // nullptr: not listed (another entry says it)
  void (*Action)(TViewerForm& Form);
};

// Commands found by the character a key types, whichever key and shift
// state typed it ("+": Shift+= on one keyboard, a key of its own on
// another).
struct TViewerChar {
  uint32_t Char;  // a code point
  const char* Help;
  void (*Action)(TViewerForm& Form);
};

// One line of the keys' help: the key's name and what it does.
struct TKeyHelpLine {
  std::string Name;
  std::string Help;
};

// Every row of the keys' table and of the characters' table, in order.
std::span<const TViewerKey> ViewerKeyTable();
std::span<const TViewerChar> ViewerCharTable();
// The entry for a key with the shift keys held, or nullptr.
const TViewerKey* FindViewerKey(uint16_t Key, TShiftState Shift);
// The entry for a typed character, or nullptr.
const TViewerChar* FindViewerChar(uint32_t Char);
// One line per key: its name and what it does.
std::string ViewerKeyHelp();
// The same as entries, for the window.
std::vector<TKeyHelpLine> ViewerKeyLines();
// The key's name as --help and the scripts write it ("Ctrl+S", "+", "F1").
std::string ViewerKeyName(uint16_t Key, TShiftState Shift);

// A script's key name ("s", "Return", "Left", "+", "F2"; any case) and its
// shift keys ("ctrl+shift+s"): the virtual key and the SDL key name; false
// for a name not known.
struct TScriptKey {
  uint16_t Key = 0;
  TShiftState Shift = 0;
  std::string SdlName;
};
bool ParseScriptKey(const std::string& Text, TScriptKey& Out);
