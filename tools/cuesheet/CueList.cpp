/*
 * Turns the text of a list into the bytes of a cue sheet or of an archive, all in memory; no file
 * is written here, and the files opened are the sounds that lines name. ReadSheet and ReadArchive
 * both pass the text through Whole, then go line by line and hand the fields to a Reader, which
 * parses them and loads the sounds. The first refusal stores its message and ends the reading with
 * false. What was parsed goes through audiokit's writer and back through its reader before the
 * counts are set, so output bytes may already be filled when that last check refuses.
 */
#include "CueList.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "WavFile.h"
#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"

namespace cuelist {
namespace {

// One list's reading: its name for the messages, its sound folders, the first refusal.
struct Reader {
  // References, not copies: a Reader must not outlive the list name and folders it was built from.
  const std::string& list;
  const SoundFolders& folders;
  std::string* pError;

  // Returns false in every case, so a caller can store the message and refuse in one statement;
  // pError must not be null.
  bool Error(int nLine, const std::string& s) const {
    *pError = list + ":" + std::to_string(nLine) + ": " + s;
    return false;
  }

  bool LoadSound(int nLine, const std::string& name, audiokit::Pcm* pPcm) const {
    // Subfolders are allowed, as in "drums/kick.wav"; two dots anywhere refuse the name, even in
    // "a..b.wav".
    if (name.find("..") != std::string::npos || name.empty() || name[0] == '/')
      return Error(nLine, "the sound " + name + " is not a file name inside the sound folders");
    std::vector<std::string> searched{folders.list};
    if (!folders.generated.empty() && folders.generated != folders.list) searched.push_back(folders.generated);
    for (const std::string& folder : searched) {
      const std::string path = folder + "/" + name;
      // A file that does not open counts as absent and the next folder is tried. One that opens
      // but is refused ends the search, so a broken file beside the list is reported instead of
      // being replaced by the generated one.
      if (!std::ifstream(path, std::ios::binary)) continue;
      std::string err;
      if (!wavfile::ReadFile(path, pPcm, &err)) return Error(nLine, path + ": " + err);
      return true;
    }
    if (searched.size() == 1) return Error(nLine, "the sound " + name + " is not in " + searched[0] + " (the list's folder)");
    return Error(nLine, "the sound " + name + " is neither in " + searched[0] + " (the list's folder) nor in " + searched[1]);
  }

  // "-": the sound's length in ms (at least 1).
  bool Length(int nLine, const std::string& text, const audiokit::Pcm* pPcm, uint32_t* pMs) const {
    if (text == "-") {
      if (!pPcm || !pPcm->nChannels) return Error(nLine, "length '-' needs a sound");
      // Rounds up, so the length never cuts the sound: 22051 frames at 22050 Hz give 1001 ms. A
      // sound without frames gives 0 and becomes 1 below.
      const uint64_t u = (static_cast<uint64_t>(pPcm->Frames()) * 1000 + pPcm->uRate - 1) / pPcm->uRate;
      *pMs = static_cast<uint32_t>(u ? u : 1);
      return true;
    }
    char* pEnd = nullptr;
    const unsigned long u = std::strtoul(text.c_str(), &pEnd, 10);
    // strtoul accepts a minus sign and wraps the value, hence the test of the first character;
    // *pEnd catches trailing text, as in "12x".
    if (text.empty() || *pEnd || text[0] == '-' || u > 0xFFFFFFFFul) return Error(nLine, "a bad length " + text);
    *pMs = static_cast<uint32_t>(u);
    return true;
  }

  // A cue line's fields after the word "cue" (archive) or from the start (sheet).
  bool ParseCue(int nLine, std::istringstream& s, audiokit::CueDesc* c) const {
    std::string length, sound, extra;
    // The sound is optional: the line is refused for a missing field or for a second word after
    // the length, not for ending there.
    if (!(s >> c->nId >> c->name >> c->nLimit >> c->fMin3D >> c->fMax3D >> length) || (s >> sound && s >> extra))
      return Error(nLine, "expected id name limit min3d max3d length_ms [sound.wav]");
    // Loaded before the length is worked out, since '-' needs the sound's frames and rate.
    if (!sound.empty() && !LoadSound(nLine, sound, &c->pcm)) return false;
    return Length(nLine, length, sound.empty() ? nullptr : &c->pcm, &c->uLengthMs);
  }

  // "category N": the category of the cues that follow.
  bool ParseCategory(int nLine, std::istringstream& s, int32_t* pnCategory) const {
    int32_t n = 0;
    std::string extra;
    if (!(s >> n) || (s >> extra) || n < -1 || n > audiokit::kMaxCueCategory)
      return Error(nLine, "expected category N (-1 to 63)");
    *pnCategory = n;
    return true;
  }
};

// Runs before parsing because a NUL inside a word would look like its end to strtoul and hide what
// follows. The message's line number is one more than the newlines before the NUL.
bool Whole(const std::string& list, const std::string& text, std::string* pError) {
  if (text.size() > kMaxListBytes) {
    *pError = list + ": larger than " + std::to_string(kMaxListBytes) + " bytes";
    return false;
  }
  const size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    *pError = list + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(nul), '\n')) +
              ": a NUL byte";
    return false;
  }
  return true;
}

}  // namespace

bool ReadSheet(const std::string& listName, const std::string& text, const SoundFolders& folders,
               std::vector<uint8_t>* pSheet, size_t* pCues, std::string* pError) {
  if (!Whole(listName, text, pError)) return false;
  const Reader r{listName, folders, pError};
  std::vector<audiokit::CueDesc> cues;
  std::istringstream in(text);
  std::string line;
  // -1 stands until a category line changes it; each cue takes the value in force at its own line.
  int32_t nCategory = -1;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    if (line.compare(0, 9, "category ") == 0) {
      std::string word;
      s >> word;
      if (!r.ParseCategory(nLine, s, &nCategory)) return false;
      continue;
    }
    // A new cue for each line, so a line without a sound cannot inherit the previous one's
    // samples.
    audiokit::CueDesc c;
    if (!r.ParseCue(nLine, s, &c)) return false;
    c.nCategory = nCategory;
    cues.push_back(std::move(c));
  }
  *pSheet = audiokit::WriteCueSheet(cues);
  // The kit's own reader decides what a good sheet is.
  if (!audiokit::ReadCueSheet(pSheet->data(), pSheet->size(), nullptr)) {
    *pError = listName + ": the cues do not make a valid sheet (ids, names or ranges)";
    return false;
  }
  *pCues = cues.size();
  return true;
}

bool ReadArchive(const std::string& listName, const std::string& text, const SoundFolders& folders,
                 std::vector<uint8_t>* pArchive, size_t* pSheets, size_t* pBanks, std::string* pError) {
  if (!Whole(listName, text, pError)) return false;
  const Reader r{listName, folders, pError};
  struct SheetEntry {
    uint32_t uId, uBank;
    std::vector<audiokit::CueDesc> cues;
  };
  std::vector<SheetEntry> sheets;
  // Keyed by bank id, then wave index. Sheets naming the same bank share its indices with each
  // other and with that bank's own wave lines. The ordering also makes the last key the highest
  // index.
  std::map<uint32_t, std::map<uint32_t, audiokit::BankWave>> banks;
  // The section the lines belong to: "cue" is accepted under a sheet, "wave" under a bank. A
  // category line leaves it as it is.
  enum { kNone, kSheet, kBank } at = kNone;
  uint32_t uBank = 0;
  int32_t nCategory = -1;
  std::istringstream in(text);
  std::string line;
  for (int nLine = 1; std::getline(in, line); ++nLine) {
    std::istringstream s(line);
    std::string word, extra;
    if (!(s >> word) || word[0] == '#') continue;
    if (word == "sheet") {
      SheetEntry e{};
      if (!(s >> e.uId >> e.uBank) || (s >> extra)) return r.Error(nLine, "expected sheet ID BANK");
      sheets.push_back(e);
      // Creates the bank even if no cue brings a sound, so the sheet's bank still gets an archive
      // entry.
      banks[e.uBank];
      at = kSheet;
    } else if (word == "bank") {
      if (!(s >> uBank) || (s >> extra)) return r.Error(nLine, "expected bank ID");
      banks[uBank];
      at = kBank;
    } else if (word == "category") {
      if (!r.ParseCategory(nLine, s, &nCategory)) return false;
    } else if (word == "cue" && at == kSheet) {
      audiokit::CueDesc c;
      if (!r.ParseCue(nLine, s, &c)) return false;
      c.nCategory = nCategory;
      if (c.pcm.nChannels) {
        auto& waves = banks[sheets.back().uBank];
        // The negative test comes before the casts, which would turn -1 into a huge index.
        if (c.nId < 0 || c.nId > 4095 || waves.count(static_cast<uint32_t>(c.nId)))
          return r.Error(nLine, "the cue's wave index is taken or past 4095");
        waves[static_cast<uint32_t>(c.nId)] = audiokit::BankWave{c.uLengthMs, std::move(c.pcm)};
        // Moving the samples out need not clear the channel count and rate, so the cue gets an
        // empty sound; its audio then lives in the bank alone, while the cue keeps its length.
        c.pcm = audiokit::Pcm{};
      }
      sheets.back().cues.push_back(std::move(c));
    } else if (word == "wave" && at == kBank) {
      uint32_t uIndex = 0;
      std::string length, sound;
      if (!(s >> uIndex >> length >> sound) || (s >> extra) || uIndex > 4095)
        return r.Error(nLine, "expected wave INDEX length_ms sound.wav (index up to 4095)");
      audiokit::BankWave w;
      if (!r.LoadSound(nLine, sound, &w.pcm) || !r.Length(nLine, length, &w.pcm, &w.uLengthMs)) return false;
      // emplace leaves an existing wave in place and reports false, which is how a duplicate is
      // noticed.
      if (!banks[uBank].emplace(uIndex, std::move(w)).second) return r.Error(nLine, "the wave index is taken");
    } else {
      return r.Error(nLine, "expected a sheet, bank, cue or wave line");
    }
  }
  std::vector<audiokit::ArchiveEntry> entries;
  for (const SheetEntry& e : sheets) {
    std::vector<uint8_t> bytes = audiokit::WriteCueSheet(e.cues);
    if (!audiokit::ReadCueSheet(bytes.data(), bytes.size(), nullptr)) {
      *pError = listName + ": sheet " + std::to_string(e.uId) + " is not a valid sheet";
      return false;
    }
    entries.push_back(audiokit::ArchiveEntry{e.uId, audiokit::kArchiveSheet, std::move(bytes)});
  }
  for (auto& [uId, waves] : banks) {
    // The map becomes an array addressed by index: waves 0 and 5 give six slots, with 1 to 4 left
    // as default waves. The 4095 limit keeps this to at most 4096 slots.
    std::vector<audiokit::BankWave> v(waves.empty() ? 0 : waves.rbegin()->first + 1);
    for (auto& [i, w] : waves) v[i] = std::move(w);
    entries.push_back(audiokit::ArchiveEntry{uId, audiokit::kArchiveWaveBank, audiokit::WriteWaveBankPcm(v)});
  }
  *pArchive = audiokit::WriteArchive(entries);
  if (!audiokit::ReadArchive(pArchive->data(), pArchive->size(), nullptr)) {
    *pError = listName + ": the entries do not make a valid archive (repeated ids)";
    return false;
  }
  *pSheets = sheets.size();
  *pBanks = banks.size();
  return true;
}

}  // namespace cuelist
