// The session facade of the Steam build: the Steam core and the Steam state objects.
#pragma once
#include <cstdint>

#include "net/KelvNetwork2.h"

namespace KELV {
class CGameParamFactory;
struct SKelvNetCallbacks;
class CKelvSteamNetworkStatic1;

// The creation settings online play hands to CKelvSteamNetwork2::Create.
struct SKelvNetworkSettings {
  CGameParamFactory* pFactory = nullptr;
  const SKelvNetCallbacks* pCallbacks = nullptr;
  int32_t nCompatibility = 0;
};
}  // namespace KELV

class CKelvSteamNetwork2 : public CKelvNetwork2 {
public:
  // The facade with its core (callbacks, factory and compatibility value installed); null when
  // it could not be made.
  static CKelvSteamNetwork2* Create(const KELV::SKelvNetworkSettings& settings);
  // Destroys a facade made by Create (after Terminate).
  static void Destroy(CKelvSteamNetwork2* p);

  CKelvSteamNetwork2();
  ~CKelvSteamNetwork2() override;

  const KELV::CKelvSearchEntry* GetSearchResultEntry(int32_t n) override;
  void CreateSystemState() override;
  void CreateCreateState() override;
  void CreateSearchState() override;
  void CreateRoomState() override;
  void DeleteSystemState() override;
  void DeleteStaticState() override;
  void DeleteCreateState() override;
  void DeleteSearchState() override;
  void DeleteRoomState() override;

private:
  KELV::CKelvSteamNetworkStatic1* m_pSteamStatic = nullptr;
};
