// The INI settings store: "[section]" lines and "key=value" lines in a UTF-8
// text file, read and written through at every call (nothing is cached, so
// edits by hand between calls are seen). Rules of the store:
// - sections and keys are found without regard to letter case; the first of
//   duplicate sections or keys counts;
// - a value read loses the blanks around it and then one pair of enclosing
//   single or double quotes, and is cut to 2,047 characters;
// - a missing file, section or key gives the caller's default;
// - a new key goes after the last line of its section, a new section at the
//   end of the file;
// - every write replaces the whole file through a temporary file in the
//   same folder and a rename, so no reader sees a truncated settings file;
//   a write that changes nothing a read would return leaves the file alone.
// Only a regular file of at most 16 MiB is a settings file: a FIFO, a device
// or anything larger reads as missing (without blocking) and is never
// replaced; writes raise.
// A file that is not valid UTF-8 is read as Windows-1252 (files written by
// the Windows program) and written back as UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classes.h"
#include "platform/sysutils.h"

constexpr size_t kIniMaxValueLength = 2047;

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);
  virtual ~TIniFile() = default;

  const std::string& FileName() const { return fileName_; }
  // Why the file cannot serve as a settings file (not a regular file, or too
  // large); empty when it can or does not exist.
  std::string Problem() const;

  std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
  // Decimal, or hexadecimal after "0x"/"0X" (and the runtime's "$" and "x");
  // text that is not a number gives `def`.
  int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t def) const;
  // Read as an integer; any value other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& ident, bool def) const;

  // Writes raise EIniFileException "In <file> kann nicht geschrieben werden"
  // when the file cannot be replaced (or exists but cannot be read). A
  // missing folder is created. CR and LF in a value become blanks, since a
  // line break would end the value.
  void WriteString(const std::string& section, const std::string& ident, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
  void WriteBool(const std::string& section, const std::string& ident, bool value);  // "1" / "0"

  // Removes the key; failures are ignored.
  void DeleteKey(const std::string& section, const std::string& ident);
  // Removes the section with all its lines; raises like a write.
  void EraseSection(const std::string& section);

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& ident) const;
  // Keys of a section, in file order.
  void ReadSection(const std::string& section, TStringList& idents) const;
  // Section names, in file order.
  void ReadSections(TStringList& sections) const;
  // "key=value" lines of a section (values as a read returns them).
  void ReadSectionValues(const std::string& section, TStringList& values) const;

 private:
  std::string fileName_;
};
