#include "viewer/viewerkeys.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/ui/input.h"
#include "viewer/viewerform.h"

namespace {

constexpr uint16_t VK_OEM_PLUS = 0xBB;
constexpr uint16_t VK_OEM_MINUS = 0xBD;
constexpr uint16_t VK_ADD = 0x6B;       // the keypad's +
constexpr uint16_t VK_SUBTRACT = 0x6D;  // the keypad's -
constexpr uint16_t VK_F1 = 0x70;

// Named keys: the script and help name, the virtual key, SDL's name.
struct TNamedKey {
  const char* Name;
  uint16_t Key;
  const char* SdlName;
};
const TNamedKey kNamedKeys[] = {
    {"Return", VK_RETURN, "Return"}, {"Escape", VK_ESCAPE, "Escape"},   {"Backspace", VK_BACK, "Backspace"},
    {"Tab", VK_TAB, "Tab"},          {"Space", VK_SPACE, "Space"},      {"Left", VK_LEFT, "Left"},
    {"Right", VK_RIGHT, "Right"},    {"Up", VK_UP, "Up"},               {"Down", VK_DOWN, "Down"},
    {"Home", VK_HOME, "Home"},       {"End", VK_END, "End"},            {"PageUp", VK_PRIOR, "PageUp"},
    {"PageDown", VK_NEXT, "PageDown"}, {"Delete", VK_DELETE, "Delete"}, {"Insert", VK_INSERT, "Insert"},
    {"+", VK_OEM_PLUS, "="},         {"-", VK_OEM_MINUS, "-"},
    {"KeypadPlus", VK_ADD, "Keypad +"}, {"KeypadMinus", VK_SUBTRACT, "Keypad -"},
};

// The clipboard keys act on objects in the objects mode only.
bool EditingObjects(TViewerForm& f) { return f.View().GetVectInteract().contains(viEditObjects); }

// The keys. Mouse modes: dragging pans in the pan mode; the wheel zooms in
// every mode.
const TViewerKey kViewerKeys[] = {
    {'0', 0, "pan: dragging moves the picture", [](TViewerForm& f) { f.SetMode({miScroll}); }},
    {'1', 0, "select rectangles (Shift adds, Alt cuts away)", [](TViewerForm& f) { f.SetMode({miSelect}); }},
    {'2', 0, "select ellipses", [](TViewerForm& f) { f.SetMode({miSelectCircle}); }},
    {'3', 0, "select a polygon (click the corners, double-click ends)",
     [](TViewerForm& f) { f.SetMode({miSelectPolygon}); }},
    {'4', 0, "select with the lasso", [](TViewerForm& f) { f.SetMode({miSelectLasso}); }},
    {'5', 0, "magic wand (click a colour)", [](TViewerForm& f) { f.SetMode({miSelectMagicWand}); }},
    {'6', 0, "zoom: click zooms in, right click out, dragging zooms to the box",
     [](TViewerForm& f) { f.SetMode({miZoom, miSelectZoom}); }},
    {'7', 0, "layers: move and resize them",
     [](TViewerForm& f) { f.SetMode({miMoveLayers, miResizeLayers}); }},
    {'R', 0, "layers: turn, not resize (and back): a drag outside turns, inside moves",
     [](TViewerForm& f) { f.SwitchLayerTurning(); }},
    {'8', 0, "objects: select, move and resize them; a double click or F2 edits a text",
     [](TViewerForm& f) { f.EditObjects(); }},
    {'9', 0, "draw objects: each press picks the next kind and says its name",
     [](TViewerForm& f) { f.NextDrawTool(); }},
    {VK_DELETE, 0, "drop the selected objects", [](TViewerForm& f) { f.DropObjects(); }},
    {'C', ssCtrl, "objects mode: copy the selected objects",
     [](TViewerForm& f) {
       if (EditingObjects(f)) f.View().CopyObjectsToClipboard();
     }},
    {'X', ssCtrl, "objects mode: cut the selected objects",
     [](TViewerForm& f) {
       if (EditingObjects(f)) f.View().CutObjectsToClipboard();
     }},
    {'V', ssCtrl, "objects mode: paste objects (selected, a little below and right of their originals)",
     [](TViewerForm& f) {
       if (EditingObjects(f)) f.View().PasteObjectsFromClipboard();
     }},
    {'L', 0, "add a layer (a half-transparent square) and switch to the layers mode",
     [](TViewerForm& f) { f.AddSquareLayer(); }},
    {'N', 0, "show or hide the navigator (the whole picture, the visible part framed)",
     [](TViewerForm& f) { f.ToggleNavigator(); }},
    {'T', 0, "a text memo (Escape closes it, keeps the text)", [](TViewerForm& f) { f.ToggleMemo(); }},
    {'D', 0, "drop the selection", [](TViewerForm& f) { f.Deselect(); }},
    // + and - are listed among the characters below; these are the keys
    // that type them (or =) without Shift, on the main block and the keypad.
    {VK_OEM_PLUS, 0, nullptr, [](TViewerForm& f) { f.ZoomBy(1.25); }},
    {VK_OEM_MINUS, 0, nullptr, [](TViewerForm& f) { f.ZoomBy(0.8); }},
    {VK_ADD, 0, nullptr, [](TViewerForm& f) { f.ZoomBy(1.25); }},
    {VK_SUBTRACT, 0, nullptr, [](TViewerForm& f) { f.ZoomBy(0.8); }},
    {'F', 0, "fit the picture into the window (it stays fitted, until a zoom)",
     [](TViewerForm& f) { f.Fit(); }},
    {VK_SPACE, 0, "next picture (asks first about unsaved drawings; not kept while one loads)",
     [](TViewerForm& f) { f.NextPicture(1); }},
    {VK_BACK, 0, "previous picture", [](TViewerForm& f) { f.NextPicture(-1); }},
    {VK_NEXT, 0, "next page of a file with several (TIFF pages, GIF frames, icons, DCX pages)",
     [](TViewerForm& f) { f.NextPage(1); }},
    {VK_PRIOR, 0, "previous page", [](TViewerForm& f) { f.NextPage(-1); }},
    {VK_LEFT, 0, "pan left; the previous picture while the picture's width fits",
     [](TViewerForm& f) { f.Arrow(VK_LEFT); }},
    {VK_RIGHT, 0, "pan right; the next picture while the picture's width fits",
     [](TViewerForm& f) { f.Arrow(VK_RIGHT); }},
    {VK_UP, 0, "pan up", [](TViewerForm& f) { f.Arrow(VK_UP); }},
    {VK_DOWN, 0, "pan down", [](TViewerForm& f) { f.Arrow(VK_DOWN); }},
    {VK_ESCAPE, 0, "drop the selection, else back to the plain view (pan), else quit",
     [](TViewerForm& f) { f.Escape(); }},
    {'E', 0, "play the transition effect to the --second picture (and back)",
     [](TViewerForm& f) { f.PlayTransition(); }},
    {'E', ssShift, "choose the next transition effect (prints its number and name)",
     [](TViewerForm& f) { f.NextEffect(); }},
    {'S', ssCtrl, "save to the --out file (the format by its extension) and print the path",
     [](TViewerForm& f) { f.Save(); }},
    {'P', 0, "choose the --out format's parameters in its dialog, then save",
     [](TViewerForm& f) { f.SaveWithParameters(); }},
    {VK_F1, 0, "show these keys in the window (any key closes them) and print them",
     [](TViewerForm& f) { f.PrintKeys(); }},
    {'Q', ssCtrl, "quit (asks first as Escape does)", [](TViewerForm& f) { f.Quit(); }},
};

const TViewerChar kViewerChars[] = {
    {'+', "zoom in (Shift+= or the keypad's + as well)", [](TViewerForm& f) { f.ZoomBy(1.25); }},
    {'-', "zoom out", [](TViewerForm& f) { f.ZoomBy(0.8); }},
};

constexpr TShiftState kShiftKeys = ssShift | ssCtrl | ssAlt;

}  // namespace

std::span<const TViewerKey> ViewerKeyTable() { return kViewerKeys; }

std::span<const TViewerChar> ViewerCharTable() { return kViewerChars; }

const TViewerChar* FindViewerChar(uint32_t Char) {
  for (const TViewerChar& c : kViewerChars)
    if (c.Char == Char) return &c;
  return nullptr;
}

const TViewerKey* FindViewerKey(uint16_t key, TShiftState shift) {
  for (const TViewerKey& k : kViewerKeys)
    if (k.Key == key && k.Shift == (shift & kShiftKeys)) return &k;
  return nullptr;
}

std::string ViewerKeyName(uint16_t key, TShiftState shift) {
  std::string name;
  if (shift & ssCtrl) name += "Ctrl+";
  if (shift & ssAlt) name += "Alt+";
  if (shift & ssShift) name += "Shift+";
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return name + static_cast<char>(key);
  if (key >= VK_F1 && key < VK_F1 + 12) return name + "F" + std::to_string(key - VK_F1 + 1);
  for (const TNamedKey& k : kNamedKeys)
    if (k.Key == key) return name + k.Name;
  return name + "#" + std::to_string(key);
}

std::vector<TKeyHelpLine> ViewerKeyLines() {
  std::vector<TKeyHelpLine> lines;
  for (const TViewerKey& k : kViewerKeys)
    if (k.Help) lines.push_back({ViewerKeyName(k.Key, k.Shift), k.Help});
  for (const TViewerChar& c : kViewerChars) lines.push_back({std::string(1, static_cast<char>(c.Char)), c.Help});
  lines.push_back({"wheel", "zoom in at the mouse (turned away from you), out (towards you)"});
  return lines;
}

std::string ViewerKeyHelp() {
  std::string text;
  for (TKeyHelpLine& line : ViewerKeyLines()) {
    line.Name.resize(std::max<size_t>(line.Name.size(), 8), ' ');
    text += "  " + line.Name + " " + line.Help + "\n";
  }
  return text;
}

bool ParseScriptKey(const std::string& text, TScriptKey& out) {
  out = TScriptKey{};
  std::string rest = text;
  for (;;) {
    const size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    std::string mod = rest.substr(0, plus);
    for (char& c : mod) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (mod == "ctrl")
      out.Shift |= ssCtrl;
    else if (mod == "shift")
      out.Shift |= ssShift;
    else if (mod == "alt")
      out.Shift |= ssAlt;
    else
      return false;
    rest = rest.substr(plus + 1);
  }
  if (rest.empty()) return false;
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
    out.Key = static_cast<uint16_t>(c);
    out.SdlName = std::string(1, c);
    return true;
  }
  if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() <= 3 && rest.size() >= 2) {
    const int n = std::atoi(rest.c_str() + 1);
    if (n >= 1 && n <= 12) {
      out.Key = static_cast<uint16_t>(VK_F1 + n - 1);
      out.SdlName = "F" + std::to_string(n);
      return true;
    }
  }
  for (const TNamedKey& k : kNamedKeys) {
    std::string a = k.Name, b = rest;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (a == b) {
      out.Key = k.Key;
      out.SdlName = k.SdlName;
      return true;
    }
  }
  return false;
}
