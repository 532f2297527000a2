// The online quick communication: four buttons send a quick radio message to the side, and the
// first, held on a pursuit offer of the player's DFM component, designates a target or a helping
// move instead. Owns the partner table and the support charge, steps both each frame and hands
// them the game's events. Also the HUD's words of the local player's respawn request (status
// 1-3), the current battle event (1-8) and the member a request names.
#pragma once
#include <cstdint>

#include "online/rules/Fas.h"
#include "online/rules/Support.h"

// One pursuit offer of the player's DFM component as the game reads it this frame.
struct SOrv7CommOffer {
  bool bValid = false;
  int32_t nType = 0;        // 3, 6 or 7 can be designated
  bool bPartner = false;    // its partner aircraft exists and has an online player record
  float fDistance = 0.0f;   // from the local aircraft to the partner aircraft
  uint32_t uAircraft = 0;   // the aircraft a designation names (the second aircraft, or the partner for type 7)
  bool bAircraftOk = false;  // that aircraft exists, is not down and is active
  bool bStillValid = false;  // the offer's own test for its kind holds
};

// What the command step reads of the local player this frame.
struct SOrv7CommFrame {
  bool bAircraft = false, bDown = false, bOnlineRecord = false, bActive = false;
  bool bDfm = false;
  uint32_t uDfmState = 0, uDfmMode = 0;
  uint32_t uSpecialAircraft = 0;  // the co-operative special offer's aircraft, 0 none
  SOrv7CommOffer aOffer[3];
  uint32_t uPressed = 0;  // bits 0-3: input actions 26 to 29 newly pressed
  bool bMissionRunning = false, bPaused = false;
  int32_t nPlayerMode = 0;
  bool bCameraFocus = false;
  bool bRadioFree = true;          // both message channels free for priority 5
  bool bRadioPendingOther = false;  // a message of another player is pending
};

// What the command step does to the game.
struct SOrv7CommCalls {
  bool (*pfnReadFrame)(SOrv7CommFrame* pOut) = nullptr;
  void (*pfnPlaySound)(int32_t nBank, int32_t nCue, int32_t nVolume) = nullptr;
  // The record {sender, kind, line} to every member (played here by the caller's radio).
  void (*pfnSendRadio)(const uint8_t* pRecord4) = nullptr;
  uint16_t (*pfnRadioLine)(int32_t nKind, int32_t nSenderSlot) = nullptr;
  bool (*pfnApplyDesignation)(int32_t nIndex) = nullptr;
  void (*pfnClearSelectedOffer)() = nullptr;
  void (*pfnRequestSpecialOffer)() = nullptr;
  void (*pfnSetDesignating)(bool bOn) = nullptr;
  void (*pfnSetTarget)(uint32_t uAircraft) = nullptr;
};

class COrv7SimpleCommunication {
public:
  static constexpr float kHoldTime = 0.9f;
  static constexpr float kSenderDisplayTime = 5.0f;
  static constexpr float kSearchRadius = 5000000.0f;
  static constexpr int32_t kSoundBank = 1, kCueConfirm = 39, kCueRefuse = 40, kVolume = 100;
  static constexpr uint8_t kAchievementNotice = 100;

  static COrv7SimpleCommunication& GetInstance() {
    static COrv7SimpleCommunication s_instance;
    return s_instance;
  }
  static void SetCalls(const SOrv7CommCalls& calls);
  static const SOrv7CommCalls& GetCalls();
  virtual ~COrv7SimpleCommunication() = default;
  void Clear() { *this = COrv7SimpleCommunication(); }
  void Reset();
  void Init();
  // Once a frame, online only: the frame comes from the installed reader.
  void Update(float fDt);
  void Update(float fDt, const SOrv7CommFrame& frame);

  void OnKill(const SOrv7RulesObject* pAttacker, const SOrv7RulesObject* pVictim);
  void OnAircraftDestroyed(const SOrv7RulesObject& x, uint32_t uFlags) { m_support.OnAircraftDestroyed(x, uFlags); }
  void OnAircraftSpawned(const SOrv7RulesObject& x);
  void OnWeaponFired(int32_t nArmsId, const SOrv7RulesObject& x) { m_support.OnWeaponFired(nArmsId, x); }
  void OnRadioReceived(int32_t nSender);
  // A received quick-message record: the sender byte must be the link's sender; kind 100 is the
  // achievement notice; other kinds 1-4 are shown. False when refused.
  bool ReceiveRadio(const uint8_t* pRecord, uint32_t uSize, int32_t nSender);

  COrv7FAS& GetFas() { return m_fas; }
  COrv7Support& GetSupport() { return m_support; }
  int32_t GetDisplayCode() const { return m_nDisplayCode; }
  int32_t GetCandidate() const { return m_nCandidate; }
  int32_t GetCandidateKind() const { return m_nCandidateKind; }
  int32_t GetLastRadioSender() const { return m_nLastSender; }
  uint32_t GetDesignatedAircraft() const { return m_uDesignated; }
  bool IsDesignating() const { return m_bDesignation != 0; }
  float GetHoldTime() const { return m_fHold; }
  float GetDisplayTimer() const { return m_fDisplayTimer; }
  // The display time after a command (word 64 of the experience parameters).
  static float GetDisplayTime();

  int32_t m_nStatus = 0;  // 1 to 3
  int32_t m_nEvent = 0;   // 1 to 8
  int32_t m_nMember = -1;

private:
  void CommandStep(float fDt, const SOrv7CommFrame& f);
  void SearchCandidate(const SOrv7CommFrame& f);
  void HoldDesignation(float fDt, const SOrv7CommFrame& f);
  void EndDesignation();
  void Sound(int32_t nCue) const;

  COrv7FAS m_fas;
  COrv7Support m_support;
  float m_fDisplayTimer = 0.0f;
  int32_t m_nCandidate = -1;
  int32_t m_nCandidateKind = 0;
  int32_t m_nDisplayCode = 0;
  int32_t m_nLastSender = -1;
  float m_fSenderTime = 0.0f;
  int32_t m_bDesignation = 0;
  float m_fHold = 0.0f;
  uint32_t m_uDesignated = 0;
  int32_t m_bResetRequest = 0;
};
