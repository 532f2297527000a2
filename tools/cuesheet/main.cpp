// cuesheet [--wav DIR] <cues.txt> <out.cue>
// One cue a line: id name limit min3d max3d length_ms [sound.wav] (limit -1: none; 0 0: no 3D
// range; length 0: plays until stopped, '-': the sound's own length). A cue with a sound file
// (16-bit PCM WAV, mono or stereo, looked for beside the list, then in DIR) carries its samples
// in the sheet. Blank lines and lines starting with '#' are skipped.
//
// cuesheet --archive [--wav DIR] <streams.txt> <out.pac>
// A stream archive of the audio kit: "sheet ID BANK" starts a cue sheet whose cue lines follow
// (the same fields; a cue's sound becomes wave <cue id> of wave bank BANK, streamed); "bank ID"
// starts a wave bank whose "wave INDEX length_ms sound.wav" lines follow (length '-' as above).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CueList.h"

namespace {
// Written under a temporary name and renamed when whole: a failure leaves the old file as it was.
bool Write(const char* pszPath, const std::vector<uint8_t>& bytes) {
  const std::string temp = std::string(pszPath) + ".part";
  bool bOk;
  {
    std::ofstream out(temp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    bOk = static_cast<bool>(out);
  }
  if (!bOk || std::rename(temp.c_str(), pszPath) != 0) {
    std::remove(temp.c_str());
    std::fprintf(stderr, "cuesheet: cannot write %s\n", pszPath);
    return false;
  }
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  bool bArchive = false;
  std::string wavDir;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    const std::string a = argv[i];
    if (a == "--archive") bArchive = true;
    else if (a == "--wav" && i + 1 < argc) wavDir = argv[++i];
    else break;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: cuesheet [--wav DIR] <cues.txt> <out.cue>\n"
                         "       cuesheet --archive [--wav DIR] <streams.txt> <out.pac>\n");
    return 2;
  }
  const std::string list = argv[i];
  const size_t n = list.find_last_of('/');
  const cuelist::SoundFolders folders{n == std::string::npos ? "." : list.substr(0, n), wavDir};
  std::ifstream in(list, std::ios::binary);
  std::string text(cuelist::kMaxListBytes + 1, '\0');  // one byte past the bound: the reader refuses it
  if (in) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(in ? text.size() : static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
  if (!in && (!in.eof() || in.bad())) {
    std::fprintf(stderr, "cuesheet: cannot read %s\n", list.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  size_t nCues = 0, nSheets = 0, nBanks = 0;
  if (bArchive ? !cuelist::ReadArchive(list, text, folders, &bytes, &nSheets, &nBanks, &error)
               : !cuelist::ReadSheet(list, text, folders, &bytes, &nCues, &error)) {
    std::fprintf(stderr, "cuesheet: %s\n", error.c_str());
    return 1;
  }
  if (!Write(argv[i + 1], bytes)) return 1;
  if (bArchive) std::printf("cuesheet: %zu sheets, %zu banks, %zu bytes\n", nSheets, nBanks, bytes.size());
  else std::printf("cuesheet: %zu cues, %zu bytes\n", nCues, bytes.size());
  return 0;
}
