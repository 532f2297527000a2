// An ASM course: the paths of one group chained as legs with timed gaps between them (and a
// closing gap when it loops), presented as one keyed path; and a cursor over a run of uncleared
// legs.
#pragma once
#include <cstdint>
#include <vector>

#include "game/flight/path/FlightPath.h"

class COrv7AsmPath : public COrv7FlightPathBase {
public:
  static constexpr int32_t kMaxLegs = 32;
  // The path flags a leg's entry keeps: special attack, landing mark, alert.
  static constexpr uint32_t kEntryMarks = 0xE0u;

  COrv7AsmPath();
  ~COrv7AsmPath() override = default;

  int32_t GetGroupId() const override { return m_nAsmId; }
  void SetGroupId(int32_t n) override { m_nAsmId = n; }
  const char* GetGroupName() const override { return m_szAsmGroupName; }
  int32_t GetGroupNameLength() const override { return m_nAsmGroupNameLength; }
  void SetGroupName(const char* psz, int32_t nLength) override {
    StoreName(m_szAsmGroupName, &m_nAsmGroupNameLength, psz, nLength);
  }
  void ResolveAnchor() override;
  const SFlightPathKey* GetKey(int32_t nIndex) const override;
  SFlightPathKey* GetKeyAnchored(SFlightPathKey* pOut, int32_t nIndex) const override;
  bool CopyKeyAnchored(int32_t nIndex, SFlightPathKey* pOut) const override;
  float GetKeyTime(int32_t nIndex) const override;
  int32_t FindKeyIndex(float fTime, int32_t nHint) const override { return SearchKeyIndex(fTime, nHint); }
  int32_t GetKeyCount() const override;
  void GetCentre(zylib::Vector4* pOut) const override { *pOut = m_vAsmCentre; }
  bool Evaluate(float fTime, int32_t nHint, zylib::Vector4* pPosition, zylib::Vector4* pRotation, bool bFade,
                float fFadeTime) const override;
  bool EvaluateDirection(float fTime, int32_t nHint, zylib::Vector4* pOut) const override;
  void Hook() override {}

  // False (nothing added) for a leg without keys or when the table is full.
  bool AddLeg(COrv7FlightPath* pPath);
  void CloseLoop();

  void SetAllCleared();
  void MarkLegCleared(int32_t nPathId);
  bool IsLegCleared(int32_t nLeg) const { return nLeg >= 0 && nLeg < kMaxLegs && m_abCleared[nLeg] != 0; }
  bool IsLegClearedById(int32_t nPathId) const;
  // Every leg cleared (true for a course without legs); a stand-in route marked with
  // m_bAllFlagged counts as well.
  bool IsAllFlagged() const;
  void RebuildActiveLegs();
  void Reset();
  bool IsSectionStart(int32_t nLeg) const;
  int32_t GetLegOfActive(int32_t nActive) const;
  int32_t GetSectionStart(int32_t j) const { return j >= 0 && j < m_nSectionCount ? m_anSectionStarts[j] : -1; }
  int32_t GetLegOfKey(int32_t nKey) const;
  int32_t GetActiveKeyCount() const;
  bool GetActiveLegEnds(int32_t nCode, zylib::Vector4* pFirst, zylib::Vector4* pLast) const;
  int32_t ClassifyTime(float fTime) const;
  const COrv7AsmPath* FindLinkedAsmPath() const;
  const COrv7FlightPath* GetLinkedPathAfter(int32_t nPathId) const;
  // Leg clearing over the units tied to the course: a leg is cleared once none of its units'
  // members is a live target (attribute bit 8, not destroyed).
  void UpdateClearedFlags();
  void MarkLegClearedIfEmpty(int32_t nPathId);
  // Over every unit's pairs of this course (and, for a leg, its path id): member objects in total,
  // those still in play, and those of them that are targets.
  void CountUnitObjects(int32_t* pnAlive, int32_t* pnTargets, int32_t* pnTotal) const;
  void CountLegObjects(int32_t nPathId, int32_t* pnAlive, int32_t* pnTargets, int32_t* pnTotal) const;
  // The ASM containers (object kind 12) of the tied units: shown at the legs that start a section,
  // hidden elsewhere and for a player aircraft of another class than 2, 3 or 4.
  void NotifyContainers() const;
  void AddUser() { ++m_nUsers; }
  void RemoveUser() { --m_nUsers; }

  int32_t GetLegCount() const { return m_nLegCount; }
  COrv7FlightPath* GetLeg(int32_t i) const { return i >= 0 && i < m_nLegCount ? m_apLegs[i] : nullptr; }
  int32_t GetActiveCount() const { return m_nActiveCount; }
  int32_t GetSectionCount() const { return m_nSectionCount; }
  float GetGap(int32_t i) const { return i >= 0 && i < kMaxLegs ? m_afGaps[i] : 0.0f; }
  bool IsLooping() const { return m_nLoop != 0; }
  int32_t GetUserCount() const { return m_nUsers; }

  int32_t m_nAsmId = 0;
  int32_t m_nAsmGroupNameLength = 0;
  char m_szAsmGroupName[kNameBytes] = {};
  int32_t m_nLoop = 0;
  int32_t m_nLegCount = 0;
  COrv7FlightPath* m_apLegs[kMaxLegs] = {};
  int32_t m_nActiveCount = 0;
  int32_t m_anActiveLegs[kMaxLegs] = {};
  float m_afGaps[kMaxLegs] = {};
  int32_t m_nSectionCount = 0;
  int32_t m_anSectionStarts[kMaxLegs] = {};
  uint8_t m_abCleared[kMaxLegs] = {};
  zylib::Vector4 m_vAsmCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  int32_t m_nUsers = 0;

  // Stand-in route as the HUD and the object layer read it until they walk the legs: the flag word
  // of its current node (0x80 tested), whether all its entries are flagged, the entries and the
  // followers' progress.
  uint32_t GetCurrentNodeFlags() const { return m_uCurrentNodeFlags; }

  // An entry of the route: its flag byte (bits 6 and 7 select the radar's colours; the flag
  // test is bit 0) and its keys in order.
  // For the guide tube, the two side points of each key (parallel to keys; may be shorter). Entry
  // flags 0x20 mark a special-attack leg, 0x40 the leg that carries the landing mark, 0x80 the
  // alert. Each leg added gives an entry with its path's marks and key points.
  struct Entry {
    uint8_t uFlags = 0;
    std::vector<zylib::Vector4> keys;
    std::vector<zylib::Vector4> sideA;
    std::vector<zylib::Vector4> sideB;
  };
  int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
  const Entry* GetEntry(int32_t n) const {
    return n >= 0 && n < GetEntryCount() ? &m_entries[static_cast<size_t>(n)] : nullptr;
  }
  bool IsEntryFlagged(int32_t n) const {
    const Entry* e = GetEntry(n);
    return e && (e->uFlags & 0x1u) != 0;
  }
  // Follower k's current-entry index; 0 for a follower the table does not hold.
  int32_t GetProgress(int32_t k) const {
    return k >= 0 && k < static_cast<int32_t>(m_anProgress.size()) ? m_anProgress[static_cast<size_t>(k)] : 0;
  }
  // Follower 0's entry, null when there is none.
  const Entry* GetCurrentEntry() const { return m_anProgress.empty() ? nullptr : GetEntry(m_anProgress[0]); }

  // The guide tube's extents: width, upper and lower half-height.
  float GetWidth() const { return m_fWidth; }
  float GetUpperHalfHeight() const { return m_fUpper; }
  float GetLowerHalfHeight() const { return m_fLower; }

  std::vector<Entry> m_entries;
  // The index list: the entries of the uncleared legs in order (RebuildActiveLegs), so the player
  // moves on to the next leg as the targets of one are destroyed; the first is the current entry.
  std::vector<int32_t> m_anProgress;
  float m_fWidth = 1000.0f;
  float m_fUpper = 500.0f;
  float m_fLower = 500.0f;

  int32_t m_nKey = 0;
  int32_t m_nCurrentNodeKey = 0;
  uint32_t m_uCurrentNodeFlags = 0;
  uint8_t m_bAllFlagged = 0;

private:
  float GapBefore(int32_t i) const { return i >= 0 && i < kMaxLegs ? m_afGaps[i] : 0.0f; }
};

// A run of consecutive uncleared legs from a start position of the active-leg list.
struct COrv7AsmPathCursor {
  void Clear();
  void Init(const COrv7AsmPath* pPath, int32_t nStart, float fTime);
  int32_t GetKeyCount() const;
  bool CopyKey(int32_t i, SFlightPathKey* pOut) const;
  SFlightPathKey* GetKey(SFlightPathKey* pOut, int32_t i) const;
  float GetTime(int32_t i) const;

  const COrv7AsmPath* m_pPath = nullptr;
  int32_t m_nStart = 0;
  int32_t m_nKeyOffset = 0;
  float m_fTimeOffset = 0.0f;
  int32_t m_anRunLegs[COrv7AsmPath::kMaxLegs] = {};
  int32_t m_nRunLength = 0;
};
