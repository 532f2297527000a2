// The session's state objects: each runs one multi-frame job as a step procedure (Start or
// Reset, one Step a frame, result 0 running, 1 done, 2 failed). The base classes do nothing or
// answer done; the Steam classes drive the Steam core.
#pragma once
#include <cstdint>

#include "net/KelvSteamNetwork0.h"

namespace KELV {

// Start and Hook are empty here, so code holding a base pointer can run the same calls when there
// is no start-up work; the virtual destructor lets it delete a derived object through that
// pointer.
class CKelvNetworkSystem1 {
public:
  virtual ~CKelvNetworkSystem1() = default;
  virtual void Start(CKelvNetwork0* pCore) { (void)pCore; }
  virtual void Hook() {}

protected:
  int32_t m_anWord[2] = {0, 0};
};

class CKelvSteamNetworkSystem1 : public CKelvNetworkSystem1 {
public:
  // Stores the core and runs its start-up check.
  void Start(CKelvNetwork0* pCore) override;

private:
  // Null until Start. The class declares no destructor, so the core is not released with this
  // object and has to outlive its use here.
  CKelvNetwork0* m_pCore = nullptr;
};

class CKelvNetworkStatic1 {
public:
  explicit CKelvNetworkStatic1(CKelvNetwork0* pCore) : m_pBaseCore(pCore) {}
  virtual ~CKelvNetworkStatic1() = default;
  virtual void ResetSetup() {}
  virtual void StepSetup() {}
  // The base answers 1 without any step having run, so a caller that polls for the result is
  // finished on its first poll.
  virtual int32_t GetSetupResult() { return 1; }
  virtual void HookA() {}
  virtual void HookB() {}
  virtual int32_t HookC() { return 2; }
  virtual bool HookD() { return true; }
  virtual void HookE() {}
  virtual int32_t HookF() { return 1; }
  CKelvNetwork0* Core() const { return m_pBaseCore; }

protected:
  CKelvNetwork0* m_pBaseCore;
};

class CKelvSteamNetworkStatic1 : public CKelvNetworkStatic1 {
public:
  // The pointer is kept twice: Core() answers the base copy, the private copy serves this class.
  // Both start out equal.
  explicit CKelvSteamNetworkStatic1(CKelvNetwork0* pCore) : CKelvNetworkStatic1(pCore), m_pCore(pCore) {}
  void ResetSetup() override;
  void StepSetup() override;
  // Step 2 is the done step and step 3 the failed one, so the numbers are shifted against the
  // results: step 2 answers 1 and step 3 answers 2. Steps 0 and 1 read as running. Renumbering the
  // steps in StepSetup means changing this line too.
  int32_t GetSetupResult() override { return m_nStep == 2 ? 1 : m_nStep == 3 ? 2 : 0; }
  void HookA() override;
  void HookB() override;
  int32_t HookC() override;

private:
  CKelvNetwork0* m_pCore;
  int32_t m_nStep = 0;
};

class CKelvNetworkCreate1 {
public:
  virtual ~CKelvNetworkCreate1() = default;
  virtual void SetParams(const CKelvCreateRequest& r) { (void)r; }
  // The base version stores the pointers and leaves m_nStep as it was; rewinding is the work of
  // Reset.
  virtual void Start(CKelvNetwork0* pCore, CKelvNetworkStatic1* pStatic) {
    m_pBaseCore = pCore;
    m_pBaseStatic = pStatic;
  }
  // The Steam class inherits this. Without the rewind, a step of 1 left by an earlier job would
  // make its GetResult answer done before the new job had begun.
  virtual bool Reset() {
    m_nStep = 0;
    return true;
  }
  virtual void Step() {}
  virtual int32_t GetResult() { return 1; }
  int32_t GetStep() const { return m_nStep; }

protected:
  CKelvNetwork0* m_pBaseCore = nullptr;
  CKelvNetworkStatic1* m_pBaseStatic = nullptr;
  int32_t m_nStep = 0;
};

class CKelvSteamNetworkCreate1 : public CKelvNetworkCreate1 {
public:
  ~CKelvSteamNetworkCreate1() override;
  void SetParams(const CKelvCreateRequest& r) override;
  void Start(CKelvNetwork0* pCore, CKelvNetworkStatic1* pStatic) override;
  void Step() override;
  // Here the final steps equal the results, 1 for done and 2 for failed; every other step, 0
  // included, reads as running.
  int32_t GetResult() override { return m_nStep == 1 ? 1 : m_nStep == 2 ? 2 : 0; }
  // The pointer starts out null, so test the answer before reading through it.
  const CKelvCreateRequest* Request() const { return m_pRequest; }

private:
  CKelvSteamNetwork0* m_pCore = nullptr;
  CKelvNetworkStatic1* m_pStatic = nullptr;
  CKelvCreateRequest* m_pRequest = nullptr;
};

// Request, refresh and join are separate jobs with their own progress values, so each is started,
// stepped and polled by itself.
class CKelvNetworkSearch1 {
public:
  virtual ~CKelvNetworkSearch1() = default;
  virtual uint32_t GetResultCount() { return 0; }
  // Clears the refresh state but not m_nRequestStep, while Reset does the opposite; both clear
  // m_bRefreshed. A full rewind of the base fields takes both calls.
  virtual void Start(CKelvNetwork0* pCore, CKelvNetworkStatic1* pStatic) {
    m_pBaseCore = pCore;
    m_pBaseStatic = pStatic;
    m_nRefreshState = 0;
    m_bRefreshed = 0;
  }
  virtual bool Reset() {
    m_bRefreshed = 0;
    m_nRequestStep = 0;
    return true;
  }
  virtual void StepRequest() {}
  // The Steam class does not override this, so its StepRequest has to end in step 1 for done or 2
  // for failed to be understood here.
  virtual int32_t GetRequestResult() { return m_nRequestStep == 1 ? 1 : m_nRequestStep == 2 ? 2 : 0; }
  virtual void Idle() {}
  virtual void StepRefresh() {}
  virtual bool ResetJoin() { return true; }
  virtual void StepJoin() {}
  virtual int32_t GetJoinResult() { return 1; }

  void StopRefresh(int32_t n);
  // Leaves m_bRefreshed alone, so this call by itself does not make IsRefreshed answer false after
  // an earlier refresh.
  void StartRefresh() { m_nRefreshState = 1; }
  int32_t GetRefreshState() const { return m_nRefreshState; }
  bool IsRefreshed() const { return m_bRefreshed != 0; }
  // Hands out the member itself, so edits take effect in place; the base Start and Reset leave the
  // criteria unchanged.
  CKelvSearchCriteria& Criteria() { return m_criteria; }

protected:
  CKelvNetwork0* m_pBaseCore = nullptr;
  CKelvNetworkStatic1* m_pBaseStatic = nullptr;
  CKelvSearchCriteria m_criteria;
  int32_t m_nRequestStep = 0;
  int32_t m_nRefreshState = 0;
  uint8_t m_bRefreshed = 0;
};

class CKelvSteamNetworkSearch1 : public CKelvNetworkSearch1 {
public:
  ~CKelvSteamNetworkSearch1() override;
  uint32_t GetResultCount() override;
  void Start(CKelvNetwork0* pCore, CKelvNetworkStatic1* pStatic) override;
  void StepRequest() override;
  void StepRefresh() override;
  // Rewinds only the join, so a join that ended in step 22 can be tried again without losing the
  // request's progress.
  bool ResetJoin() override {
    m_nJoinStep = 0;
    return true;
  }
  void StepJoin() override;
  // Steps 21 and 22 end the join as done and failed; anything else, such as 0 or 20, is still
  // running.
  int32_t GetJoinResult() override { return m_nJoinStep == 21 ? 1 : m_nJoinStep == 22 ? 2 : 0; }
  int32_t GetJoinStep() const { return m_nJoinStep; }

private:
  CKelvSteamNetwork0* m_pCore = nullptr;
  CKelvNetworkStatic1* m_pStatic = nullptr;
  int32_t m_nJoinStep = 0;
};

class CKelvNetworkRoom1 {
public:
  virtual ~CKelvNetworkRoom1() = default;
  virtual void Start(CKelvNetwork0* pCore) {
    m_pBaseCore = pCore;
    m_nSubStep = 0;
  }
  virtual void Step() {}
  virtual bool HookA() { return true; }
  virtual int32_t HookBResult() { return 1; }
  virtual bool RunRoomHook() { return true; }
  virtual void StepRoomHook() {}
  virtual int32_t GetRoomHookResult() { return 1; }
  virtual bool StartLoadSync(const uint8_t* pSelection) {
    (void)pSelection;
    return true;
  }
  virtual void UpdateLoadSync() {}
  virtual int32_t GetLoadSyncResult() { return 1; }
  // Unlike the other defaults, the round depends on the core: until Start has stored one, this
  // refuses and GetSyncRoundResult answers 2; afterwards they answer true and 1.
  virtual bool StartSyncRound() { return m_pBaseCore != nullptr; }
  virtual void UpdateSyncRound() {}
  virtual int32_t GetSyncRoundResult() { return m_pBaseCore != nullptr ? 1 : 2; }
  virtual void EndSyncRound() {}
  int32_t GetMainStep() const { return m_nMainStep; }
  int32_t GetSubStep() const { return m_nSubStep; }

protected:
  CKelvNetwork0* m_pBaseCore = nullptr;
  int32_t m_nMainStep = 0;
  int32_t m_nSubStep = 0;
};

class CKelvSteamNetworkRoom1 : public CKelvNetworkRoom1 {
public:
  void Start(CKelvNetwork0* pCore) override;
  void Step() override;
  bool StartLoadSync(const uint8_t* pSelection) override;
  void UpdateLoadSync() override;
  // Steps 17 and 18 are the ends of the load, done and failed; all others read as running.
  int32_t GetLoadSyncResult() override { return m_nLoadStep == 17 ? 1 : m_nLoadStep == 18 ? 2 : 0; }
  // Accepts without the core test of the base version. Rewinding to 0 also clears an old 7 or 8,
  // which GetSyncRoundResult would report as the result of the new round.
  bool StartSyncRound() override {
    m_nRoundStep = 0;
    return true;
  }
  void UpdateSyncRound() override;
  int32_t GetSyncRoundResult() override { return m_nRoundStep == 7 ? 1 : m_nRoundStep == 8 ? 2 : 0; }
  int32_t GetLoadStep() const { return m_nLoadStep; }

private:
  void StepInRoom();
  CKelvSteamNetwork0* m_pCore = nullptr;
  // Load and round count their steps apart from the main and sub step, so rewinding one does not
  // disturb the others.
  int32_t m_nLoadStep = 0;
  int32_t m_nRoundStep = 0;
};

}  // namespace KELV
