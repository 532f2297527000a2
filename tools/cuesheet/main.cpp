// cuesheet [--wav DIR] <cues.txt> <out.cue>
// One cue a line: id name limit min3d max3d length_ms [sound.wav] (limit -1: none; 0 0: no 3D
// range; length 0: plays until stopped, '-': the sound's own length). A cue with a sound file
// (16-bit PCM WAV, mono or stereo, found in DIR, by default the list's folder) carries its
// samples in the sheet. "category N" (-1 none, else 0 to 63) puts the cues after it in category N
// (the kit's category whose volume they take: 0 music, 1 effects, 2 voices). Blank lines and
// lines starting with '#' are skipped.
//
// cuesheet --archive [--wav DIR] <streams.txt> <out.pac>
// A stream archive of the audio kit: "sheet ID BANK" starts a cue sheet whose cue lines follow
// (the same fields; a cue's sound becomes wave <cue id> of wave bank BANK, streamed); "bank ID"
// starts a wave bank whose "wave INDEX length_ms sound.wav" lines follow (length '-' as above);
// "category N" as above, for the cues after it in the archive.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "WavFile.h"
#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"

namespace {
std::string g_wavDir;
const char* g_pszList = "";

bool Error(int nLine, const std::string& s) {
  std::fprintf(stderr, "cuesheet: %s:%d: %s\n", g_pszList, nLine, s.c_str());
  return false;
}

bool LoadSound(int nLine, const std::string& name, audiokit::Pcm* pPcm) {
  if (name.find("..") != std::string::npos || name.empty() || name[0] == '/')
    return Error(nLine, "the sound " + name + " is not a file name inside the sound folder");
  std::string err;
  if (!wavfile::ReadFile(g_wavDir + "/" + name, pPcm, &err)) return Error(nLine, name + ": " + err);
  return true;
}

// "-": the sound's length in ms (at least 1).
bool Length(int nLine, const std::string& text, const audiokit::Pcm* pPcm, uint32_t* pMs) {
  if (text == "-") {
    if (!pPcm || !pPcm->nChannels) return Error(nLine, "length '-' needs a sound");
    const uint64_t u = (static_cast<uint64_t>(pPcm->Frames()) * 1000 + pPcm->uRate - 1) / pPcm->uRate;
    *pMs = static_cast<uint32_t>(u ? u : 1);
    return true;
  }
  char* pEnd = nullptr;
  const unsigned long u = std::strtoul(text.c_str(), &pEnd, 10);
  if (text.empty() || *pEnd || text[0] == '-' || u > 0xFFFFFFFFul) return Error(nLine, "a bad length " + text);
  *pMs = static_cast<uint32_t>(u);
  return true;
}

// A cue line's fields after the word "cue" (archive) or from the start (sheet).
bool ParseCue(int nLine, std::istringstream& s, audiokit::CueDesc* c) {
  std::string length, sound, extra;
  if (!(s >> c->nId >> c->name >> c->nLimit >> c->fMin3D >> c->fMax3D >> length) || (s >> sound && s >> extra))
    return Error(nLine, "expected id name limit min3d max3d length_ms [sound.wav]");
  if (!sound.empty() && !LoadSound(nLine, sound, &c->pcm)) return false;
  return Length(nLine, length, sound.empty() ? nullptr : &c->pcm, &c->uLengthMs);
}

// "category N": the category of the cues that follow.
bool ParseCategory(int nLine, std::istringstream& s, int32_t* pnCategory) {
  int32_t n = 0;
  std::string extra;
  if (!(s >> n) || (s >> extra) || n < -1 || n > audiokit::kMaxCueCategory)
    return Error(nLine, "expected category N (-1 to 63)");
  *pnCategory = n;
  return true;
}

bool Write(const char* pszPath, const std::vector<uint8_t>& bytes) {
  std::ofstream out(pszPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cuesheet: cannot write %s\n", pszPath);
    return false;
  }
  return true;
}

int Sheet(std::ifstream& in, const char* pszOut) {
  std::vector<audiokit::CueDesc> cues;
  std::string line;
  int32_t nCategory = -1;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (line.compare(0, 9, "category ") == 0) {
      std::string word;
      s >> word;
      if (!ParseCategory(nLine, s, &nCategory)) return 1;
      continue;
    }
    audiokit::CueDesc c;
    if (!ParseCue(nLine, s, &c)) return 1;
    c.nCategory = nCategory;
    cues.push_back(std::move(c));
  }
  const std::vector<uint8_t> bytes = audiokit::WriteCueSheet(cues);
  // The kit's own reader decides what a good sheet is.
  if (!audiokit::ReadCueSheet(bytes.data(), bytes.size(), nullptr)) {
    std::fprintf(stderr, "cuesheet: %s: the cues do not make a valid sheet (ids, names or ranges)\n", g_pszList);
    return 1;
  }
  if (!Write(pszOut, bytes)) return 1;
  std::printf("cuesheet: %zu cues, %zu bytes\n", cues.size(), bytes.size());
  return 0;
}

int Archive(std::ifstream& in, const char* pszOut) {
  struct SheetEntry {
    uint32_t uId, uBank;
    std::vector<audiokit::CueDesc> cues;
  };
  std::vector<SheetEntry> sheets;
  std::map<uint32_t, std::map<uint32_t, audiokit::BankWave>> banks;
  enum { kNone, kSheet, kBank } at = kNone;
  uint32_t uBank = 0;
  int32_t nCategory = -1;
  std::string line;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    std::istringstream s(line);
    std::string word, extra;
    if (!(s >> word) || word[0] == '#') continue;
    if (word == "sheet") {
      SheetEntry e{};
      if (!(s >> e.uId >> e.uBank) || (s >> extra)) return Error(nLine, "expected sheet ID BANK"), 1;
      sheets.push_back(e);
      banks[e.uBank];
      at = kSheet;
    } else if (word == "bank") {
      if (!(s >> uBank) || (s >> extra)) return Error(nLine, "expected bank ID"), 1;
      banks[uBank];
      at = kBank;
    } else if (word == "category") {
      if (!ParseCategory(nLine, s, &nCategory)) return 1;
    } else if (word == "cue" && at == kSheet) {
      audiokit::CueDesc c;
      if (!ParseCue(nLine, s, &c)) return 1;
      c.nCategory = nCategory;
      if (c.pcm.nChannels) {
        auto& waves = banks[sheets.back().uBank];
        if (c.nId < 0 || c.nId > 4095 || waves.count(static_cast<uint32_t>(c.nId)))
          return Error(nLine, "the cue's wave index is taken or past 4095"), 1;
        waves[static_cast<uint32_t>(c.nId)] = audiokit::BankWave{c.uLengthMs, std::move(c.pcm)};
        c.pcm = audiokit::Pcm{};
      }
      sheets.back().cues.push_back(std::move(c));
    } else if (word == "wave" && at == kBank) {
      uint32_t uIndex = 0;
      std::string length, sound;
      if (!(s >> uIndex >> length >> sound) || (s >> extra) || uIndex > 4095)
        return Error(nLine, "expected wave INDEX length_ms sound.wav (index up to 4095)"), 1;
      audiokit::BankWave w;
      if (!LoadSound(nLine, sound, &w.pcm) || !Length(nLine, length, &w.pcm, &w.uLengthMs)) return 1;
      if (!banks[uBank].emplace(uIndex, std::move(w)).second) return Error(nLine, "the wave index is taken"), 1;
    } else {
      return Error(nLine, "expected a sheet, bank, cue or wave line"), 1;
    }
  }
  std::vector<audiokit::ArchiveEntry> entries;
  for (const SheetEntry& e : sheets) {
    std::vector<uint8_t> bytes = audiokit::WriteCueSheet(e.cues);
    if (!audiokit::ReadCueSheet(bytes.data(), bytes.size(), nullptr))
      return std::fprintf(stderr, "cuesheet: %s: sheet %u is not a valid sheet\n", g_pszList, e.uId), 1;
    entries.push_back(audiokit::ArchiveEntry{e.uId, audiokit::kArchiveSheet, std::move(bytes)});
  }
  for (auto& [uId, waves] : banks) {
    std::vector<audiokit::BankWave> v(waves.empty() ? 0 : waves.rbegin()->first + 1);
    for (auto& [i, w] : waves) v[i] = std::move(w);
    entries.push_back(audiokit::ArchiveEntry{uId, audiokit::kArchiveWaveBank, audiokit::WriteWaveBankPcm(v)});
  }
  const std::vector<uint8_t> bytes = audiokit::WriteArchive(entries);
  if (!audiokit::ReadArchive(bytes.data(), bytes.size(), nullptr))
    return std::fprintf(stderr, "cuesheet: %s: the entries do not make a valid archive (repeated ids)\n", g_pszList), 1;
  if (!Write(pszOut, bytes)) return 1;
  std::printf("cuesheet: %zu sheets, %zu banks, %zu bytes\n", sheets.size(), banks.size(), bytes.size());
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  bool bArchive = false;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i) {
    const std::string a = argv[i];
    if (a == "--archive") bArchive = true;
    else if (a == "--wav" && i + 1 < argc) g_wavDir = argv[++i];
    else break;
  }
  if (argc - i != 2) {
    std::fprintf(stderr, "usage: cuesheet [--wav DIR] <cues.txt> <out.cue>\n"
                         "       cuesheet --archive [--wav DIR] <streams.txt> <out.pac>\n");
    return 2;
  }
  g_pszList = argv[i];
  if (g_wavDir.empty()) {
    const std::string list = argv[i];
    const size_t n = list.find_last_of('/');
    g_wavDir = n == std::string::npos ? "." : list.substr(0, n);
  }
  std::ifstream in(argv[i]);
  if (!in) {
    std::fprintf(stderr, "cuesheet: cannot read %s\n", argv[i]);
    return 1;
  }
  return bArchive ? Archive(in, argv[i + 1]) : Sheet(in, argv[i + 1]);
}
