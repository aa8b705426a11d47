// Settings that a definition file gives more than once (a line added above
// the one qrcl wrote, say): the elements are read in file order, so the
// last value read counts, and a rewrite keeps that one alone. The reader
// notes where each setting stands, so that the user is told which lines
// compete and which value is used.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TGallery;

class TRepeatedSettings {
 public:
  // An element of the setting `element` begins at `line`.
  void Seen(const std::string& element, int32_t line);
  // The setting took its value from the element that begins at `line`.
  void Taken(const std::string& element, int32_t line);
  // One text per setting given more than once, in the order of the first
  // of its lines: the setting, its lines and the value `gallery` holds now
  // ("<thumb-width> steht zweimal da (Zeilen 4 und 9); es gilt der Wert aus
  // Zeile 9, "150", ...").
  std::vector<std::string> Warnings(const TGallery& gallery) const;

 private:
  struct TPlaces {
    std::vector<int32_t> Lines;
    int32_t TakenFrom = 0;
  };
  std::map<std::string, TPlaces> places_;
};
