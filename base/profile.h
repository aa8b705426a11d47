// The program's settings store: an INI file addressed through key texts that
// carry their own default ("Section" CR "Key" CR "Default"), writing back
// every default it hands out, so that after the first run the file lists
// every setting and a user can edit it. Also small file and geometry helpers
// of the gallery code and the busy-cursor stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classes.h"
#include "platform/inifiles.h"
#include "platform/cursors.h"

// Key texts join section, key and default with carriage returns.
constexpr char kKeyPartSeparator[] = "\r";

class TProfile : public TIniFile {
 public:
  explicit TProfile(std::string fileName);

  // When set, a reader that returns the default writes it to the file.
  bool WriteBack = true;

  // Readers of a key text. Default: part 3 (as an integer for the boolean
  // and integer readers, 0 when not a number; non-zero is true). When
  // WriteBack is set and the value read equals the default (same truth
  // value, same number, same text with letter case), it is written back. A
  // write-back that fails (read-only file or folder) does not stop the
  // program: the value is returned and one warning goes to standard error.
  bool ReadBoolDefault(const std::string& key);
  int32_t ReadIntegerDefault(const std::string& key);
  std::string ReadStringDefault(const std::string& key);

  // Fills List from Section ("Count" and the lines under "1".."n"); when the
  // section gives no lines, from DefaultText split at line ends. When
  // WriteBack is set, DefaultText is not empty and the list's text (each
  // line followed by CR LF) equals DefaultText, the list is written back
  // quoted.
  void ReadListDefault(const std::string& Section, TStringList& List, const std::string& DefaultText);

  // Writers of a key text (part 3 ignored). They raise EIniFileException
  // when the file cannot be written. A string whose blanks at either end, or
  // enclosing quotes, a read would remove is stored in single quotes, so it
  // reads back as written.
  void WriteBoolKey(const std::string& key, bool value);
  void WriteIntegerKey(const std::string& key, int32_t value);
  void WriteStringKey(const std::string& key, const std::string& value);

  // Writes List as a numbered section: lines under "1".."k" (enclosed in
  // single quotes when Quote is set, so their blanks survive; empty lines
  // left out when SkipEmpty is set), "Count" = k, and the keys above k that
  // an earlier, longer list left are deleted.
  void WriteList(const std::string& Section, const TStringList& List, bool Quote, bool SkipEmpty);

 private:
  template <class Write>
  void WriteBackDefault(Write write);
  // One warning on standard error per profile, whatever goes wrong.
  void Warn(const std::string& text);
  // At the first read: a file that cannot serve as settings file (a FIFO, a
  // device, a huge file) is warned about once; every value is its default.
  void CheckFileOnce();
  bool warned_ = false;
  bool checked_ = false;
};

// The program's profile; made by StartupProfile, freed by ShutdownProfile.
extern std::unique_ptr<TProfile> GlobalProfile;

// Where the settings file lives: $QRCL_INI when set; else the program's
// name with ".ini" beside the program when that file exists and is
// writable, or does not exist and the folder is writable; else
// $XDG_CONFIG_HOME/qrcl/qrcl.ini (default ~/.config/qrcl/qrcl.ini; the
// folder is made when a value is first written). The name beside the
// program is spelled as stored on disk.
std::string SettingsFileLocation();
// The same rule for a given program path ("" skips the place beside it).
std::string SettingsFileLocation(const std::string& exePath);

// Creates GlobalProfile on SettingsFileLocation() (nothing is read yet) and
// empties the cursor stack; ShutdownProfile frees both.
void StartupProfile();
void ShutdownProfile();

// ---- File and geometry helpers -----------------------------------------------

// The file name after the last "/", without the text from its last "." on
// (".hidden" gives ""); a name without "." is returned whole.
std::string ExtractFileNameOnly(const std::string& path);
// 64-bit size of the file the path names; 0 for a folder; -1 when missing.
int64_t GetFileSize64(const std::string& path);
// The path with each component spelled as stored on disk: an exact entry
// stays, else a folder entry equal without regard to letter case gives its
// spelling. Empty components, "." and ".." stay as written. When a
// component is not found the path is returned unchanged.
std::string GetDiskCasePath(const std::string& path);
// Fits Width x Height into MaxWidth x MaxHeight keeping the aspect ratio
// (a limit <= 0 is no limit; with both limits the result touches the box).
// The ratio is a double; products and quotients are taken in extended
// precision and truncated: (1000, 600, 700, 550) gives 700 x 419.
void FitIntoBox(int32_t Width, int32_t Height, int32_t MaxWidth, int32_t MaxHeight, int32_t& NewWidth,
                int32_t& NewHeight);

// ---- Busy cursor -------------------------------------------------------------
// A console program has no screen cursor; the stack only records the busy
// state. Callers pass crHourGlass (-11, the window system's cursor number)
// and pair each push with a pop.
void PushCursor(int16_t cursor);
// Restores the last saved cursor; with an empty stack the default cursor.
void PopCursor();
int16_t CurrentCursor();
size_t CursorStackDepth();
