// The pilot of a bot helicopter: its modes and steps with their timed hand-overs, targets from the
// squad, the nearby enemies and incoming missiles, routes planned with the A* path search, three
// segment probes, and the control record (sticks, collective, aim lead, buttons) the helicopter
// applies like controller input.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/ai/BotObjRef.h"
#include "game/ai/bot/Pathfinding.h"

namespace ORV {

class COrv7Obj;
class COrv7ObjBase;
class COrv7Arms;
class COrv7IntersectRequest;

// The control record: pitch and roll stick, yaw, collective, aim lead; the buttons of this frame
// and of the last one.
struct SBotHeliControl {
  enum : uint32_t { kGun = 0x1, kMissileA2G = 0x2, kMissileA2A = 0x4, kAim = 0x8, kEvasive = 0x10 };
  float fPitch = 0.0f;
  float fRoll = 0.0f;
  float fYaw = 0.0f;
  float fCollective = 0.0f;
  float fAimLead = 0.0f;
  uint32_t uButtons = 0;
  uint32_t uPrevButtons = 0;
  bool IsHeld(uint32_t b) const { return (uButtons & b) != 0; }
  bool IsPressed(uint32_t b) const { return (uButtons & b) != 0 && (uPrevButtons & b) == 0; }
};

// Calls pfn(context, missile, its distance to the owner) for every live missile of the
// arms manager that is aimed at the owner and approaches it.
using BotMissileVisitor = void (*)(void* pContext, COrv7Arms* pMissile, float fDistance);
void ForEachIncomingMissile(const COrv7ObjBase* pOwner, BotMissileVisitor pfn, void* pContext);

class COrv7ObjBotHeliAI {
public:
  static constexpr int32_t kModes = 7;
  static constexpr int32_t kSteps = 26;
  enum EMode : int32_t { kIdle = 0, kDecide, kGoToStructure, kGoToObjective, kEscort, kEngage, kEvade };

  static constexpr float kArrival = 100.0f;
  static constexpr float kWaypointReached = 20.0f;
  static constexpr float kLongestLeg = 3000.0f;
  static constexpr float kAvoidTime = 0.5f;

  virtual ~COrv7ObjBotHeliAI() = default;
  // Clears every decision and enters mode 1.
  void Reset();
  // The frame step: the record of the last frame is kept as the previous buttons and cleared; the
  // candidate is chosen; an incoming missile enters mode 6 at once and clears the target, an
  // engage candidate becomes the target in mode 5, else the mode and step run out into their
  // successors; the current mode's step runs; sticks and collective grow with the aggression.
  void Update(float fDelta);
  // In play, present, a player, bot or NPC, not protected, and a structure or not category 11.
  static bool IsValidTarget(const COrv7ObjBase* p);
  // The lowest-scored enemy near the point 300 m ahead; a close one becomes the engage candidate.
  void ScanTargets();
  // Battle royale: a random member in play other than the owner; null when none.
  COrv7ObjBase* PickRandomMember() const;
  // The nearest enemy combat unit within 3000 m around the target; null when none.
  COrv7ObjBase* FindDefender() const;
  // Plans the route toward X (a structure's point shaken by up to 25 m, at most 3000 m away).
  void RequestPath(const COrv7ObjBase* pTarget);
  // Steers along the route's last waypoint; true when the route is empty or X lies within 100 m.
  bool FollowPath(const COrv7ObjBase* pArrival);
  bool IsPathEmpty() const { return m_path.GetCount() == 0; }
  // Aims at the target and fires when it is in front and the line of fire is clear (missiles only
  // when allowed, and not under the mission's hold-fire flag).
  void FireAt(COrv7ObjBase* pTarget, bool bMissiles);
  // The terrain, forward and line-of-fire probes of this frame (after the helicopter moved).
  void RequestProbes();
  // Their results, in the helicopter's movement step.
  void FetchProbes();
  // The nearest missile aimed at the owner that approaches it; null when none.
  COrv7Arms* FindIncomingMissile() const;
  // Enters mode k (0..6; others ignored) with its step and durations; nothing when current.
  void SetMode(int32_t nMode);
  // Enters step k (0..25; others ignored) with its duration.
  void SetStep(int32_t nStep);

  const SBotHeliControl& GetControl() const { return m_control; }
  COrv7ObjBase* GetTarget() const { return m_pTarget.Get(); }

  COrv7PathfindingPath m_path;
  COrv7ObjBase* m_pOwner = nullptr;
  // Held by handle: an object that leaves the manager reads null.
  COrv7BotObjRef m_pCandidate;
  COrv7BotObjRef m_pEngageCandidate;
  COrv7BotObjRef m_pTarget;
  COrv7Arms* m_pIncoming = nullptr;
  int32_t m_nMode = kIdle;
  int32_t m_nPrevMode = kIdle;
  int32_t m_nStep = 0;
  int32_t m_nPrevStep = 0;
  float m_fFireCooldown = 0.0f;
  float m_fModeTime = -1.0f;  // negative: unlimited
  float m_fStepTime = -1.0f;
  COrv7IntersectRequest* m_apProbes[3] = {nullptr, nullptr, nullptr};  // terrain, forward, line of fire
  int32_t m_bTerrainHit = 0;
  int32_t m_bObstacleAhead = 0;
  int32_t m_bLineBlocked = 0;
  zylib::Vector4 m_vAvoid = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fAvoidTime = 0.0f;
  float m_fAggression = 0.0f;
  SBotHeliControl m_control;

private:
  void UpdateDecide();
  void UpdateGoToStructure();
  void UpdateGoToObjective();
  void UpdateEscort();
  void UpdateEngage();
  void UpdateEvade();
  void UpdateStrafe(const COrv7ObjBase* pTarget);
  void FireAt(const COrv7Obj* pTarget, const zylib::Vector4& velocity, bool bMissiles);
  // Enters the mode and, when the step was saved, restores it (a route in progress continues).
  void EnterKeepingStep(int32_t nMode);
};

}  // namespace ORV
