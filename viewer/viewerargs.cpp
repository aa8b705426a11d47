#include "viewer/viewerargs.h"

#include <cstdlib>

std::string ViewerUsage() {
  return "usage: viewer FILE|FOLDER... [--out FILE] [--video SOURCE] [--backend headless|sdl] [--size WxH]\n"
         "              [--second FILE] [--effect N] [--sharp] [--chessboard] [--no-profile]\n"
         "              [--script FILE --png-dir DIR [--hold]] [--help]\n"
         "  FILE|FOLDER     the pictures to show, read by their content; a folder stands for the\n"
         "                  pictures in it (Space and Backspace step through them)\n"
         "  --out FILE      where Ctrl+S saves (the format follows the extension)\n"
         "  --video SOURCE  show a capture: a media file, v4l2:/dev/video0 or lavfi:testsrc=size=320x240\n"
         "  --backend NAME  sdl opens a window (the default), headless shows nothing; QRCL_BACKEND\n"
         "                  chooses when the switch is absent\n"
         "  --second FILE   the picture the transition key (E) changes to and from\n"
         "  --effect N      the transition effect E plays, 1 to 163 (Shift+E chooses the next)\n"
         "  --sharp         draw a shrunk picture pixel by pixel instead of smoothed (fine\n"
         "                  textures then show moire)\n"
         "  --chessboard    a chessboard behind the whole picture and around it instead of a plain\n"
         "                  dark grey with the chessboard behind transparent pixels only\n"
         "  --no-profile    show the numbers of the file as sRGB: a colour profile embedded in it\n"
         "                  (Adobe RGB, ProPhoto, a CMYK press profile) is not applied\n"
         "  --script FILE   replay the steps of FILE (headless unless --backend sdl) and write a\n"
         "                  storyboard of PNG pictures into --png-dir; --hold keeps the window open\n";
}

namespace {

bool ParseSize(const std::string& text, int32_t& w, int32_t& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  char* end = nullptr;
  const long width = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  const long height = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != 0 || width < 64 || height < 64 || width > 8192 || height > 8192) return false;
  w = static_cast<int32_t>(width);
  h = static_cast<int32_t>(height);
  return true;
}

}  // namespace

std::optional<TViewerArgs> ParseViewerArgs(int argc, const char* const* argv, std::string& error) {
  TViewerArgs args;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      args.Help = true;
    } else if (a == "--hold") {
      args.Hold = true;
    } else if (a == "--sharp") {
      args.Sharp = true;
    } else if (a == "--chessboard") {
      args.Chessboard = true;
    } else if (a == "--no-profile") {
      args.ManageColours = false;
    } else if (a == "--out" || a == "--video" || a == "--backend" || a == "--script" || a == "--png-dir" ||
               a == "--size" || a == "--second" || a == "--effect") {
      std::string v;
      if (!value(v)) return std::nullopt;
      if (a == "--out") args.Out = v;
      if (a == "--video") args.Video = v;
      if (a == "--backend") args.Backend = v;
      if (a == "--script") args.Script = v;
      if (a == "--png-dir") args.PngDir = v;
      if (a == "--second") args.Second = v;
      if (a == "--size" && !ParseSize(v, args.Width, args.Height)) {
        error = "--size wants WxH between 64 and 8192, not " + v;
        return std::nullopt;
      }
      if (a == "--effect") {
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end != 0 || n < 1 || n > 163) {
          error = "--effect wants an effect number, not " + v;
          return std::nullopt;
        }
        args.Effect = static_cast<int32_t>(n);
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown switch " + a;
      return std::nullopt;
    } else {
      args.Files.push_back(a);
    }
  }
  if (args.Help) return args;
  if (args.Files.empty() && args.Video.empty()) {
    error = "no picture given";
    return std::nullopt;
  }
  if (!args.Script.empty() && args.PngDir.empty()) {
    error = "--script needs --png-dir";
    return std::nullopt;
  }
  return args;
}
