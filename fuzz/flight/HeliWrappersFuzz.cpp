// The helicopter data wrappers of the two helicopters: the bot's ApplyHeliDataRecord on a record
// of any size and content (as its package item hands it), and the player's ApplyHeliData with
// what the reader took. A taken record lands whole in the aircraft's data; a refused one leaves
// the bot's data as it was (fuzz_heli_flight flies what the reader takes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/ai/bot/ObjBotHeli.h"
#include "game/flight/HeliData.h"
#include "game/object/ObjPlayerHeli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  // The record in a block of exactly its size, so a read past it is seen.
  std::unique_ptr<uint8_t[]> record(nSize ? new uint8_t[nSize] : nullptr);
  if (nSize) std::memcpy(record.get(), pData, nSize);
  ORV::SOrv7HeliData d;
  std::memset(&d, 0, sizeof(d));
  const bool bTaken = ORV::ReadHeliDataRecord(record.get(), nSize, &d);

  auto bot = std::make_unique<ORV::COrv7ObjBotHeli>();
  const ORV::SOrv7HeliData before = bot->m_data;
  if (bot->ApplyHeliDataRecord(record.get(), nSize) != bTaken) std::abort();
  if (std::memcmp(&bot->m_data, bTaken ? &d : &before, sizeof(d)) != 0) std::abort();

  auto player = std::make_unique<ORV::COrv7ObjPlayerHeli>();
  if (bTaken) {
    if (!player->ApplyHeliData(d)) std::abort();
    if (std::memcmp(&player->m_data, &d, sizeof(d)) != 0) std::abort();
  }
  return 0;
}
