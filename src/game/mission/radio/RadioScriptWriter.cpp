/*
 * Builds the binary blobs in a byte vector, low byte first whatever the host. The set writer
 * reserves the header and the offset tables first, then appends each record and patches its start,
 * counted from the beginning of the blob, into its table slot. Append is what grows that vector;
 * the Put helpers only overwrite bytes that already exist, so space must be reserved before
 * anything is written.
 */
#include "game/mission/radio/RadioScriptWriter.h"

#include <cstring>

namespace {
void Put8(std::vector<uint8_t>& v, size_t at, uint8_t u) { v[at] = u; }
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t u) {
  v[at] = static_cast<uint8_t>(u);
  v[at + 1] = static_cast<uint8_t>(u >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t u) {
  for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(u >> (8 * i));
}
// Stores the float's bit pattern, not a converted value: 1.0f becomes the bytes 00 00 80 3F.
void PutF(std::vector<uint8_t>& v, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(v, at, u);
}

// Reserves n zeroed bytes rounded up to a multiple of 4 (5 takes 8) and returns their start, which
// keeps every record aligned after the 24-byte header. Growing can move the storage, so callers
// hold offsets, never pointers. With n of 0 nothing is added and the current end is returned.
size_t Append(std::vector<uint8_t>& v, size_t n) {
  const size_t at = v.size();
  v.resize(at + ((n + 3) & ~size_t(3)), 0);
  return at;
}

// The caller has reserved the fixed part plus 16 bytes per condition at this offset. Bytes not
// written here, such as 78, 79 and 100 to 115, keep the zeros from Append.
void WriteLine(std::vector<uint8_t>& v, size_t at, const SRadioLine& l) {
  Put16(v, at + 0, l.index);
  Put16(v, at + 2, l.priority);
  Put16(v, at + 4, l.voiceCue);
  Put8(v, at + 6, l.kind);
  Put8(v, at + 7, l.subtitleMode);
  Put8(v, at + 8, l.maxPlays);
  // One byte holds the count, so a line can describe at most 255 conditions.
  Put8(v, at + 9, static_cast<uint8_t>(l.conditions.size()));
  Put8(v, at + 10, l.muteAllAtEnd);
  Put8(v, at + 11, l.muteKind0);
  Put8(v, at + 12, l.muteKinds1and2);
  Put8(v, at + 13, l.muteKind2);
  Put8(v, at + 14, l.group);
  Put8(v, at + 15, l.notScanned);
  Put8(v, at + 16, l.variantClass);
  for (int i = 0; i < 3; ++i) Put8(v, at + 17 + i, l.newChance[i]);
  Put8(v, at + 20, l.noiseMode);
  Put8(v, at + 21, l.noiseCue);
  Put16(v, at + 22, l.waitCueFlag);
  Put8(v, at + 24, l.important);
  Put8(v, at + 25, l.channelPreference);
  Put8(v, at + 26, l.stopMode);
  Put8(v, at + 27, l.queueMode);
  Put8(v, at + 28, l.maxRepeats);
  Put8(v, at + 29, l.musicAtStart);
  Put8(v, at + 30, l.musicAtEnd);
  Put8(v, at + 31, static_cast<uint8_t>(l.statusCode));
  Put8(v, at + 32, l.statusSeconds);
  Put8(v, at + 33, l.chance);
  Put8(v, at + 34, l.playerChoice);
  Put8(v, at + 35, l.volume);
  Put8(v, at + 36, l.skipTalkerChecks);
  Put8(v, at + 37, l.ownTalkerMode);
  Put8(v, at + 38, l.vibration);
  Put8(v, at + 39, l.tag);
  Put16(v, at + 40, l.nextLine);
  Put16(v, at + 42, l.cancelLine);
  Put16(v, at + 44, l.cancelGroup);
  Put16(v, at + 46, l.resetLine);
  Put32(v, at + 48, l.missionMask);
  PutF(v, at + 52, l.preDelay);
  PutF(v, at + 56, l.postDelay);
  PutF(v, at + 60, l.maxWait);
  PutF(v, at + 64, l.minGapAfterEnd);
  PutF(v, at + 68, l.retryInterval);
  Put32(v, at + 72, l.startFlagKey);
  Put16(v, at + 76, static_cast<uint16_t>(l.startFlagValue));
  Put32(v, at + 80, l.endFlagKey);
  Put16(v, at + 84, static_cast<uint16_t>(l.endFlagValue));
  Put32(v, at + 88, l.name);
  Put32(v, at + 92, l.speakerTextId);
  Put32(v, at + 96, l.talker);
  size_t c = at + SRadioLine::kFixedSize;
  for (const SRadioCondition& cond : l.conditions) {
    Put8(v, c + 0, cond.op);
    // Byte 1 of the record is skipped and stays zero; a combine of -1 is stored as 0xFF.
    Put8(v, c + 2, static_cast<uint8_t>(cond.combine));
    Put8(v, c + 3, cond.group);
    Put32(v, c + 4, cond.a);
    Put32(v, c + 8, cond.b);
    Put32(v, c + 12, cond.c);
    c += SRadioCondition::kSize;
  }
}
}  // namespace

std::vector<uint8_t> WriteRadioScriptSet(const SRadioScriptSource& src) {
  // The order here is the table numbering, shared by the header counts and the table sizes below.
  const size_t counts[9] = {src.lines.size(),    src.talkerNames.size(), src.priorityLines.size(),
                            src.damageTests.size(), src.dfmTests.size(),  src.asmTests.size(),
                            src.relationTests.size(), src.actors.size(), src.groups.size()};
  std::vector<uint8_t> v(COrv7RadioScriptSet::kHeaderSize, 0);
  Put16(v, 2, static_cast<uint16_t>(counts[0]));
  Put8(v, 4, static_cast<uint8_t>(counts[1]));
  Put8(v, 5, static_cast<uint8_t>(counts[2]));
  Put16(v, 6, static_cast<uint16_t>(counts[3]));
  Put16(v, 8, static_cast<uint16_t>(counts[4]));
  Put16(v, 10, static_cast<uint16_t>(counts[5]));
  Put16(v, 12, static_cast<uint16_t>(counts[6]));
  Put8(v, 14, static_cast<uint8_t>(counts[7]));
  Put8(v, 15, static_cast<uint8_t>(counts[8]));
  std::memcpy(&v[16], "radio", 5);
  size_t tables[9];
  // All tables are reserved before any record so they lie back to back: with two lines and one
  // talker name, table 0 starts at 24, table 1 at 32 and table 2 at 36.
  for (int t = 0; t < 9; ++t) tables[t] = Append(v, 4 * counts[t]);
  for (size_t i = 0; i < src.lines.size(); ++i) {
    const size_t at = Append(v, SRadioLine::kFixedSize + SRadioCondition::kSize * src.lines[i].conditions.size());
    WriteLine(v, at, src.lines[i]);
    Put32(v, tables[0] + 4 * i, static_cast<uint32_t>(at));
  }
  auto words = [&](int t, const std::vector<uint32_t>& w) {
    for (size_t i = 0; i < w.size(); ++i) {
      const size_t at = Append(v, 4);
      Put32(v, at, w[i]);
      Put32(v, tables[t] + 4 * i, static_cast<uint32_t>(at));
    }
  };
  words(1, src.talkerNames);
  words(2, src.priorityLines);
  const std::vector<std::vector<uint8_t>>* raws[5] = {&src.damageTests, &src.dfmTests, &src.asmTests,
                                                      &src.relationTests, &src.actors};
  // Raw record list r belongs to table 3 + r; the bytes are copied as given, without a size check.
  for (int r = 0; r < 5; ++r) {
    for (size_t i = 0; i < raws[r]->size(); ++i) {
      const std::vector<uint8_t>& rec = (*raws[r])[i];
      const size_t at = Append(v, rec.size());
      // An empty record reserves nothing, so its offset may equal the vector's size and must not
      // be indexed.
      if (!rec.empty()) std::memcpy(&v[at], rec.data(), rec.size());
      Put32(v, tables[3 + r] + 4 * i, static_cast<uint32_t>(at));
    }
  }
  for (size_t g = 0; g < src.groups.size(); ++g) {
    const std::vector<uint16_t>& m = src.groups[g];
    // A count byte, three zero bytes, then each 16-bit member widened to four bytes: three members
    // take 16 bytes.
    const size_t at = Append(v, 4 + 4 * m.size());
    Put8(v, at, static_cast<uint8_t>(m.size()));
    for (size_t i = 0; i < m.size(); ++i) Put32(v, at + 4 + 4 * i, m[i]);
    Put32(v, tables[8] + 4 * g, static_cast<uint32_t>(at));
  }
  return v;
}

std::vector<uint8_t> WriteRadioTalkerTable(uint32_t uCount, const std::vector<SRadioTalkerEntry>& entries) {
  // Rounds up to whole rows: 49 entries give two rows, 772 bytes with the count word, and the
  // unused entries stay zero.
  const size_t nRows = (entries.size() + COrv7RadioTalkerTable::kRowEntries - 1) / COrv7RadioTalkerTable::kRowEntries;
  std::vector<uint8_t> v(4 + nRows * COrv7RadioTalkerTable::kRowSize, 0);
  // The count is the caller's value and is not derived from the number of entries.
  Put32(v, 0, uCount);
  for (size_t i = 0; i < entries.size(); ++i) {
    Put32(v, 4 + 8 * i, static_cast<uint32_t>(entries[i].textKey));
    Put16(v, 4 + 8 * i + 4, entries[i].nameCallCue);
  }
  return v;
}
