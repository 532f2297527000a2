// Input: records of 41 bytes: a control byte, then a 40-byte aircraft-change message as a peer
// sends it. Control bits: 0 the release-unit flag, 1 an Update after the change, 2 the old
// object is placed in the player's slot first, 3 the aircraft is known to the table.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/resource/AircraftChangeControl.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"

namespace {

using namespace ORV;

// Knows the aircraft ids whose low byte is odd; packages from the id.
class FuzzAircraftInformation : public COrv7AircraftInformation {
public:
  bool Exists(uint32_t uId) const override { return (uId & 1) != 0; }
  uint32_t GetResourceHash(uint32_t uId, int32_t n) const override {
    return (uId & 1) ? uId * 8 + static_cast<uint32_t>(n) : 0;
  }
};

struct World {
  World() {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    for (int n = 1; n <= 16; ++n) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), "Player%02d", n);
      root.MakeGroup(sz);
    }
    root.MakeGroup("ColorCustomizeInit1");
    root.MakeGroup("ColorCustomizeInit2");
    g_pMissionManager = &mission;
    pManager = GetObjManager(0);
    SetCurrentObjManager(pManager);
    for (int n = 0; n < 16; ++n) {
      members[n].m_nObjId = 1000 + n;
      pManager->m_apMembers[n] = &members[n];
      SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(n);
      p->nPresent = n & 1;
      p->nBaseNumber = n;
      p->nCustomize = n & 2 ? 1 : 0;
    }
  }
  COrv7MissionManager mission;
  COrv7ObjManager* pManager = nullptr;
  COrv7ObjBase members[16];
  FuzzAircraftInformation info;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static World* s_pWorld = new World();
  World& w = *s_pWorld;
  IOrv7GameResource& res = GetGameResource();
  COrv7AircraftChangeControl& changes = *res.GetAircraftChangeControl();
  constexpr size_t kRecord = 1 + COrv7AircraftChangeControl::kChangeSize;
  for (size_t at = 0; at + kRecord <= uSize; at += kRecord) {
    const uint8_t uControl = pData[at];
    COrv7AircraftInformation::SetInstance((uControl & 8) ? &w.info : nullptr);
    SOrv7AircraftChangeRecord c;
    std::memcpy(&c, pData + at + 1, sizeof(c));
    if ((uControl & 4) && c.nSessionPlayer >= 0 && c.nSessionPlayer < 16) {
      const int32_t nSlot = 1000 + c.nSessionPlayer;
      if (w.pManager->GetObj(nSlot) == nullptr) w.pManager->RegisterObj(new COrv7ObjBase(), nSlot);
    }
    changes.AddChange(pData + at + 1, (uControl & 1) != 0);
    if (uControl & 2) res.Update();
  }
  for (int i = 0; i < 8; ++i) res.Update();
  // Back to a clean list for the next input; queued objects are destroyed by the updates.
  res.GetLoader()->CancelAll(true);
  for (int i = 0; i < 2; ++i) res.Update();
  COrv7NetworkError::Destroy();
  return 0;
}
