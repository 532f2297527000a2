// The player switch manager: in missions with a second aircraft it keeps two player records,
// hands the player role and the set-up data from one aircraft to the other, and names the
// packages the two aircraft need.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;
class COrv7Resource;

struct SOrv7PlayerRecord {
  static constexpr uint32_t kSetupSize = 60;
  COrv7ObjBase* pPlane;
  int32_t nPlaneSlot;
  COrv7ObjBase* pPlayer;
  int32_t nPlayerSlot;
  int32_t nAircraftId;
  int32_t nArmsId;
  // The first three packages of the record's own aircraft, then the fourth to sixth packages
  // of the other record's aircraft.
  uint32_t auPackage[6];
  uint8_t abSetup[kSetupSize];
};

class COrv7PlayerSwitchManager {
public:
  enum : int32_t { kModeNone = 0, kModeSwitchable = 1, kModeSecondOnly = 2 };
  enum : uint32_t { kSwitchSwapObjects = 1u << 0, kSwitchCamera = 1u << 1, kSwitchActivate = 1u << 2 };
  static constexpr uint32_t kKeepFlag = 0x800000u;

  static COrv7PlayerSwitchManager& GetInstance();
  // The shell's answers the manager cannot reach from here: the mode of the current mission (0,
  // 1 or 2) and the game framework's aircraft refresh after a switch. Without them the mode is 0
  // and nothing is refreshed.
  using MissionModeSource = int32_t (*)();
  using RefreshHook = void (*)(bool bReload);
  static void SetShellHooks(MissionModeSource pfnMode, RefreshHook pfnRefresh);
  // The game framework's aircraft refresh through the installed hook (nothing without one).
  static void RefreshAircraft(bool bReload);
  // Binds the object to session player record nRecord (0 to 15): its online part's member.
  static void BindObjectToPlayerRecord(int32_t nRecord, COrv7ObjBase* pObj);

  void Setup();
  void SetRecordObjects(COrv7ObjBase* pPlane0, COrv7ObjBase* pPlane1, COrv7ObjBase* pPlayer0,
                        COrv7ObjBase* pPlayer1);
  // Null when the index is above 1 or the mode is 0.
  SOrv7PlayerRecord* GetPlayerRecord(int32_t nIndex);
  const uint32_t* GetRecordOtherPackages(int32_t nIndex);
  COrv7Resource* FindRecordOtherPackageD(int32_t nIndex);
  COrv7Resource* FindRecordOtherPackageE(int32_t nIndex);
  static COrv7Resource* FindInFirstPlayerGroup(uint32_t uDplId);
  void SwitchPlayer(int32_t nIndex, uint32_t uFlags);
  void Finish();

  int32_t GetMode() const { return m_nMode; }
  int32_t GetActiveIndex() const { return m_nActive; }
  bool IsCameraSet() const { return m_bCameraSet != 0; }

  static void SetObjectKeepFlag(COrv7ObjBase* pObj, bool bOn);
  static void ActivateObject(COrv7ObjBase* pObj, bool bActivate);
  static void ReplaceObject(int32_t nManager, COrv7ObjBase* pOld, COrv7ObjBase* pNew, int32_t nSlot);
  // Package n (0 to 2) of an aircraft id, own (first to third) or other (fourth to sixth); 0 for
  // id 0.
  static uint32_t GetOwnPackage(int32_t nAircraftId, int32_t n);
  static uint32_t GetOtherPackage(int32_t nAircraftId, int32_t n);
  // 0, 1, 2, 3 give 1, 2, 4, 3; others 0.
  static int32_t MapSwitchKind(int32_t nKind);
  static void InitCountRecord(int32_t anRecord[5]);

private:
  void Clear();
  void ExchangeSetup(const SOrv7PlayerRecord& active, const SOrv7PlayerRecord& other);
  void SwapPlayerObjects(SOrv7PlayerRecord& old, SOrv7PlayerRecord& now, bool bActivate);

  SOrv7PlayerRecord m_aRecords[2];
  int32_t m_nMode = kModeNone;
  int32_t m_nActive = 0;
  uint8_t m_bCameraSet = 0;
};

}  // namespace ORV
