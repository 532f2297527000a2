// The player-side weapon tuning record from text: the record that applies the program's family
// defaults back (WriteArmsTuningRecord), with the values of these lines written over it:
//   word <weapon type> <word> <value>    (a word of the type's main parameter record)
//   byte <weapon type> <byte> <value>    (a byte of it; 0 or 1 for a bit entry)
//   value <index> <value>                (a program-wide tuned value, SArmsTunedValues)
// in the record's own units (km/h and degrees where the tuning table converts); '#' starts a
// comment line. A line that names no entry of the tuning table is refused.
#include "ArmsTuning.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/arms/classes/ArmsTuner.h"

int WriteArmsTuning(const char* pszSource, const char* pszOut) {
  using ORV::SArmsTuneEntry;
  std::ifstream in(pszSource);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", pszSource);
    return 1;
  }
  std::vector<ORV::SArmsTuneOverride> overrides;
  std::vector<int> lines;
  std::string text;
  for (int nLine = 1; std::getline(in, text); ++nLine) {
    std::istringstream ss(text);
    std::string word;
    if (!(ss >> word) || word[0] == '#') continue;
    ORV::SArmsTuneOverride o{};
    int nType = -1, nIndex = 0;
    bool bOk = true;
    if (word == "word" || word == "byte") {
      o.eDest = word == "word" ? SArmsTuneEntry::kWord : SArmsTuneEntry::kByte;
      bOk = static_cast<bool>(ss >> nType >> nIndex >> o.fValue) && nType >= 0 && nType < 128;
    } else if (word == "value") {
      o.eDest = SArmsTuneEntry::kValue;
      bOk = static_cast<bool>(ss >> nIndex >> o.fValue);
    } else {
      bOk = false;
    }
    std::string rest;
    if (!bOk || (ss >> rest && rest[0] != '#') || !std::isfinite(o.fValue)) {
      std::fprintf(stderr, "%s:%d: want 'word|byte <type> <index> <value>' or 'value <index> <value>': %s\n",
                   pszSource, nLine, text.c_str());
      return 1;
    }
    o.nType = static_cast<int8_t>(nType);
    o.nIndex = nIndex;
    overrides.push_back(o);
    lines.push_back(nLine);
  }
  int32_t nRefused = -1;
  const std::vector<uint8_t> record =
      ORV::WriteArmsTuningRecord(overrides.data(), static_cast<int32_t>(overrides.size()), &nRefused);
  if (record.empty()) {
    std::fprintf(stderr, "%s:%d: no entry of the tuning table has that destination\n", pszSource,
                 nRefused >= 0 ? lines[static_cast<size_t>(nRefused)] : 0);
    return 1;
  }
  std::ofstream file(pszOut, std::ios::binary);
  file.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  if (!file) {
    std::fprintf(stderr, "missiontable: cannot write %s\n", pszOut);
    return 1;
  }
  return 0;
}
