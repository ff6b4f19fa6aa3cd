// sample_game FOLDER: writes the synthetic sample game into FOLDER.
#include <cstdio>

#include "tools/sample_game.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sample_game FOLDER\n", stderr);
    return 2;
  }
  if (!tools::WriteSampleGame(argv[1])) {
    std::fprintf(stderr, "sample_game: could not write the sample game into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
