// What a run's inputs look like before anything is made: which templates
// and source pictures can be found at all. A gallery run from another folder
// than the one its relative paths were written for finds none of them; such
// a run is told so, and makes nothing, instead of filling an empty output
// folder where the user stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TGallery;

struct TInputSurvey {
  // Whether the build reads the source pictures (not in pages-only mode,
  // which needs none of them); only then are they surveyed.
  bool ReadsPictures = true;
  int32_t Pictures = 0;
  // Source pictures whose path names something (readable or not).
  int32_t PicturesFound = 0;
  // Templates named and found.
  int32_t TemplatesFound = 0;
  // The first input that is missing (a template, else a source picture in
  // gallery order), as the definition file names it; "" when none is.
  std::string FirstMissing;
  // Every input named by a relative path, whether each is found from the
  // current folder, and how many of them are.
  std::vector<std::string> RelativePaths;
  std::vector<bool> RelativeFoundHere;
  int32_t RelativeFound = 0;

  // Not one picture and no template: the run would make nothing but empty
  // folders where it stands.
  bool NothingFound() const { return ReadsPictures && PicturesFound == 0 && TemplatesFound == 0; }
};

TInputSurvey SurveyInputs(const TGallery& gallery, bool readsPictures);

// When the survey's first missing input has a relative path, the line that
// says where relative paths count from (the current folder, named) and
// where the definition file `definitionFile` lies, and, when that input is
// found from there or a folder above and more of the run's relative paths
// lead somewhere from that folder than from here, that folder: as the one
// to start qrcl in when everything found from here is found from there
// too, else with what would be missing there; "" when no input is missing
// or the first one has an absolute path.
std::string RelativePathHint(const TInputSurvey& survey, const std::string& definitionFile);

// The "Fehler" text of a template that cannot serve: the file, `problem`
// ("nicht gefunden", "ist ein Verzeichnis") and that no page is made of it.
std::string TemplateProblemText(const std::string& fileName, const std::string& problem);
