// The mission's weapon events. The weapon manager raises the static notices below with its own
// records; the game installs the readers that turn them into the mission's view of a weapon, and
// each notice (counted) then reaches the running hub's arms part, whose operations tell the
// replay, the online part, the statistics, the HUD, the radio, the cameras, the vibration, the
// tutorial and, in gunner missions, the mission script.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/mission/ObjHandle.h"

class COrv7ArmsSpawnInfo;
class COrv7ArmsLaunchInfo;
struct SArmsHitEvent;
struct SMissionWeapon;
struct SMissionImpact;

namespace ORV {

class COrv7Arms;

class COrv7MissionArmsEvent {
public:
  // The mission packet types the part sends.
  enum : int32_t { kPacketGeneratorDestroy = 15, kPacketArmsDestroy = 16, kPacketImpact = 17 };
  static constexpr size_t kArmsDestroySize = 36;
  static constexpr size_t kGeneratorRemovalSize = 8;

  virtual ~COrv7MissionArmsEvent() = default;

  // The weapon manager's notices (counted, then handed to the hub when one runs and the game has
  // installed its readers).
  static void OnArmsRemoved(const COrv7Arms* pWeapon);
  // A launcher's end: its owner, shot serial, weapon type and whether this member reports it to
  // the others (the launches it sent).
  static void OnGeneratorDestroyed(const COrv7ObjHandle& owner, int32_t nShotSerial, int32_t nWeaponType,
                                   bool bReportsEnd);
  static void OnArmsSpawned(const COrv7Arms* pWeapon, const ::COrv7ArmsSpawnInfo& spawn);
  static void OnGeneratorCreated(const ::COrv7ArmsLaunchInfo& shot);
  static void OnArmsHit(const ::SArmsHitEvent& hit);
  // A homing weapon that has settled its target (a guided missile at its start).
  static void OnArmsAimed(const COrv7Arms* pWeapon);
  // The bomber control's MUGB result: 0 all targets marked, 1 one of them flagged.
  static void OnMugbResult(int32_t nFlagged);

  // How the game reads its weapon records (each false when it cannot).
  struct Readers {
    bool (*pfnWeapon)(const COrv7Arms* pWeapon, ::SMissionWeapon* pOut) = nullptr;
    bool (*pfnLaunch)(const ::COrv7ArmsLaunchInfo& shot, ::SMissionWeapon* pOut) = nullptr;
    // The 36-byte arms-destroy record and its weapon kind.
    bool (*pfnHit)(const ::SArmsHitEvent& hit, uint8_t* pRecord, int32_t* pnWeaponKind) = nullptr;
  };
  static void SetReaders(const Readers& readers);

  // The hub's operations.
  void OnArmsEnd(const ::SMissionWeapon& weapon);
  void OnMissileAimed(const ::SMissionWeapon& weapon);
  int32_t OnGeneratorCreatedEvent(const ::SMissionWeapon& launch);
  // The launcher's weapon type, whether its end is this member's to report, and the 8-byte
  // removal record (owner handle, generator serial).
  void OnGeneratorRemoved(int32_t nWeaponType, bool bReportsEnd, const uint8_t* pRecord);
  void OnSeekerLock(int32_t nSeeker);
  void OnSeekerLost(int32_t nSeeker);
  void OnFlareReleased(const ::SMissionWeapon& flare);
  void OnPlayerFire(const ::SMissionWeapon& weapon);
  // The 36-byte arms-destroy record and its weapon kind.
  void OnArmsDestroyed(const uint8_t* pRecord, int32_t nWeaponKind);
  void OnImpactRejected(const ::SMissionImpact& /*impact*/) {}
  void OnImpact(const ::SMissionImpact& impact);

  static inline int32_t s_nArmsRemoved = 0;
  static inline int32_t s_nGeneratorsDestroyed = 0;
  static inline int32_t s_nArmsSpawned = 0;
  static inline int32_t s_nGeneratorsCreated = 0;
  static inline int32_t s_nArmsHits = 0;
  static inline int32_t s_nArmsAimed = 0;
  // Incoming-missile warnings requested of the HUD.
  static inline int32_t s_nMissileWarnings = 0;
  static inline int32_t s_nMugbResults = 0;
  static inline int32_t s_nLastMugbResult = -1;
};

}  // namespace ORV
