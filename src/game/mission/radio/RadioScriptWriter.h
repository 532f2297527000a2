// Writes radio script set blobs and talker tables in the pack layout (tools and tests).
#pragma once
#include <cstdint>
#include <vector>

#include "game/mission/radio/RadioScript.h"

struct SRadioScriptSource {
  std::vector<SRadioLine> lines;                   // table 0, in index order
  std::vector<uint32_t> talkerNames;               // table 1: one key per record
  std::vector<uint32_t> priorityLines;             // table 2
  std::vector<std::vector<uint8_t>> damageTests;   // table 3, raw records
  std::vector<std::vector<uint8_t>> dfmTests;      // table 4
  std::vector<std::vector<uint8_t>> asmTests;      // table 5
  std::vector<std::vector<uint8_t>> relationTests; // table 6
  std::vector<std::vector<uint8_t>> actors;        // table 7
  std::vector<std::vector<uint16_t>> groups;       // table 8: member line indices, leader first
};

// The blob: header, the nine offset tables, then the records in table order. A line's
// conditionCount is taken from its condition list.
std::vector<uint8_t> WriteRadioScriptSet(const SRadioScriptSource& src);

// A talker table: count word, then rows of 48 entries (row-major; each row 48 entries).
std::vector<uint8_t> WriteRadioTalkerTable(uint32_t uCount, const std::vector<SRadioTalkerEntry>& entries);
