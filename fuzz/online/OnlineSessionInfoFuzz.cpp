// Session information records and lobby-data text as other players publish them. The first byte
// picks the form: even, the rest is a record handed to the unpacker at its length into a lobby
// search block; odd, the rest is a lobby value's text read as a decimal number. Every block field
// stays in its range, a record packs back to itself, and a number read prints back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/KelvSteamNetwork0.h"
#include "online/netgame/RoomSettings.h"
#include "online/netgame/SessionInfo.h"

namespace {

void CheckBlock(const SOrv7SessionSearchBlock& b) {
  if (b.nSize != sizeof b || b.nRule < 0 || b.nRule > 4) std::abort();
  if (b.nRule == 2) {
    const int32_t nUnit = b.nRoyaleRule == 1 ? 1000 : 10;
    if ((b.nRoyaleRule != 1 && b.nRoyaleRule != 2) || b.nRoyaleTarget % nUnit != 0 || b.nRoyaleTarget / nUnit > 3)
      std::abort();
  } else if (b.nRoyaleRule != 0 || b.nRoyaleTarget != 0) {
    std::abort();
  }
  if (b.nMission < 0 || b.nMission > 63 || b.nTimeLimit < 0 || b.nTimeLimit > 63) std::abort();
  if (b.nMinutesLeft < -128 || b.nMinutesLeft > 127 || (b.nSkills != 1 && b.nSkills != 2)) std::abort();
  if (b.nCatalog < 0 || b.nCatalog > 127 || (b.nContentMap != 1 && b.nContentMap != 2)) std::abort();
  if (b.nLink > 0xFFFFu || b.nProfileByte < 0 || b.nProfileByte > 0xFFFF || b.nMemberByte < 0 || b.nMemberByte > 255)
    std::abort();
}

void Record(const uint8_t* p, size_t n) {
  SOrv7SessionSearchBlock b;
  std::memset(&b, 0, sizeof b);
  b.nSize = sizeof b;
  const SOrv7SessionSearchBlock before = b;
  const bool bTaken = UnpackRoomParameters(reinterpret_cast<uint8_t*>(&b), sizeof b, p, uint32_t(n));
  if (!bTaken) {
    if (std::memcmp(&b, &before, sizeof b) != 0) std::abort();
    return;
  }
  if (n != size_t(kSessionInfoSize)) std::abort();
  CheckBlock(b);
  // The block's values packed again unpack to the same block.
  SOrv7RoomSettings s{};
  s.nRule = b.nRule;
  s.nMission = b.nMission;
  s.nTimeLimit = b.nTimeLimit;
  s.nSkills = b.nSkills;
  s.nRoyaleRule = b.nRoyaleRule;
  s.nRoyaleTarget = b.nRoyaleTarget;
  s.nSetting60 = b.nSetting60;
  s.nCatalog = b.nCatalog;
  s.nContentMap = b.nContentMap;
  SOrv7SessionInfoExtra x;
  x.nMinutesLeft = b.nMinutesLeft;
  x.nLinkQuality = uint16_t(b.nLink);
  x.nProfileByte = uint16_t(b.nProfileByte);
  x.nMemberByte = uint8_t(b.nMemberByte);
  uint8_t rec[kSessionInfoSize];
  if (PackRoomParameters(rec, s, x) != kSessionInfoSize) std::abort();
  SOrv7SessionSearchBlock again = before;
  if (!UnpackRoomParameters(reinterpret_cast<uint8_t*>(&again), sizeof again, rec, sizeof rec)) std::abort();
  if (std::memcmp(&again, &b, sizeof b) != 0) std::abort();
}

void Text(const uint8_t* p, size_t n) {
  const std::string s(reinterpret_cast<const char*>(p), n > 64 ? 64 : n);
  int32_t v = 0;
  if (!KELV::KelvParseDecimal(s.c_str(), &v)) return;
  char sz[16];
  std::snprintf(sz, sizeof sz, "%d", v);
  int32_t w = 0;
  if (!KELV::KelvParseDecimal(sz, &w) || w != v) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) == 0)
    Record(data + 1, size - 1);
  else
    Text(data + 1, size - 1);
  return 0;
}
