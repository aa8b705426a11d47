#include "gallery/InputSurvey.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "gallery/GalleryBib.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

bool IsRelativePath(const std::string& path) { return !path.empty() && path[0] != '/'; }

// Whether more than `than` of `paths` lead somewhere from `folder`; stops
// counting as soon as they do.
bool MoreFoundFrom(const std::string& folder, const std::vector<std::string>& paths, int32_t than) {
  const std::string base = IncludeTrailingPathDelimiter(folder);
  int32_t found = 0;
  for (const std::string& path : paths)
    if (PathExists(base + path) && ++found > than) return true;
  return false;
}

// The inputs found from here that `folder` would lose, in the survey's
// order.
std::vector<std::string> LostFrom(const std::string& folder, const TInputSurvey& survey) {
  const std::string base = IncludeTrailingPathDelimiter(folder);
  std::vector<std::string> lost;
  for (size_t i = 0; i < survey.RelativePaths.size(); ++i)
    if (survey.RelativeFoundHere[i] && !PathExists(base + survey.RelativePaths[i]))
      lost.push_back(survey.RelativePaths[i]);
  return lost;
}

// "a", "a" und "b", "a", "b" und 3 weitere: the first names of a list.
std::string NamesText(const std::vector<std::string>& names) {
  constexpr size_t kShown = 2;
  std::string text;
  const size_t shown = std::min(names.size(), kShown);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += i + 1 == shown && names.size() == shown ? " und " : ", ";
    text += "\"" + names[i] + "\"";
  }
  if (names.size() > shown) text += " und " + IntToStr(static_cast<int64_t>(names.size() - shown)) + " weitere";
  return text;
}

}  // namespace

TInputSurvey SurveyInputs(const TGallery& g, bool readsPictures) {
  TInputSurvey s;
  s.ReadsPictures = readsPictures;
  const auto count = [&s](const std::string& path, bool found) {
    if (!IsRelativePath(path)) return;
    s.RelativePaths.push_back(path);
    s.RelativeFoundHere.push_back(found);
    if (found) ++s.RelativeFound;
  };
  for (const std::string* t : {&g.TemplateIndex, &g.TemplatePage}) {
    if (t->empty()) continue;
    const bool found = PathExists(*t);
    count(*t, found);
    if (found)
      ++s.TemplatesFound;
    else if (s.FirstMissing.empty())
      s.FirstMissing = *t;
  }
  if (!readsPictures) return s;
  for (const TImageNode* p : g.Pictures()) {
    ++s.Pictures;
    const bool found = PathExists(p->Filename);
    count(p->Filename, found);
    if (found)
      ++s.PicturesFound;
    else if (s.FirstMissing.empty() && !p->Filename.empty())
      s.FirstMissing = p->Filename;
  }
  return s;
}

std::string RelativePathHint(const TInputSurvey& survey, const std::string& definitionFile) {
  const std::string& missing = survey.FirstMissing;
  if (!IsRelativePath(missing)) return {};
  std::vector<char> buffer(4096);
  const std::string here = ::getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : ".";
  const std::string home = ExcludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(definitionFile)));
  std::string hint = "Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" + here + "\"";
  hint += home == here ? ", in dem auch die Galerie-Datei liegt" : "; die Galerie-Datei liegt in \"" + home + "\"";
  // The folder the paths were written for: the definition file's, or one
  // above it (a gallery kept in a subfolder of a project). A folder where
  // only the missing file is found (a photo of that name one folder up)
  // would be wrong advice when the other files are found from here; one
  // from which more is found, but not all that is found from here (the
  // photos moved up, the templates left in place), is named with what
  // would be missing there.
  std::string folder = home;
  for (int up = 0; up < 8 && !folder.empty(); ++up) {
    if (folder != here && PathExists(IncludeTrailingPathDelimiter(folder) + missing) &&
        MoreFoundFrom(folder, survey.RelativePaths, survey.RelativeFound)) {
      hint += std::string(home == here ? "; von \"" : ", und von \"") + folder + "\" aus gibt es \"" + missing + "\"";
      const std::vector<std::string> lost = LostFrom(folder, survey);
      if (lost.empty())
        hint += ": qrcl dort starten";
      else
        hint += lost.size() == 1 ? ", aber von dort aus fehlte " + NamesText(lost) + ", das von hier aus gefunden wird"
                                 : ", aber von dort aus fehlten " + NamesText(lost) +
                                       ", die von hier aus gefunden werden";
      break;
    }
    if (folder == "/") break;
    folder = ExtractFileDir(folder);
  }
  return hint + ".";
}

std::string TemplateProblemText(const std::string& fileName, const std::string& problem) {
  return "Template \"" + fileName + "\" " + problem + "; keine Seite daraus geschrieben";
}
