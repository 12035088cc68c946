// Process entry until the start-up sequence lands: prints the version.
#include <cstdio>
#include <cstring>

int engineMain(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("Amberlight Corvina Chapter engine 0.1\n");
      return 0;
    }
  return 0;
}
