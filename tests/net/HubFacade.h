// The session facade as the hub tests' processes make and step it: one stand-in user each, the
// game's parameter blocks of a test factory, a frame of callbacks and updates every 5 ms.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"

namespace hubtest {

using namespace KELV;

class Factory : public CGameParamFactory {
public:
  CGameParamFactory* CreateInstance(IAllocator*) override { return new Factory; }
  void* CreateBlock(int32_t nKind, IAllocator*) override {
    const uint32_t n = nKind == 1 ? 60u : (nKind == 0 || nKind == 2) ? 100u : 0u;
    if (n == 0) return nullptr;
    void* p = KelvAlloc(n);
    std::memset(p, 0, n);
    std::memcpy(p, &n, 4);
    return p;
  }
  void Release() override { delete this; }
};

inline CKelvSteamNetwork2* MakeFacade(uint64_t nUser) {
  steamsim::SetUserId(nUser);
  Factory f;
  SKelvNetworkSettings s;
  s.pFactory = &f;
  s.nCompatibility = 1011;
  CKelvSteamNetwork2* p = CKelvSteamNetwork2::Create(s);
  if (p == nullptr) return nullptr;
  p->Initialize();
  p->StartSetup();
  for (int i = 0; i < 5 && p->GetSetupResult() == 0; ++i) p->UpdateSetup();
  return p;
}

inline void Frame(CKelvSteamNetwork2* p) {
  SteamAPI_RunCallbacks();
  p->PreUpdate();
  p->Update();
  usleep(5000);
}

// Steps the facade until f() holds, at most nMs milliseconds; false when it never did.
template <class F>
bool Within(CKelvSteamNetwork2* p, uint64_t nMs, F f) {
  const uint64_t nStart = KelvTickMs64();
  while (KelvTickMs64() - nStart < nMs) {
    if (f()) return true;
    Frame(p);
  }
  return false;
}

inline CKelvSteamNetwork0* Core(CKelvSteamNetwork2* p) {
  return static_cast<CKelvSteamNetwork0*>(p->GetCore());
}
inline CKelvSteamRoomParam& Room(CKelvSteamNetwork2* p) { return Core(p)->SteamRoom(); }

}  // namespace hubtest
