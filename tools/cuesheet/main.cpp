// cuesheet <cues.txt> <out.cue>
// One cue a line: id name limit min3d max3d length_ms (limit -1: none; 0 0: no 3D range;
// length 0: plays until stopped). Blank lines and lines starting with '#' are skipped.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audiokit/cuesheet.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cuesheet <cues.txt> <out.cue>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cuesheet: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<audiokit::CueDesc> cues;
  std::string line;
  int nLine = 0;
  while (std::getline(in, line)) {
    ++nLine;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    audiokit::CueDesc c;
    std::string extra;
    if (!(s >> c.nId >> c.name >> c.nLimit >> c.fMin3D >> c.fMax3D >> c.uLengthMs) || (s >> extra)) {
      std::fprintf(stderr, "cuesheet: %s:%d: expected id name limit min3d max3d length_ms\n", argv[1], nLine);
      return 1;
    }
    cues.push_back(c);
  }
  const std::vector<uint8_t> bytes = audiokit::WriteCueSheet(cues);
  // The kit's own reader decides what a good sheet is.
  if (!audiokit::ReadCueSheet(bytes.data(), bytes.size(), nullptr)) {
    std::fprintf(stderr, "cuesheet: %s: the cues do not make a valid sheet (ids, names or ranges)\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cuesheet: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("cuesheet: %zu cues, %zu bytes\n", cues.size(), bytes.size());
  return 0;
}
