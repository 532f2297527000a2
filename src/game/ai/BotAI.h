// The online bot AI: the planner above the session's bots. A blackboard of the battle's bases and
// objectives with attack markers and kill counts, a risk map and a defensive flag per side, one
// target per squad (two squads a side) and a slow side bias over the battle. Plain arithmetic over
// fixed arrays; the path search is game/ai/bot/Pathfinding.h.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/ai/BotObjRef.h"

class COrv7BotRiskMap;
namespace ORV {
class COrv7ObjBase;
struct SArmsImpactData;
}

// 0 for a side word with bit 29, else 1.
int32_t BotSideIndex(uint32_t uSide);
// 0x20000000 for index 0, else 0x40000000.
uint32_t BotSideFlag(int32_t nIndex);
// 0 when either is missing; 1 within 500 m, falling to 0 at twice the largest distance (with a
// largest distance of 250 m or less: 0 from 500 m on).
float BotProximity(const ORV::COrv7ObjBase* pMember, const ORV::COrv7ObjBase* pCandidate, float fLargest);
// The target of the squad the bot's session record names; null without an online component or
// for a member slot, team or squad out of range.
ORV::COrv7ObjBase* BotSquadTarget(const ORV::COrv7ObjBase* pBot);
// The online rule of the current mission (its group id); 0 without a mission.
int32_t BotOnlineRule();

class COrv7BotBlackboard {
public:
  static constexpr int32_t kObjectives = 16;
  static constexpr int32_t kMembers = 16;
  static constexpr float kMarkerLife = 3.0f;
  struct Entry {
    ORV::COrv7BotObjRef pObj;  // by handle: null once the object leaves the manager
    uint32_t uMarker = 0;  // the attacking weapon's side word; 0 none
    float fTimer = 0.0f;
    float afRisk[2] = {0.0f, 0.0f};
  };
  struct MemberStats {
    int32_t nKills = 0;
    int32_t nDeaths = 0;
  };

  virtual ~COrv7BotBlackboard() = default;
  void Reset();
  // Collects the bases and objectives of the current object manager.
  void Scan();
  void Update(float fDelta, const COrv7BotRiskMap& side0, const COrv7BotRiskMap& side1);
  void OnObjectDamaged(const ORV::COrv7ObjBase* pObj, const ORV::SArmsImpactData* pImpact);
  // Null for a slot outside 0..15.
  MemberStats* GetMemberStats(int32_t nSlot);
  const MemberStats* GetMemberStats(int32_t nSlot) const;
  void CountDestruction(const ORV::COrv7ObjBase* pObj);

  Entry m_aBases[2];
  Entry m_aObjectives[kObjectives];
  MemberStats m_aStats[kMembers];
  float m_fLargestDistance = 0.0f;
  int32_t m_nScanned = 0;

private:
  // The base or objective entry the object stands for under the role flags; null for none.
  Entry* RoleEntry(const ORV::COrv7ObjBase* pObj, bool bCombatRule);
};

class COrv7BotTeamAI {
public:
  virtual ~COrv7BotTeamAI() = default;
  void Reset(int32_t nSide);
  void Update(float fDelta, const COrv7BotBlackboard& board);
  void AddRiskEvent(const zylib::Vector4& position);
  COrv7BotRiskMap& GetRiskMap() const;

  uint32_t m_uSideFlag = 0;
  int32_t m_nSide = 0;
  int32_t m_bDefensive = 0;
};

class COrv7BotSquadAI {
public:
  static constexpr int32_t kMembers = 4;
  virtual ~COrv7BotSquadAI() = default;
  void Reset(int32_t nSide, int32_t nSquad);
  void Update(float fDelta, int32_t bDefensive, const COrv7BotBlackboard& board, const COrv7BotSquadAI& sibling);
  void ChooseTarget(int32_t bDefensive, const COrv7BotBlackboard& board, const COrv7BotSquadAI& sibling);

  uint32_t m_uSideFlag = 0;
  int32_t m_nSquad = 0;
  int32_t m_nMembers = 0;
  ORV::COrv7ObjBase* m_apMembers[kMembers] = {};
  ORV::COrv7BotObjRef m_pTarget;  // by handle: kept across frames
  float m_fScore = 0.0f;
};

class COrv7BotMetaAI {
public:
  static constexpr float kWaveStart = 60.0f;
  static constexpr float kWavePeriod = 120.0f;
  virtual ~COrv7BotMetaAI() = default;
  void Reset();
  void Update(float fDelta, const COrv7BotBlackboard& board);
  // Base hit-point ratios (capital battle) or objectives held (domination): side 0 minus side 1.
  float GetBalance(const COrv7BotBlackboard& board) const;
  // The object's side bias plus its kill balance over the other; 0 for a missing object.
  float GetAggression(const ORV::COrv7ObjBase* pObj, const ORV::COrv7ObjBase* pOther, const COrv7BotBlackboard& board) const;
  float GetKillBalance(const ORV::COrv7ObjBase* pObj, const ORV::COrv7ObjBase* pOther, const COrv7BotBlackboard& board) const;

  float m_fElapsed = 0.0f;
  float m_fWaveSign = 0.0f;
  float m_fWave = 0.0f;
  float m_afBias[2] = {0.0f, 0.0f};
};

class COrv7BotAI {
public:
  static constexpr uint32_t kIgnoredReason = 0x202808u;
  // Constructed on first use.
  static COrv7BotAI& GetInstance();
  virtual ~COrv7BotAI() = default;
  void Reset();
  void Update(float fDelta);
  void OnObjectDestroyed(const ORV::COrv7ObjBase* pObj, uint32_t uReason);
  void OnObjectDamaged(const ORV::COrv7ObjBase* pObj, const ORV::SArmsImpactData* pImpact) { m_board.OnObjectDamaged(pObj, pImpact); }
  float GetAggression(const ORV::COrv7ObjBase* pObj, const ORV::COrv7ObjBase* pOther) const {
    return m_meta.GetAggression(pObj, pOther, m_board);
  }
  // Side 0 or 1, squad 0 or 1; null otherwise.
  const COrv7BotSquadAI* GetSquad(int32_t nSide, int32_t nSquad) const;
  const COrv7BotTeamAI* GetTeam(int32_t nSide) const { return nSide == 0 || nSide == 1 ? &m_aTeams[nSide] : nullptr; }

  COrv7BotMetaAI m_meta;
  COrv7BotTeamAI m_aTeams[2];
  COrv7BotSquadAI m_aSquads[4];
  COrv7BotBlackboard m_board;
  int32_t m_nSteps = 0;  // updates run
};
