// The worker's table of effect instances as far as requests go: 2048 records that remember a
// started request's handle, object, point group, kind, cull class and hold key, so that stops,
// kills, clears and the budget's one kill a frame act on them. No generators are built, so an
// instance never ends by itself.
#pragma once
#include <cstdint>

#include "effector/EffectRequest.h"

namespace Effector {

class CInstanceTable : public IRequestWorker {
public:
  static constexpr int32_t kInstances = 2048;
  // The instance budget: over it, the bridge kills one effect a frame.
  static constexpr int32_t kInstanceBudget = 1536;
  enum EState : uint8_t { kFree = 0, kStarting = 1, kRunning = 2, kStopping = 3, kDead = 4 };

  struct SInstance {
    EState eState = kFree;
    uint8_t bAttached = 0;
    int32_t nHandle = -1;
    int32_t nCullClass = 0;
    int32_t nPointGroup = -1;
    uint32_t uRequestKind = 0;
    uint32_t uHoldKey = 0;
    int32_t nDefinitionIndex = -1;
    const void* pObject = nullptr;
  };

  static CInstanceTable& Get();

  bool StartEffect(const EffectRequest& request) override;
  void StopEffect(int32_t nHandle) override;
  void StopEmission(int32_t nHandle) override;
  void KillEffect(int32_t nHandle) override;
  void StopObjectEffects(const void* pObject, bool bKill) override;
  void StopPointGroupEffects(const void* pObject, int32_t nGroup, bool bKill) override;
  void StopPointNumberEffects(const void* pObject, int32_t nNumber) override;
  void ReleaseAll(bool bKeepHeld) override;
  bool MakeRoom() override;
  bool IsOverBudget() const override { return m_nActive > kInstanceBudget; }
  void Update(float fDelta) override;
  void ResetObservers() override;

  int32_t GetActiveCount() const { return m_nActive; }
  const SInstance& GetInstance(int32_t i) const { return m_aInstance[i]; }

private:
  void Free(SInstance& s);
  template <class Match, class Act>
  void ForActive(Match match, Act act);
  SInstance m_aInstance[kInstances];
  int32_t m_nActive = 0;
};

}  // namespace Effector
