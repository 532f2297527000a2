// The record the bridge fills for every effect definition it starts and hands to the worker,
// and the worker's request side as the bridge drives it.
#pragma once
#include <cstdint>

namespace Effector {

struct EffectRequest {
  const uint8_t* pDefinition = nullptr;   // effect-definition entry
  const void* pOwnerModel = nullptr;      // model-point requests
  const void* pObject = nullptr;          // the object the effect follows; may stay null
  uint32_t uReserved = 0;
  const void* pModelPoint = nullptr;
  const uint8_t* pCompositeElement = nullptr;
  const uint8_t* pCompositeEntry = nullptr;
  void* pNode = nullptr;                  // filled by the worker
  uint32_t uViewCondition = 0;            // 0 always, 1 hidden in view mode 2, 2 only in mode 2 with the flag, 3 only in mode 0
  int32_t nHandle = -1;
  int32_t nCullClass = 1;
  uint32_t uRequestKind = 5;
  int32_t nPointGroup = -1;
  float fStartTime = 0.0f;
  float fDelayOffset = 0.0f;
  int32_t nUserIndex = -1;
  int32_t nSkillLevel = 0;
  uint32_t uHoldKey = 0;
  uint8_t bAttach = 1;
  uint8_t bGeneratorFlag = 0;
  uint8_t bWeaponBound = 0;
  uint8_t bReserved = 0;
  int32_t nDefinitionIndex = -1;
};

// What the bridge asks of the worker. The library's worker answers through its instance
// table; tests put a recording one in its place.
class IRequestWorker {
public:
  virtual ~IRequestWorker() = default;
  // False when no instance is free (or nothing could be built).
  virtual bool StartEffect(const EffectRequest& request) = 0;
  // Stop emitting and detach (particles finish), stop emitting only, remove at once.
  virtual void StopEffect(int32_t nHandle) = 0;
  virtual void StopEmission(int32_t nHandle) = 0;
  virtual void KillEffect(int32_t nHandle) = 0;
  // Every instance bound to the object (bKill: removed, else stopped and detached).
  virtual void StopObjectEffects(const void* pObject, bool bKill) = 0;
  virtual void StopPointGroupEffects(const void* pObject, int32_t nGroup, bool bKill) = 0;
  virtual void StopPointNumberEffects(const void* pObject, int32_t nNumber) = 0;
  // All instances, or with bKeepHeld those whose hold key is 0 and request kind not 8.
  virtual void ReleaseAll(bool bKeepHeld) = 0;
  // Kills the first active instance of cull class 3, else of class 1; false when none.
  virtual bool MakeRoom() = 0;
  virtual bool IsOverBudget() const = 0;
  virtual void Update(float fDelta) = 0;
  // Every instance constructed again (free, handle -1).
  virtual void ResetObservers() = 0;
};

}  // namespace Effector
