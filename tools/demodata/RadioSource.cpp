// The demo radio set and talker table from text. One record a line ('#' starts a comment):
//   line <kind> <priority> <chance> <max repeats> <name> <talker> [<max plays>]
//        (names are hashed, '-' none; max repeats 255 none: how often the line may be committed
//        while its conditions keep holding; max plays 0 or left out: no limit on how often it is
//        handed to a player)
//   cond <op> <combine> <group> <a> <b> <c>                          (of the last line)
//   voice <cue>   the last line's voice cue (default 0)
//   volume <percent>   the last line's volume, 0 to 100 (default 100: the line is heard at full level)
//   group <line> <line>...  (the lines join the group; the first leads, the others are not scanned)   priority <line>
//   talkers <count>              talker <row> <column> <text key> <name-call cue>
#include "RadioSource.h"

#include <cfloat>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/NameHash.h"
#include "game/mission/radio/RadioScriptWriter.h"

namespace {
bool Save(const char* pszOut, const std::vector<uint8_t>& data) {
  std::ofstream file(pszOut, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!file) std::fprintf(stderr, "missiontable: cannot write %s\n", pszOut);
  return static_cast<bool>(file);
}

uint32_t Key(const std::string& s) { return s == "-" ? 0 : CalcCrc32(s.c_str()); }
}  // namespace

int WriteRadioData(const char* pszSource, const char* pszSetOut, const char* pszTalkersOut) {
  std::ifstream in(pszSource);
  if (!in) {
    std::fprintf(stderr, "missiontable: cannot read %s\n", pszSource);
    return 1;
  }
  SRadioScriptSource src;
  uint32_t uTalkerCount = 0;
  std::vector<SRadioTalkerEntry> talkers;
  std::string text;
  int nLine = 0;
  while (std::getline(in, text)) {
    ++nLine;
    std::istringstream ss(text);
    std::string word;
    if (!(ss >> word) || word[0] == '#') continue;
    bool bOk = true;
    if (word == "line") {
      unsigned kind = 0, priority = 0, chance = 0, repeats = 0, plays = 0;
      std::string name, talker;
      bOk = static_cast<bool>(ss >> kind >> priority >> chance >> repeats >> name >> talker) && kind <= 5 &&
            priority <= 0xFFFF && chance <= 100 && repeats <= 255;
      std::string extra;
      if (bOk && (ss >> extra)) {
        char* pEnd = nullptr;
        plays = static_cast<unsigned>(std::strtoul(extra.c_str(), &pEnd, 10));
        bOk = *pEnd == '\0' && plays <= 255 && !(ss >> extra);
      }
      SRadioLine l;
      l.index = static_cast<uint16_t>(src.lines.size());
      l.kind = static_cast<uint8_t>(kind);
      l.priority = static_cast<uint16_t>(priority);
      l.chance = static_cast<uint8_t>(chance);
      l.maxRepeats = static_cast<uint8_t>(repeats);
      l.maxPlays = static_cast<uint8_t>(plays);
      l.maxWait = FLT_MAX;
      l.volume = 100;
      l.missionMask = 0xFFFFFFFFu;
      l.name = Key(name);
      l.talker = Key(talker);
      src.lines.push_back(l);
    } else if (word == "cond") {
      unsigned op = 0, group = 0;
      int combine = 0;
      long long a = 0, b = 0, c = 0;
      bOk = !src.lines.empty() && static_cast<bool>(ss >> op >> combine >> group >> a >> b >> c) && op <= 255 &&
            combine >= -128 && combine <= 127 && group < 5;
      SRadioCondition cond;
      cond.op = static_cast<uint8_t>(op);
      cond.combine = static_cast<int8_t>(combine);
      cond.group = static_cast<uint8_t>(group);
      cond.a = static_cast<uint32_t>(a);
      cond.b = static_cast<uint32_t>(b);
      cond.c = static_cast<uint32_t>(c);
      if (bOk) src.lines.back().conditions.push_back(cond);
    } else if (word == "group") {
      std::vector<uint16_t> members;
      unsigned m = 0;
      while (ss >> m) members.push_back(static_cast<uint16_t>(m));
      bOk = !members.empty() && src.groups.size() < 255;
      for (uint16_t u : members) bOk = bOk && u < src.lines.size();
      if (bOk)
        for (size_t i = 0; i < members.size(); ++i) {
          src.lines[members[i]].group = static_cast<uint8_t>(src.groups.size());
          src.lines[members[i]].notScanned = i > 0;  // variants play in their leader's place
        }
      src.groups.push_back(members);
    } else if (word == "voice") {
      unsigned cue = 0;
      bOk = !src.lines.empty() && static_cast<bool>(ss >> cue) && cue <= 0xFFFF;
      if (bOk) src.lines.back().voiceCue = static_cast<uint16_t>(cue);
    } else if (word == "volume") {
      unsigned percent = 0;
      std::string extra;
      bOk = !src.lines.empty() && static_cast<bool>(ss >> percent) && percent <= 100 && !(ss >> extra);
      if (bOk) src.lines.back().volume = static_cast<uint8_t>(percent);
    } else if (word == "priority") {
      unsigned m = 0;
      bOk = static_cast<bool>(ss >> m);
      src.priorityLines.push_back(m);
    } else if (word == "actor") {
      // An actor record: the talker name, the unit key and the second key ("-" none).
      std::string talker, unit, second;
      bOk = static_cast<bool>(ss >> talker >> unit >> second);
      const uint32_t w[3] = {Key(talker), Key(unit), Key(second)};
      std::vector<uint8_t> rec(12);
      for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 4; ++b) rec[4 * k + b] = static_cast<uint8_t>(w[k] >> (8 * b));
      if (bOk) src.actors.push_back(rec);
    } else if (word == "talkers") {
      bOk = static_cast<bool>(ss >> uTalkerCount);
    } else if (word == "talker") {
      unsigned row = 0, column = 0, cue = 0;
      int key = 0;
      bOk = static_cast<bool>(ss >> row >> column >> key >> cue) && row < 64 && column < 48 && cue <= 0xFFFF;
      const size_t at = row * 48 + column;
      if (bOk && talkers.size() <= at) talkers.resize((at / 48 + 1) * 48);
      if (bOk) talkers[at] = SRadioTalkerEntry{key, static_cast<uint16_t>(cue)};
    } else {
      bOk = false;
    }
    if (!bOk) {
      std::fprintf(stderr, "%s:%d: bad radio record: %s\n", pszSource, nLine, text.c_str());
      return 1;
    }
  }
  const std::vector<uint8_t> set = WriteRadioScriptSet(src);
  COrv7RadioScriptSet check;
  if (!check.Load(set.data(), set.size())) {
    std::fprintf(stderr, "%s: the radio set does not load (a line without conditions or a bad index)\n", pszSource);
    return 1;
  }
  return Save(pszSetOut, set) && Save(pszTalkersOut, WriteRadioTalkerTable(uTalkerCount, talkers)) ? 0 : 1;
}
