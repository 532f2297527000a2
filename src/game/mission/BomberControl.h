// The ground targets of a target-marking bomb (MUGB): up to 32 targets collected from the bomb's
// candidates, each marked once, with a result once all are marked. What it asks of the units and
// objects goes through its world, which the object layer installs; without it no candidate
// yields a target.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

class COrv7BomberControl {
public:
  static constexpr int32_t kMaxTargets = 32;
  enum : int32_t { kResultNone = 0, kResultMarked = 1, kResultMarkedFlagged = 2 };

  // A candidate of the target sampler: the target object and its second object.
  struct Candidate {
    ORV::COrv7ObjBase* pTarget = nullptr;
    ORV::COrv7ObjBase* pSecond = nullptr;
  };
  class World {
  public:
    virtual ~World() = default;
    // The members (marker bit 3, not destroyed) of every unit whose definition holds the pair
    // (second, target) in one of its object-pair slots, at most nMax; their count.
    virtual int32_t FindPairTargets(const Candidate& /*candidate*/, ORV::COrv7ObjBase** /*ppOut*/,
                                    int32_t /*nMax*/) const {
      return 0;
    }
    // Object flag bit 29.
    virtual bool HasFlag29(const ORV::COrv7ObjBase* /*pObj*/) const { return false; }
  };
  static World& GetWorld();
  // The caller keeps ownership; null restores the empty world.
  static void SetWorld(World* pWorld);

  struct Target {
    ORV::COrv7ObjHandle object;
    uint16_t uMarked = 0;
  };

  virtual ~COrv7BomberControl() = default;
  // From the candidate at nStart on: the first candidate that yields targets gives the list, all
  // unmarked, unless targets are held already. Nothing online.
  void CollectTargets(const Candidate* pCandidates, int32_t nCount, int32_t nStart);
  // A target marked for the first time calls "OnMugbTgtMarkedEvent"; once all are marked the
  // result is set and the list emptied. Nothing online or without targets.
  void OnMugbTgtMarkedEvent(ORV::COrv7ObjBase* pObj);
  // The result goes to the arms event (0 marked, 1 with a flagged target) and returns to none.
  void TakeResult();
  void Reset();
  // A MUGB left the player.
  void OnMugbReleased() { ++m_nMugbReleases; }

  int32_t GetTargetCount() const { return m_nTargets; }
  int32_t GetResult() const { return m_nResult; }

  Target m_aTargets[kMaxTargets];
  int32_t m_nTargets = 0;
  int32_t m_nResult = kResultNone;
  int32_t m_nMugbReleases = 0;
};
