// The radio's view of a mission's actors: per script set the talker bindings and the tracked
// objects with their recent shot, kill and target events; in online play the per-slot event
// times of the players and their teams.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/FixedList.h"

class COrv7RadioScriptSet;
struct SRadioLine;

struct SRadioTalkerBinding {
  uint32_t talker = 0;
  float lastTime = 0.0f;
  uint16_t objectId = 0xFFFF;
  uint8_t pad = 0;
  uint8_t index = 0;
};

struct SRadioShotEvent {
  uint32_t arms = 0;  // the arms object's handle, 0 none
  uint16_t otherId = 0xFFFF;
  uint16_t otherUnit = 0xFFFF;
  uint8_t type = 0;  // 0 a shot in flight, 1 a damage hit
  uint8_t role = 0;  // 0 the entry acted, 1 it received
  uint8_t value = 0;
  uint8_t slot = 0;
};

struct SRadioKillEvent {
  uint16_t otherId = 0xFFFF;
  uint16_t otherUnit = 0xFFFF;
  uint8_t role = 0;
  uint8_t slot = 0;
};

struct SRadioTargetEvent {
  uint16_t otherId = 0xFFFF;
  uint16_t otherUnit = 0xFFFF;
  uint8_t slot = 0;
};

// A FixedList of N nodes whose values index a pool of N events; a full list gives up its oldest.
template <typename T, uint32_t N>
class CRadioEventList {
public:
  void Clear() {
    m_list.Init();
    m_uPoolUsed = 0;
  }
  void Add(const T& e) {
    if (m_list.GetFreeCount() == 0) EraseNode(m_list.Begin());
    uint32_t i = 0;
    while (i < N && (m_uPoolUsed & (1u << i))) ++i;
    m_uPoolUsed |= 1u << i;
    m_pool[i] = e;
    m_list.PushBack(i);
  }
  uint32_t Count() const { return m_list.GetUsedCount(); }
  // Visits oldest first; f returns true to remove the event.
  template <typename F>
  void RemoveIf(F f) {
    for (ORV::FixedListBase::Node* p = m_list.Begin(); p != m_list.End();)
      p = f(m_pool[p->uValue]) ? EraseNode(p) : p->pNext;
  }
  // Oldest first; stops when f returns true (and returns that event).
  template <typename F>
  const T* Find(F f) const {
    for (const ORV::FixedListBase::Node* p = m_list.Begin(); p != m_list.End(); p = p->pNext)
      if (f(m_pool[p->uValue])) return &m_pool[p->uValue];
    return nullptr;
  }
  const T* Oldest() const { return m_list.GetUsedCount() ? &m_pool[m_list.Begin()->uValue] : nullptr; }

private:
  ORV::FixedListBase::Node* EraseNode(ORV::FixedListBase::Node* p) {
    m_uPoolUsed &= ~(1u << p->uValue);
    return m_list.Erase(p);
  }
  ORV::FixedList<N> m_list;
  T m_pool[N] = {};
  uint32_t m_uPoolUsed = 0;
};

struct SRadioTrackedEntry {
  uint8_t kind = 0;  // 0 not bound, 1 an object, 2 a unit
  uint8_t index = 0;
  uint16_t id = 0xFFFF;
  uint8_t appeared = 0;
  uint8_t gone = 0;
  uint8_t spare[2] = {};
  uint32_t talker = 0;
  float recentKillUntil = 0.0f;
  CRadioEventList<SRadioShotEvent, 12> shots;
  CRadioEventList<SRadioKillEvent, 6> kills;
  CRadioEventList<SRadioTargetEvent, 6> targetedBy;

  void ClearEvents() {
    appeared = gone = spare[0] = spare[1] = 0;
    shots.Clear();
    kills.Clear();
    targetedBy.Clear();
  }
};

class COrv7RadioObjContainer {
public:
  static constexpr int32_t kObjSlots = 2048;
  static constexpr float kRepeatSeconds = 3.0f;
  static constexpr float kKillSeconds = 5.0f;

  virtual ~COrv7RadioObjContainer() = default;

  // One entry per actor record of the set and one binding per talker name, each bound to its
  // first match.
  void Bind(const COrv7RadioScriptSet& set);
  void BindEntry(int32_t nEntry, int32_t n);
  void BindTalker(SRadioTalkerBinding& binding, uint32_t uTalker, int32_t n);
  // False for n outside the object slots.
  bool ShiftTalker(uint32_t uTalker, int32_t n);
  bool IsTalkerAlive(const SRadioLine& line) const;
  int32_t GetBelong(const SRadioLine& line) const;
  bool CheckRepeat(const SRadioLine& line, float fNow, bool bGunnerMission);

  // Notifications; objects by id, units by index. A shot's arms object is its handle.
  void OnShotFired(uint32_t uArms, int32_t nShooter, int32_t nTarget, uint8_t uWeapon, uint8_t uFrameSlot);
  void OnShotRemoved(uint32_t uArms);
  void OnDamage(int32_t nAttacker, int32_t nVictim, uint8_t uKind, uint8_t uFrameSlot);
  void OnDestroyed(int32_t nObject, int32_t nAttacker, uint32_t uFlags, float fNow, uint8_t uFrameSlot);
  void OnTargeted(int32_t nObject, int32_t nTarget, uint8_t uFrameSlot);
  void OnUnitAppear(int32_t nUnit) { MarkUnit(nUnit, true); }
  void OnUnitGone(int32_t nUnit) { MarkUnit(nUnit, false); }
  void OnObjAppear(int32_t nObject) { MarkObj(nObject, true); }
  void OnObjGone(int32_t nObject) { MarkObj(nObject, false); }
  // Each active frame: events that lived ten frames leave, and shots whose arms are gone.
  void Step(uint8_t uFrameSlot);
  void ResetTracking();
  // Frees the entries and the bindings (the set is released).
  void Release() {
    m_entries.reset();
    m_nEntryCount = 0;
    m_bindings.clear();
    m_pSet = nullptr;
  }

  int32_t EntryCount() const { return m_nEntryCount; }
  // Null out of range.
  const SRadioTrackedEntry* Entry(int32_t n) const {
    return n >= 0 && n < EntryCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
  }
  SRadioTrackedEntry* Entry(int32_t n) {
    return n >= 0 && n < EntryCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
  }
  int32_t BindingCount() const { return static_cast<int32_t>(m_bindings.size()); }
  const SRadioTalkerBinding* Binding(int32_t n) const {
    return n >= 0 && n < BindingCount() ? &m_bindings[static_cast<size_t>(n)] : nullptr;
  }
  const COrv7RadioScriptSet* Set() const { return m_pSet; }

private:
  struct EntryRange {
    SRadioTrackedEntry *b, *e;
    SRadioTrackedEntry* begin() const { return b; }
    SRadioTrackedEntry* end() const { return e; }
  };
  EntryRange Entries() { return {m_entries.get(), m_entries.get() + m_nEntryCount}; }
  SRadioTalkerBinding* FindBinding(uint32_t uTalker);
  const SRadioTalkerBinding* FindBinding(uint32_t uTalker) const;
  void MarkUnit(int32_t nUnit, bool bAppear);
  void MarkObj(int32_t nObject, bool bAppear);
  template <typename F>
  void ForMatching(int32_t nObject, F f);

  std::unique_ptr<SRadioTrackedEntry[]> m_entries;
  int32_t m_nEntryCount = 0;
  std::vector<SRadioTalkerBinding> m_bindings;
  const COrv7RadioScriptSet* m_pSet = nullptr;
};

struct SRadioOnlineSlot {
  float spawnTime = 0, destroyTimeA = 0, destroyTime = 0, dominationOwnedTime = 0, destroyTime10 = 0,
        destroyTime40 = 0, baseEventTime = 0, dominationCaptureTime = 0, damageTime80 = 0, damageTime10 = 0,
        killTime = 0, deathTime = 0, thirdKillTime = 0, rankUpTime = 0, rankDownTime = 0,
        specialStartTime = 0, specialApproachTime = 0, specialAttackTime = 0;
  uint16_t objectId = 0xFFFF;
  uint8_t killStreak = 0;
  uint8_t rank = 0;
  uint8_t bestPoints = 0;
  uint8_t scoreSeen = 0;
  uint8_t ownBasesSeen = 0;
};

class COrv7RadioOnlineContainer {
public:
  static constexpr int32_t kSlots = 16;
  static constexpr uint32_t kTeamA = 0x20000000u, kTeamB = 0x40000000u;

  virtual ~COrv7RadioOnlineContainer() = default;
  // Every record cleared but its object id; the third word -1.
  void Reset();
  void Bind();
  bool IsOpponentTeam(uint32_t uTeam) const;
  // Null out of range.
  SRadioOnlineSlot* Slot(int32_t n) { return n >= 0 && n < kSlots ? &slots[n] : nullptr; }
  const SRadioOnlineSlot* Slot(int32_t n) const { return n >= 0 && n < kSlots ? &slots[n] : nullptr; }
  // The time of event kind 1..18 of a record; 0 for any other kind.
  static float EventTime(const SRadioOnlineSlot& s, uint32_t uKind);
  // Each active frame: domination bases and scores seen, battle-royal rank changes.
  void Step(float fNow);
  // An object destroyed by its last attacker with the destruction's damage flags: the destroy,
  // kill and death times of its side's records.
  void OnDestroyed(int32_t nObject, int32_t nAttacker, uint32_t uDamageFlags, float fNow);

  // A special start (0), approach (1) or attack (2) of an aircraft: its slot's time when it is
  // own, the team record's for an opponent.
  void OnSpecial(int32_t nObject, int32_t nKind, float fNow);
  // The capital object event (1) or the domination owned event (2) of an object: the team
  // record's times for an own object, its last attacker's slot's for an opponent's.
  void OnObjectEvent(int32_t nObject, int32_t nKind, float fNow);
  // A base captured or capital notice (0) or a domination capture (3) of a team: every slot's
  // time for the own team, the team record's for an opponent.
  void OnTeamEvent(uint32_t uTeam, int32_t nKind, float fNow);
  // The member spawn of a slot's object.
  void OnSpawn(int32_t nObject, float fNow);

  int32_t battleEndKind = 0;
  uint32_t team = 0;
  int32_t third = -1;
  SRadioOnlineSlot slots[kSlots];
  SRadioOnlineSlot teamRecord;
};
