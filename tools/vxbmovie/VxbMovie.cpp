// vxbmovie <text form> <movie file>: writes a "VXB" UI movie from its text form (VxbWriter.h).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vxbmovie/VxbWriter.h"

// Returns 2 for wrong usage and 1 when reading, building or writing fails. The movie is built in
// memory before the output is opened, so a faulty text leaves an existing movie file untouched.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vxbmovie <text form> <movie file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vxbmovie: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> movie;
  std::string error;
  if (!vxbmovie::BuildMovie(text, movie, &error)) {
    std::fprintf(stderr, "vxbmovie: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Binary mode keeps newline bytes from being translated on platforms that do so.
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(movie.data()), std::streamsize(movie.size()));
  if (!out) {
    std::fprintf(stderr, "vxbmovie: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
