// The cinema-information, cue and caption tables from arbitrary bytes (three items cut by the
// input's length words): each checked and loaded by its manager and read whole.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/FuzzInput.h"
#include "game/cinema/CinemaCaptionManager.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/cinema/CinemaSoundManager.h"

namespace {

// The manager is a singleton, so the table is reset before and after to keep one input from
// affecting the next. A refused load must leave the count at 0.
void RunInfo(const std::vector<uint8_t>& item) {
  COrv7CinemaInfoManager& info = COrv7CinemaInfoManager::GetInstance();
  info.ResetTable();
  if (!info.LoadInfoTable(item.data(), item.size())) {
    if (info.GetInfoCount() != 0) __builtin_trap();
    return;
  }
  const int32_t n = info.GetInfoCount();
  // The count may not exceed the 36-byte rows that fit after the first 12 bytes: an 84-byte item
  // allows two. The subtraction relies on an accepted table having those 12 bytes.
  if (static_cast<size_t>(n) > (item.size() - 12) / 36) __builtin_trap();
  for (int32_t i = 0; i < n; ++i) {
    const SOrv7CinemaInfo* p = info.GetInfoByIndex(i);
    if (!p || std::strlen(p->szName) > 15) __builtin_trap();
    const uint32_t id = p->uCinemaId;
    // Only asks that some row is found, since rows with the same id could yield another one than
    // p.
    if (!info.FindInfo(id)) __builtin_trap();
    fuzzinput::g_uSink = fuzzinput::g_uSink + static_cast<uint32_t>(info.GetSkipWord(id)) +
                         static_cast<uint32_t>(info.GetRestoreWord(id)) +
                         static_cast<uint32_t>(info.GetTriggerMission(id)) +
                         info.NeedsGameResource(id) + info.IsNotMissionBound(id) + info.IsMenuOrHangarCinema(id);
  }
  if (info.GetInfoByIndex(n) != nullptr) __builtin_trap();
  info.ResetTable();
}

void RunCues(const std::vector<uint8_t>& item) {
  if (!COrv7CinemaSoundManager::CheckCueTable(item.data(), item.size())) return;
  uint32_t uCount;
  std::memcpy(&uCount, item.data() + 8, 4);
  for (uint32_t i = 0; i < uCount; ++i) {
    // Cues are read in place, record 2 at byte 252 for instance. The bounds and the string ends
    // that strlen needs rest entirely on CheckCueTable having accepted the item.
    const auto* c = reinterpret_cast<const COrv7CinemaSoundManager::SCue*>(item.data() + 12 + i * 120);
    size_t n = std::strlen(c->szMatch);
    for (const char* psz : c->aszCue) n += std::strlen(psz);
    fuzzinput::g_uSink = fuzzinput::g_uSink + static_cast<uint32_t>(n) + c->auStart[0] + c->auStop[1];
  }
  // Without a sound manager nothing is loaded or kept.
  COrv7CinemaSoundManager sounds;
  if (sounds.Setup(nullptr, 0, nullptr, 0, item.data(), item.size(), 1) || sounds.HasCueTable()) __builtin_trap();
}

// The result of Init is not looked at, so the updates also run after a table it could not use. The
// frames jump back from the largest int to -1 and then to 0 on the same object, so time does not
// only move forward.
void RunCaptions(const std::vector<uint8_t>& item, const uint8_t* pTail) {
  COrv7CinemaCaptionManager captions;
  captions.Init(item.data(), item.size(), 0);
  captions.SetCinemaName((pTail[0] & 1) ? "cd_10" : "dd_ms05_02a");
  for (int32_t nText = 0; nText < 10; ++nText) {
    captions.SetLanguages(nText, pTail[1] % 8);
    for (int32_t f : {0, 1, 725, 726, 3999, 4000, 0x7FFFFFFF, -1})
      for (int32_t k : {4, 6, 8, 16}) captions.Update(f, k);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  const auto items = fuzzinput::Split(pData, uSize, 3);
  // Taken from the end of the whole input, last byte first, with 0 for a missing byte. An input
  // ending in 0x0A 0x03 picks "cd_10", as 3 is odd, and language 10 % 8 = 2.
  const uint8_t aTail[2] = {uSize > 0 ? pData[uSize - 1] : uint8_t{0}, uSize > 1 ? pData[uSize - 2] : uint8_t{0}};
  RunInfo(items[0]);
  RunCues(items[1]);
  RunCaptions(items[2], aTail);
  return 0;
}
