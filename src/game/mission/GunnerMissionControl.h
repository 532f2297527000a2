// The gunner mission control as the mission script reaches it: objective number, end requests,
// the sequencer's bindings, the DD request, the title logo and the time stretch. The mission
// manager creates it for a gunner mission and makes it the current one (tests may install their
// own with SetCurrent); the base steps its timers and frame counter. Least form: the gunner scene
// is not played and no end is carried out; requests are kept as made.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "game/mission/MissionControl.h"
#include "game/mission/ObjHandle.h"

class COrv7GunnerSequencer {
public:
  static constexpr int32_t kBound = 32;
  struct Binding {
    ORV::COrv7ObjHandle object;
    int32_t nSlot;          // scene slot, or -1 for a binding by name
    NameHash uName;         // 0 for a binding by slot
    bool bMark;
  };

  void PlaySequencer(uint32_t uSection);
  // False when all 32 bindings are in use.
  bool SetObject(uint32_t uSlot, const ORV::COrv7ObjBase* pObj);
  bool SetObjectByName(NameHash uName, const ORV::COrv7ObjBase* pObj, bool bMark);
  void Reset();
  // Seconds since the last PlaySequencer.
  float GetSectionTime() const { return m_fSectionTime; }
  bool IsSectionFinished(uint32_t /*uSection*/) const { return false; }

  bool m_bPlaying = false;
  uint32_t m_uSection = 0;
  float m_fSectionTime = 0.0f;
  int32_t m_nPlays = 0;
  int32_t m_nResets = 0;
  int32_t m_nBound = 0;
  Binding m_aBound[kBound] = {};
};

class COrv7GunnerMissionControl : public COrv7MissionControl {
public:
  COrv7GunnerMissionControl() { m_nObjective = -1; }
  int32_t GetKind() const override { return kKindGunner; }

  enum : int32_t { kResultNone = 0, kResultGameOver = 1, kResultClear = 2, kResultTitleLogo = 3 };
  // DD ids scripts may ask for.
  static constexpr int32_t kDdIds = 256;

  static COrv7GunnerMissionControl* GetCurrent();
  // The caller keeps ownership; null clears it.
  static void SetCurrent(COrv7GunnerMissionControl* pControl);

  int32_t GetObjectiveNumber() const { return m_nObjective; }
  // Only the first end request of a mission counts; false when one was already made.
  bool RequestGameOver(float fDelay, int32_t nMessage);
  bool RequestClear(float fDelay);
  bool IsGameOver() const { return m_nResult == kResultGameOver; }
  // False for an id outside 0..255.
  bool RequestDd(int32_t nId, bool bFlag);
  void PlayTitleLogo();
  COrv7GunnerSequencer& GetSequencer() { return m_sequencer; }

  // The result mode (kResult*), apart from the base's result.
  int32_t m_nResult = kResultNone;
  float m_fEndDelay = 0.0f;
  int32_t m_nEndMessage = 0;
  int32_t m_nDdId = -1;
  bool m_bDdFlag = false;
  int32_t m_nDdRequests = 0;
  float m_fTimeStretch = 1.0f;
  // The title logo's step while the result is kResultTitleLogo (1 the logo, 3 the credits) and
  // the logo's scale; nothing steps them yet.
  int32_t m_nTitleStep = 0;
  float m_afTitleScale[2] = {1.0f, 1.0f};
  COrv7GunnerSequencer m_sequencer;
};
