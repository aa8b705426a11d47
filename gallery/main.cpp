// qrcl: builds a static HTML picture gallery from a gallery definition file.
#include <cstdio>

int main(int argc, char** argv) {
  std::fputs("Quillory Command Line Version 1.5.1\n\n", stdout);
  if (argc < 2) {
    std::fputs("Aufruf-Syntax:   qrcl gdf-datei [/M] [/H]\n", stdout);
    return 0;
  }
  return 0;
}
