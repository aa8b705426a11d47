// The viewer's command line:
//   viewer FILE|FOLDER... [--out FILE] [--video SOURCE] [--backend headless|sdl]
//          [--size WxH] [--sharp] [--chessboard] [--no-profile] [--script FILE --png-dir DIR [--hold]] [--help]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TViewerArgs {
  std::vector<std::string> Files;  // pictures and folders, in the order given
  std::string Out;
  std::string Video;
  std::string Backend;  // empty: $QRCL_BACKEND, else sdl (headless for a script)
  std::string Script;
  std::string PngDir;
  std::string Second;   // a second image for the transition key
  int32_t Effect = -1;  // the transition effect the key plays (-1: the default)
  bool Hold = false;    // a scripted run stays open afterwards
  bool Sharp = false;   // shrunk pictures drawn pixel by pixel, not smoothed
  bool Chessboard = false;  // the chessboard behind everything, not a plain grey
  bool ManageColours = true;  // pixels converted from an embedded ICC profile to sRGB
  bool Help = false;
  int32_t Width = 800;
  int32_t Height = 600;
};

// The parsed arguments, or nothing with `error` saying what is wrong.
std::optional<TViewerArgs> ParseViewerArgs(int argc, const char* const* argv, std::string& error);
// The usage lines (without the keys).
std::string ViewerUsage();
