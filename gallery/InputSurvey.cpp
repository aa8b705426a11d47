#include "gallery/InputSurvey.h"

#include <unistd.h>

#include <vector>

#include "gallery/GalleryBib.h"
#include "platform/files.h"

TInputSurvey SurveyInputs(const TGallery& g, bool readsPictures) {
  TInputSurvey s;
  s.ReadsPictures = readsPictures;
  for (const std::string* t : {&g.TemplateIndex, &g.TemplatePage}) {
    if (t->empty()) continue;
    if (PathExists(*t))
      ++s.TemplatesFound;
    else if (s.FirstMissing.empty())
      s.FirstMissing = *t;
  }
  if (!readsPictures) return s;
  for (const TImageNode* p : g.Pictures()) {
    ++s.Pictures;
    if (PathExists(p->Filename))
      ++s.PicturesFound;
    else if (s.FirstMissing.empty())
      s.FirstMissing = p->Filename;
  }
  return s;
}

std::string RelativePathHint(const std::string& missing, const std::string& definitionFile) {
  if (missing.empty() || missing[0] == '/') return {};
  std::vector<char> buffer(4096);
  const std::string here = ::getcwd(buffer.data(), buffer.size()) != nullptr ? buffer.data() : ".";
  const std::string home = ExcludeTrailingPathDelimiter(ExtractFilePath(ExpandFileName(definitionFile)));
  std::string hint = "Hinweis: Relative Pfade der Galerie-Datei gelten ab dem aktuellen Verzeichnis \"" + here + "\"";
  hint += home == here ? ", in dem auch die Galerie-Datei liegt" : "; die Galerie-Datei liegt in \"" + home + "\"";
  // The folder the paths were written for: the definition file's, or one
  // above it (a gallery kept in a subfolder of a project).
  std::string folder = home;
  for (int up = 0; up < 8 && !folder.empty(); ++up) {
    if (folder != here && PathExists(IncludeTrailingPathDelimiter(folder) + missing)) {
      hint += std::string(home == here ? "; von \"" : ", und von \"") + folder + "\" aus gibt es \"" + missing +
              "\": qrcl dort starten";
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
