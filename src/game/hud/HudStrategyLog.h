// The running commentary of an online versus battle: a queue of 8 entries, up to three rows at
// the left of the screen that fade in, move up and scroll out after a minute.
#pragma once
#include <cstdint>

namespace KELV {
class CKelvRoomParam;
}

class COrv7HudStrategyLog {
public:
  static constexpr int32_t kEntries = 8;
  static constexpr int32_t kRows = 3;
  static constexpr int32_t kNameSlots = 3;
  static constexpr int32_t kNameLength = 17;  // terminator included

  struct SEntry {
    uint32_t uType;
    float fAge;
    int32_t nRowState;  // 0 steady, 1 appearing, 2 leaving, 3 moving up
    int32_t nMemberA;
    int32_t nMemberB;
    int32_t nNumber;
    int32_t nNameSlot;
    int32_t nHighlight;
  };

  COrv7HudStrategyLog() { Clear(); }
  virtual ~COrv7HudStrategyLog() = default;

  void Clear();
  void Update(float fDelta);
  void Draw();

  void PushShootDown(int32_t nA, int32_t nB);
  void PushTeamLoss(int32_t nA, int32_t nB);
  void PushLost(int32_t nA);
  void PushSelfLost(int32_t nA);
  void PushTeamAssist(int32_t nA, int32_t nB);
  void PushMemberLost(int32_t nA);
  void PushMemberEvent(int32_t nA);
  void PushCapitalDamage(int32_t nTeam, int32_t nPercent);
  // The room member's name from the current network room (state 2 or 3).
  void PushJoin(int32_t nMember);
  // The same from a given room (null or an inactive room pushes nothing).
  void PushJoinFrom(const KELV::CKelvRoomParam* pRoom, int32_t nMember);
  // Types 12 to 18.
  void PushNotice(int32_t nType, int32_t nNumber);
  // A member's notice (type 10): its name from the current network room (state 2 or 3) into the
  // next name slot, as a join's; online co-op too.
  void PushMemberNotice(int32_t nMember);
  void PushMemberNoticeFrom(const KELV::CKelvRoomParam* pRoom, int32_t nMember);

  int32_t GetState() const { return m_nState; }
  float GetTimer() const { return m_fTimer; }
  int32_t GetPendingCount() const { return m_nPending; }
  int32_t GetShownCount() const { return m_nShown; }
  const SEntry& GetEntry(int32_t n) const { return m_aEntry[n >= 0 && n < kEntries ? n : 0]; }
  const char16_t* GetName(int32_t nSlot) const { return m_aszName[nSlot >= 0 && nSlot < kNameSlots ? nSlot : 0]; }

private:
  // A named entry of the type (10 or 11) for a member of an active room.
  void PushRoomName(uint32_t uType, const KELV::CKelvRoomParam* pRoom, int32_t nMember);
  void Push(uint32_t uType, int32_t nA, int32_t nB, int32_t nNumber, int32_t nNameSlot, bool bHighlight,
            bool bInCoop);
  void RowStates(int32_t a, int32_t b, int32_t c);

  int32_t m_nState;
  float m_fTimer;
  SEntry m_aEntry[kEntries];
  char16_t m_aszName[kNameSlots][kNameLength];
  int32_t m_nPending;
  int32_t m_nShown;
  uint32_t m_uNameCounter;
};
