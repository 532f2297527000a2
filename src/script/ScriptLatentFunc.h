// Latent waits: the condition a script coroutine sleeps on. Update returns true when it is over.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "game/mission/ObjHandle.h"

class COrv7ScriptTaskManager;

class COrv7ScriptLatentFunc {
public:
  COrv7ScriptLatentFunc(int32_t nKind, const char* pszName, const ORV::COrv7ObjBase* pTarget);
  virtual ~COrv7ScriptLatentFunc() = default;
  virtual bool Update(float fDelta) = 0;

  int32_t GetKind() const { return m_nKind; }
  const char* GetName() const { return m_pszName; }
  // The object the wait watches (null when it watches none, or the object is gone).
  ORV::COrv7ObjBase* GetTarget() const { return m_target.Get(); }
  bool HasTarget() const { return m_target.m_nId >= 0; }

  COrv7ScriptTaskManager* m_pTaskManager = nullptr;

protected:
  int32_t m_nKind;
  const char* m_pszName;
  ORV::COrv7ObjHandle m_target;
};

class COrv7ScriptLatentFunc_WaitCoroutine : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitCoroutine(int32_t nTask)
      : COrv7ScriptLatentFunc(0, "Game.Wait.Coroutine", nullptr), m_nTask(nTask) {}
  bool Update(float fDelta) override;
  int32_t m_nTask;
};

class COrv7ScriptLatentFunc_WaitObjDead : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitObjDead(const ORV::COrv7ObjBase* pObj)
      : COrv7ScriptLatentFunc(2, "Game.Wait.Dead", pObj) {}
  bool Update(float fDelta) override;
};

class COrv7ScriptLatentFunc_WaitReachDestination : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitReachDestination(const ORV::COrv7ObjBase* pObj)
      : COrv7ScriptLatentFunc(3, "Game.Wait.MoveTo", pObj) {}
  bool Update(float fDelta) override;
};

class COrv7ScriptLatentFunc_WaitSequenceFinished : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitSequenceFinished(uint32_t uId)
      : COrv7ScriptLatentFunc(4, "Game.Wait.SequenceFinished", nullptr), m_uId(uId) {}
  bool Update(float) override { return false; }
  uint32_t m_uId;
};

class COrv7ScriptLatentFunc_WaitTime : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitTime(float fSeconds)
      : COrv7ScriptLatentFunc(5, "Game.Wait.Time", nullptr), m_fSeconds(fSeconds) {}
  bool Update(float fDelta) override {
    m_fSeconds -= fDelta;
    return m_fSeconds < 0.0f;
  }
  float m_fSeconds;
};

// A number of updates; no script function makes it (Game.WaitFrame waits on a short time).
class COrv7ScriptLatentFunc_WaitFrame : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitFrame(int32_t nFrames)
      : COrv7ScriptLatentFunc(11, "Game.Wait.Frame", nullptr), m_nFrames(nFrames) {}
  bool Update(float) override {
    if (m_nFrames > 0) --m_nFrames;
    return m_nFrames <= 0;
  }
  int32_t m_nFrames;
};
class COrv7ScriptLatentFunc_WaitUserEvent : public COrv7ScriptLatentFunc {
public:
  static constexpr uint32_t kNameSize = 128;
  COrv7ScriptLatentFunc_WaitUserEvent(const char* pszName, int32_t nObjective);
  bool Update(float fDelta) override;
  char m_szName[kNameSize];
  int32_t m_nObjective;
};

class COrv7ScriptLatentFunc_WaitOneshotAction : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitOneshotAction(const ORV::COrv7ObjBase* pObj)
      : COrv7ScriptLatentFunc(7, "Game.Wait.OneshotAction", pObj) {}
  // Over once the human's action machine has left its one-shot action state (or the human is gone).
  bool Update(float fDelta) override;
};

class COrv7ScriptLatentFunc_WaitMissionFlag : public COrv7ScriptLatentFunc {
public:
  static constexpr uint32_t kNameSize = 128;
  COrv7ScriptLatentFunc_WaitMissionFlag(const char* pszName, int32_t nValue);
  bool Update(float fDelta) override;
  char m_szName[kNameSize];
  int32_t m_nValue;
};

class COrv7ScriptLatentFunc_WaitRotateTo : public COrv7ScriptLatentFunc {
public:
  explicit COrv7ScriptLatentFunc_WaitRotateTo(const ORV::COrv7ObjBase* pObj)
      : COrv7ScriptLatentFunc(10, "Game.WaitRotateTo", pObj) {}
  bool Update(float fDelta) override;
};

class COrv7ScriptLatentFunc_WaitMotionProgress : public COrv7ScriptLatentFunc {
public:
  COrv7ScriptLatentFunc_WaitMotionProgress(const ORV::COrv7ObjBase* pObj, float fProgress)
      : COrv7ScriptLatentFunc(1, "Game.Wait.MotionProgress", pObj), m_fProgress(fProgress) {}
  // Over once the human's current motion has reached the progress (at once without a motion).
  bool Update(float fDelta) override;
  float m_fProgress;
};

// A tutorial wait: ends as soon as one of its conditions is met and records which one in the
// tutorial control (1 event, 2 second event, 3 time limit, 4 input, 5 mission flag). The tutorial
// control does not report events or held inputs yet, so only the time limit and the mission flag
// end it.
class COrv7ScriptLatentFunc_WaitTutorialEvent : public COrv7ScriptLatentFunc {
public:
  enum : uint32_t { kEvent = 0x1, kSecondEvent = 0x2, kInput = 0x4, kTime = 0x8, kMissionFlag = 0x10 };
  static constexpr uint32_t kNameSize = 128;
  static constexpr float kDefaultHold = 1.5f;
  COrv7ScriptLatentFunc_WaitTutorialEvent() : COrv7ScriptLatentFunc(8, "Tutorial.WaitEvent", nullptr) {}
  void AddEvent(int32_t nEvent) {
    m_uConditions |= kEvent;
    m_nEvent = nEvent;
  }
  void AddSecondEvent(int32_t nEvent) {
    m_uConditions |= kSecondEvent;
    m_nSecondEvent = nEvent;
  }
  void AddInput(int32_t nInput, float fHold) {
    m_uConditions |= kInput;
    m_nInput = nInput;
    m_fHold = fHold;
  }
  // A second limit replaces the first and restarts the elapsed time.
  void AddTime(float fLimit) {
    m_uConditions |= kTime;
    m_fLimit = fLimit;
    m_fElapsed = 0.0f;
  }
  void AddMissionFlag(const char* pszName, int32_t nValue);
  bool Update(float fDelta) override;

  uint32_t m_uConditions = 0;
  int32_t m_nEvent = -1;
  int32_t m_nSecondEvent = -1;
  int32_t m_nInput = -1;
  float m_fHold = 0.0f;
  float m_fLimit = 0.0f;
  float m_fElapsed = 0.0f;
  char m_szFlag[kNameSize] = {};
  int32_t m_nFlagValue = 0;
};
