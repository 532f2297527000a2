// cinefile <text form> <output>: writes a scene or cut file (see CinemaWriter.h).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "cinefile/CinemaWriter.h"

// Converts the whole text in memory before opening the output, so a text that WriteText refuses
// leaves an existing output as it was. Returns 2 for wrong usage, 1 for an input that cannot be
// opened or converted.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cinefile <text> <output>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cinefile: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> bytes;
  std::string error;
  if (!cinefile::WriteText(text.str(), &bytes, &error)) {
    std::fprintf(stderr, "cinefile: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
