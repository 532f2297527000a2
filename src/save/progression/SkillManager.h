// The skill manager: the six-skill deck, shared skill and no-penalty flag of each of the 16
// session player slots, and the evaluation of an effect kind for the local player or a slot,
// combining the applicable skills by the kind's mode (multiplier, lower-is-better multiplier,
// exclusive or additive). Game code asks CheckEffect or CheckPlayerEffect, then reads
// GetEffectValue. What it reads of the running game (objects, session, partners) comes through
// the world the game installs; without one no player aircraft exists and nothing applies.
#pragma once
#include <cstdint>

struct SOrv7SkillWorld {
  bool (*pfnIsOnline)() = nullptr;
  // The room enables skills (its setting at offset 44 is 1).
  bool (*pfnSkillsEnabled)() = nullptr;
  // The aircraft of a slot (-1: the local player): false when there is none, else its
  // category bit (1 fighter, 2 multirole, 4 attacker, 8 helicopter, 0 other).
  bool (*pfnAircraft)(int32_t nSlot, uint32_t* puCategoryBit) = nullptr;
  // The local player's session slot (0 offline).
  int32_t (*pfnLocalSlot)() = nullptr;
  bool (*pfnIsBot)(int32_t nSlot) = nullptr;
  // A slot's level from the online game information.
  int32_t (*pfnSlotLevel)(int32_t nSlot) = nullptr;
  // Up to three partners of a slot; their count.
  int32_t (*pfnPartners)(int32_t nSlot, int32_t* anPartners) = nullptr;
  // For Reload: a slot's player kind (1 human) and its six skill bytes (255 none).
  int32_t (*pfnSlotKind)(int32_t nSlot) = nullptr;
  bool (*pfnSlotSkills)(int32_t nSlot, uint8_t* abSkills) = nullptr;
  // The six ids stored in the replay being played; false when none.
  bool (*pfnReplayDeck)(int32_t* anSkills) = nullptr;
};

class COrv7SkillManager {
public:
  static constexpr int32_t kSlots = 16;
  static constexpr int32_t kDeck = 6;
  // Play-mask bits.
  static constexpr uint32_t kCampaign = 1, kFreeMission = 2, kVersus = 4, kCoop = 8;
  struct PlayerRecord {
    int32_t anSkill[kDeck];
    int32_t nShared;
    int32_t bNoPenalty;
  };

  COrv7SkillManager();
  virtual ~COrv7SkillManager() = default;
  // The installed manager, else an empty one (never null).
  static COrv7SkillManager& Get();
  static void SetInstance(COrv7SkillManager* pManager);
  static void SetWorld(const SOrv7SkillWorld& world);
  static const SOrv7SkillWorld& GetWorld();

  // At mission start: the play mask from the play (online co-op, online versus, play kind 1
  // campaign, 2 and 4 free mission and its replays; another kind keeps the mask), then Reload.
  void SetPlayMode(bool bOnline, bool bCoop, int32_t nPlayKind);
  uint32_t GetPlayMask() const { return m_uPlayMask; }
  // Every record emptied, then the decks of the session's human players online, the selected
  // deck of the online record offline, or the replay's deck during replay playback.
  void Reload();
  // A slot's deck (-1 for an empty place); the shared skill is the first, the no-penalty flag
  // set when any of the six has effect kind 53.
  void SetDeck(int32_t nSlot, const int32_t* anSkills);
  const PlayerRecord* GetRecord(int32_t nSlot) const {
    return nSlot >= 0 && nSlot < kSlots ? &m_aRecord[nSlot] : nullptr;
  }

  virtual bool CheckEffect(int32_t nKind);
  virtual bool CheckPlayerEffect(int32_t nSlot, int32_t nKind);
  virtual float GetEffectValue() const { return m_fValue; }
  int32_t GetAppliedCount() const { return m_nApplied; }
  bool AddHoldTime(float fAmount, float fThreshold);
  float GetHoldTime() const { return m_fHold; }
  void ResetHoldTime() { m_fHold = 0.0f; }
  // The last valid skill of the slot's deck with that condition, -1 when none.
  int32_t FindInDeck(int32_t nSlot, int32_t nCondition) const;

private:
  bool Evaluate(int32_t nSlot, int32_t nKind, uint32_t uCategoryBit, int32_t nLevel);
  void Accumulate(const int32_t* anIds, int32_t nIds, bool bTeam, int32_t nLevel, bool bNoPenalty, int32_t nKind,
                  uint32_t uCategoryBit, bool bOnline);

  PlayerRecord m_aRecord[kSlots];
  uint32_t m_uPlayMask = kCampaign;
  int32_t m_nApplied = 0;
  float m_fValue = 1.0f;
  float m_fHold = 0.0f;
};
