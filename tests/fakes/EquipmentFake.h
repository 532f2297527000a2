// Records what equipment slots ask of the arms manager, the camera director and the vibration
// manager; installed for the test's lifetime.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/math/Matrix.h"

#include "game/arms/Arms.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ObjEquipment.h"
#include "engine/model/ActorSkeleton.h"

// Stands in for the world around the equipment slots, installing itself on construction and
// clearing the installed world on destruction. Requests are written to public lists, counters and
// last-value fields, while queries are answered from public fields that a test sets beforehand.
// Generators exist only as ids: creating one with a handle adds its id to running, and the running
// query and the stop request work on that list. The launch point queries share the order of
// pointKeys, so one index ties a key to its matrix and its entry. A bare weapon type at the end
// serves as the shot that a slot is told about.
class CEquipmentWorldFake : public COrv7ObjEquipmentWorld {
public:
  CEquipmentWorldFake() { COrv7ObjEquipmentWorld::Install(this); }
  ~CEquipmentWorldFake() override { COrv7ObjEquipmentWorld::Install(nullptr); }

  // One CreateGenerator call. It is filled by position in a braced list, so a change in the order
  // of the members must be repeated there.
  struct SRequest {
    int32_t nWeaponType;
    int32_t nShotCount;
    int32_t nSalvoBase;
    int32_t nTargets;
    const COrv7ObjEquipment* pSlot;
    bool bHandle;
    uint8_t uLaunchMode;
    uint8_t bPlayerTarget;
    zylib::Vector4 position;
  };

  bool CreateGenerator(const COrv7ArmsLaunchInfo& shot, COrv7ObjEquipment* pSlot,
                       SArmsGeneratorHandle* pHandle) override {
    // Handles of unregistered objects hold no id: the first target counts by the flag.
    int32_t nTargets = shot.bHasTarget ? 1 : 0;
    // Starts at 1 because target 0 is already counted by the flag. With bHasTarget set and a valid
    // id only in aTargets[2], the result is 2.
    for (int32_t i = 1; i < COrv7ArmsLaunchInfo::kMaxTargets; ++i) nTargets += shot.aTargets[i].m_nId != -1 ? 1 : 0;
    // The launch info's nTargetCount is what lands in nShotCount; nTargets holds the number
    // counted above, so the two can differ.
    requests.push_back({shot.nWeaponType, shot.nTargetCount, shot.nSalvoBase, nTargets, pSlot, pHandle != nullptr,
                        shot.uLaunchMode, shot.bPlayerTarget, shot.locator.m_vPosition});
    // Without a handle the request is still listed, but no id is used up and nothing is added to
    // running. The first handle gets id 1, the next 2.
    if (pHandle) {
      *pHandle = SArmsGeneratorHandle{nextId++, 1};
      running.push_back(pHandle->nId);
    }
    return true;
  }
  bool IsGeneratorRunning(const SArmsGeneratorHandle& h) override {
    // The valid flag is checked first, so a cleared handle is not running whatever id it holds. A
    // test can end a generator on its own by taking its id out of running.
    if (!h.bValid) return false;
    for (int32_t n : running)
      if (n == h.nId) return true;
    return false;
  }
  void StopGenerator(SArmsGeneratorHandle* h) override {
    // CreateGenerator hands out each id once, so for its handles at most one element is erased;
    // the index is not stepped back after an erase.
    for (size_t i = 0; i < running.size(); ++i)
      if (running[i] == h->nId) running.erase(running.begin() + static_cast<long>(i));
    // Counts calls, not generators ended: a stop for an id that is no longer running adds one too.
    // The caller's handle is cleared in either case.
    ++stops;
    *h = SArmsGeneratorHandle{};
  }
  float GetFireInterval(int32_t /*nType*/, const ORV::COrv7ObjBase* /*pOwner*/) override { return fireInterval; }
  // The null check comes first because pLocalPlayer starts as null; without it, a slot with no
  // owner would count as the local player's.
  bool IsLocalPlayer(const ORV::COrv7ObjBase* pOwner) override { return pOwner && pOwner == pLocalPlayer; }
  void RaiseCameraEvent(int32_t n) override { cameraEvents.push_back(n); }
  void PlayVibration(uint32_t u) override { vibrations.push_back(u); }
  bool IsGunHeatSuppressed() override { return heatSuppressed; }
  bool GetPlayerGunLocator(const ORV::COrv7ObjBase* /*p*/, zylib::CZyLocator* pOut) override {
    if (!hasGunLocator) return false;
    // Only the position is written; the rotation stays as the caller passed it.
    pOut->m_vPosition = gunLocatorPosition;
    return true;
  }
  void OnGunFiring(float /*fDelta*/) override { ++gunFiring; }
  void OnGunIdle(float /*fDelta*/) override { ++gunIdle; }
  void RequestHudMessage(int32_t n) override { hudMessages.push_back(n); }

  // Launch points: keys that exist on the owner's model.
  int32_t GetLaunchPoints(const ORV::COrv7ObjBase* /*pOwner*/, int32_t nKey, int32_t nCount,
                          zylib::Matrix44** ppOut) override {
    // At most one point is returned, however large nCount is, and the first matching key wins.
    // Keys past index 15 are not found, as points has 16 places.
    for (size_t i = 0; i < pointKeys.size() && i < 16; ++i) {
      if (pointKeys[i] != nKey || nCount < 1) continue;
      points[i].SetIdentity();
      // The key becomes the x position, so a test can tell which point was used: key 3 at index 1
      // gives points[1] with x = 3. The caller gets a pointer into this object, and the matrix is
      // rewritten on each matching call.
      points[i].row[3].x = static_cast<float>(nKey);
      ppOut[0] = &points[i];
      return 1;
    }
    return 0;
  }
  uint32_t GetPlayerAircraftId() override { return aircraftId; }
  int32_t GetAircraftCategory(uint32_t /*u*/) override { return category; }
  int32_t FindWeaponIndex(uint32_t /*u*/, int32_t nWeapon) override {
    const auto it = weaponIndex.find(nWeapon);
    // An unlisted weapon gives 0, the same answer as one listed at index 0.
    return it == weaponIndex.end() ? 0 : it->second;
  }
  int32_t GetAircraftWeaponCount(uint32_t /*u*/, int32_t n) override { return n >= 0 && n < 4 ? weaponCount[n] : 0; }
  int32_t GetPlayerArmsId() override { return armsId; }
  void SetPlayerSpecialVariant(const ORV::COrv7ObjBase* /*p*/, int32_t n) override { specialVariant = n; }
  void ShowMeshGroup(const ORV::COrv7ObjBase* /*p*/, int32_t nGroup, bool bShown) override {
    // Keeps the last state of a group; a group that was never touched has no entry, which differs
    // from one that was hidden.
    meshGroups[nGroup] = bShown;
  }
  int32_t SetDisplayMode(const ORV::COrv7ObjBase* /*p*/, int32_t n) override {
    displayModes.push_back(n);
    // Returns the mode that was set before this call: from 0, setting 2 returns 0, and then
    // setting 5 returns 2.
    const int32_t nOld = displayMode;
    displayMode = n;
    return nOld;
  }
  bool IsOwnerInverted(const ORV::COrv7ObjBase* /*p*/) override { return inverted; }
  bool IsOwnerInDfm(const ORV::COrv7ObjBase* /*p*/) override { return inDfm; }
  uint32_t GetAsmState(const ORV::COrv7ObjBase* /*p*/) override { return asmState; }
  void PlaySpecialVibration() override { ++specialVibrations; }
  void StartWeaponEffect(const ORV::COrv7ObjBase* /*p*/, int32_t n) override { weaponEffects.push_back(n); }
  void ClearHudParamFlag(uint32_t u) override { clearedHudFlags.push_back(u); }
  // Null entries in locks are counted as well, so a test can have a locked seeker without a
  // target.
  int32_t CountLockedSeekers(const ORV::COrv7ObjBase* /*p*/) override { return static_cast<int32_t>(locks.size()); }
  ORV::COrv7ObjBase* GetSeekerTarget(const ORV::COrv7ObjBase* /*p*/, int32_t n) override {
    return n >= 0 && n < static_cast<int32_t>(locks.size()) ? locks[static_cast<size_t>(n)] : nullptr;
  }
  ORV::COrv7ObjBase* GetOwnerTarget(ORV::COrv7ObjBase* /*p*/) override { return ownerTarget; }
  void SetLockonWeapon(const ORV::COrv7ObjBase* /*p*/, int32_t nType, bool bReset) override {
    lockonWeapons.emplace_back(nType, bReset);
  }
  bool CheckSkillEffect(int32_t nEffect, float* pValue) override {
    const auto it = skills.find(nEffect);
    // An effect missing from skills returns false and leaves *pValue alone; pValue may be null
    // when only the yes or no matters.
    if (it == skills.end()) return false;
    if (pValue) *pValue = it->second;
    return true;
  }
  bool HasSkillManager() override { return hasSkillManager; }
  int32_t GetSkillWeaponClass(int32_t nType) override {
    const auto it = skillClass.find(nType);
    return it == skillClass.end() ? 0 : it->second;
  }
  void PlaySoundCue(int32_t nBank, int32_t nCue, int32_t nVolume) override {
    cues.push_back({nBank, nCue, nVolume});
  }
  void OnWeaponChanged() override { ++weaponChanges; }
  bool IsMissionRules() override { return missionRules; }
  int32_t GetMissionId() override { return missionId; }
  int32_t GetDifficulty() override { return difficulty; }
  bool IsMissionFollowOn(int32_t /*n*/) override { return followOn; }
  int32_t GetFollowingMission(int32_t /*n*/) override { return followingMission; }
  void GetAmmoFactors(int32_t /*n*/, float* pf0, float* pf1) override {
    *pf0 = ammoFactors[0];
    *pf1 = ammoFactors[1];
  }
  bool GetMissionEntry(int32_t nMission, uint32_t /*u*/, SMissionEntry* pOut) override {
    // Listed before the hasEntry check, so lookups that fail show up too; on failure pOut is not
    // written.
    entryMissions.push_back(nMission);
    if (!hasEntry) return false;
    *pOut = entry;
    return true;
  }
  bool GetDfmLaunchState(const ORV::COrv7ObjBase* /*p*/, uint32_t* pState) override {
    *pState = dfmActive ? dfmState : 0u;
    // The state word is written in both cases, as 0 while inactive, so dfmState has no effect
    // until dfmActive is set.
    return dfmActive;
  }
  void PlayDfmLaunchVibration(bool bInner) override { dfmVibrations.push_back(bInner); }
  void SetHudDisplayFlag(uint32_t u) override { hudDisplayFlags.push_back(u); }
  void CountDfmLaunch() override { ++dfmLaunches; }
  bool IsOnlinePlay() override { return online; }
  bool IsPlayerHelicopter(const ORV::COrv7ObjBase* p) override { return p && p == playerHeli; }
  // The local player's weapon words; the reported copy follows each write (read before the
  // step, it lags one frame).
  int32_t GetWeaponState(const ORV::COrv7ObjBase* p, int32_t n) override {
    return p && p == pLocalPlayer && n >= 0 && n < 3 ? weaponState[n] : 0;
  }
  void SetWeaponState(ORV::COrv7ObjBase* p, int32_t n, int32_t nState) override {
    if (!p || p != pLocalPlayer || n < 0 || n >= 3) return;
    // Both copies change at once. A test that needs the reported word to lag has to set
    // reportedState itself after this write.
    weaponState[n] = reportedState[n] = nState;
  }
  int32_t GetReportedWeaponState(const ORV::COrv7ObjBase* p, int32_t n) override {
    return p && p == pLocalPlayer && n >= 0 && n < 3 ? reportedState[n] : 0;
  }
  bool IsWeaponInhibited(const ORV::COrv7ObjBase* /*p*/, int32_t n, int32_t /*v*/) override {
    return n >= 0 && n < 3 && inhibited[n];
  }
  float GetGunHeatTime(int32_t nType, const ORV::COrv7ObjBase* p) override {
    // Negative means no override, so the base class answers; 0 is a real override and gives a heat
    // time of zero.
    return gunHeatTime >= 0.0f ? gunHeatTime : COrv7ObjEquipmentWorld::GetGunHeatTime(nType, p);
  }
  float GetGunCoolTime(int32_t nType, const ORV::COrv7ObjBase* p) override {
    // Same rule as the heat time, with its own field: a test can override one and leave the other
    // to the base class.
    return gunCoolTime >= 0.0f ? gunCoolTime : COrv7ObjEquipmentWorld::GetGunCoolTime(nType, p);
  }
  // Launch point entries: the index of the key in pointKeys, as an address into entries.
  const ORV::MntNodeEntry* GetLaunchPointEntry(const ORV::COrv7ObjBase* /*p*/, int32_t nKey) override {
    // Same search and limit as GetLaunchPoints, so a key at index 2 gives &entries[2] here and
    // points[2] there.
    for (size_t i = 0; i < pointKeys.size() && i < 16; ++i)
      if (pointKeys[i] == nKey) return &entries[i];
    return nullptr;
  }
  bool GetLaunchSubPoint(const ORV::COrv7ObjBase* /*p*/, const ORV::MntNodeEntry* pEntry, int32_t nSub,
                         zylib::Matrix44* pOut) override {
    // Looked up by the entry's address, not its contents: to offer sub point 1 of the key at index
    // 2, a test stores a matrix under {&entries[2], 1}.
    const auto it = subPoints.find({pEntry, nSub});
    if (it == subPoints.end()) return false;
    *pOut = it->second;
    return true;
  }
  ORV::COrv7Actor* CreateWeaponModel(int32_t n) override {
    // Listed even when n is outside 0 to 4 and null is returned. The pointer stays in models after
    // it is handed out, so asking again for the same n returns the same actor.
    createdModels.push_back(n);
    return n >= 0 && n < 5 ? models[n] : nullptr;
  }

  struct SCue {
    int32_t nBank, nCue, nVolume;
  };
  // The index of a key here selects its place in points and entries; reordering the keys moves
  // both.
  std::vector<int32_t> pointKeys;
  zylib::Matrix44 points[16];
  uint32_t aircraftId = 7;
  int32_t category = 0;
  std::map<int32_t, int32_t> weaponIndex;
  int32_t weaponCount[4] = {4, 4, 4, 4};
  int32_t armsId = 7;
  int32_t specialVariant = -1;
  std::map<int32_t, bool> meshGroups;
  int32_t displayMode = 0;
  std::vector<int32_t> displayModes;
  bool inverted = false;
  bool heatSuppressed = false;
  bool hasGunLocator = false;
  zylib::Vector4 gunLocatorPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  bool inDfm = false;
  uint32_t asmState = 0;
  int32_t specialVibrations = 0;
  std::vector<int32_t> weaponEffects;
  std::vector<uint32_t> clearedHudFlags;
  std::vector<ORV::COrv7ObjBase*> locks;
  ORV::COrv7ObjBase* ownerTarget = nullptr;
  std::vector<std::pair<int32_t, bool>> lockonWeapons;
  std::map<int32_t, float> skills;
  bool hasSkillManager = true;
  std::map<int32_t, int32_t> skillClass;
  std::vector<SCue> cues;
  int32_t weaponChanges = 0;
  bool missionRules = true;
  int32_t missionId = -1;
  int32_t difficulty = 1;
  bool followOn = false;
  int32_t followingMission = -1;
  float ammoFactors[2] = {1.0f, 1.0f};
  bool hasEntry = false;
  // Copied out by GetMissionEntry only while hasEntry is set, and the same for whichever mission
  // is asked for.
  SMissionEntry entry;
  std::vector<int32_t> entryMissions;
  bool dfmActive = false;
  uint32_t dfmState = 0;
  std::vector<bool> dfmVibrations;
  std::vector<uint32_t> hudDisplayFlags;
  int32_t dfmLaunches = 0;
  bool online = false;
  const ORV::COrv7ObjBase* playerHeli = nullptr;
  // Answered and changed only for pLocalPlayer; for another object the reads give 0 and the writes
  // are dropped.
  int32_t weaponState[3] = {};
  int32_t reportedState[3] = {};
  bool inhibited[3] = {};
  float gunHeatTime = -1.0f;
  float gunCoolTime = -1.0f;
  ORV::MntNodeEntry entries[16] = {};
  std::map<std::pair<const ORV::MntNodeEntry*, int32_t>, zylib::Matrix44> subPoints;
  // Handed out by CreateWeaponModel (owned by the set that asked).
  ORV::COrv7Actor* models[5] = {};
  std::vector<int32_t> createdModels;

  float fireInterval = 0.5f;
  const ORV::COrv7ObjBase* pLocalPlayer = nullptr;
  std::vector<SRequest> requests;
  std::vector<int32_t> running;
  std::vector<int32_t> cameraEvents;
  std::vector<uint32_t> vibrations;
  int32_t nextId = 1;
  int32_t stops = 0;
  int32_t gunFiring = 0;
  int32_t gunIdle = 0;
  std::vector<int32_t> hudMessages;
};

// A launched weapon as OnShotLaunched sees it: its type and the launch point it left.
class CEquipmentShotWeapon : public ORV::COrv7Arms {
public:
  explicit CEquipmentShotWeapon(int32_t nType, int32_t nLauncher = 0) : COrv7Arms(static_cast<uint32_t>(nType)) {
    // Narrowed to 8 bits, so launcher numbers must stay within 0 to 255; 256 would become 0.
    m_uSalvoIndex = static_cast<uint8_t>(nLauncher);
  }
  bool IsFinished() const override { return false; }
  void OnHit(ORV::COrv7ObjBase*, const zylib::Vector4&, int32_t, float, int32_t) override {}
};
