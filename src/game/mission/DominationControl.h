// Domination: capture points are ground units; aircraft near a neutral point fill its gauge
// toward their team, a full gauge asks the host for the capture, an owned point scores for its
// team every interval and turns neutral again when its unit is destroyed. The first team at the
// target score wins, else the one with more points when the time runs out. The host decides
// captures and scores; every machine runs the gauges. The HUD and the AI read the published
// view (the first three points as bases, the scores, the point units).
#pragma once
#include <cstdint>

#include "game/mission/OnlineBattleControl.h"

class COrv7DominationControl : public COrv7OnlineBattleControl {
public:
  static constexpr int32_t kMaxPoints = 16;
  static constexpr int32_t kBases = 3;
  // The HUD's team words: its score 0 is of team 0x40000000, score 1 of team 0x20000000.
  static constexpr uint32_t kTeamA = 0x40000000u;
  static constexpr uint32_t kTeamB = 0x20000000u;
  static constexpr uint32_t kNoTeam = 0x80000000u;
  enum : uint32_t { kRequestSent = 1 };

  struct SPoint {
    ORV::COrv7Unit* pUnit = nullptr;
    float fGauge = 0.0f;  // toward 0x20000000 positive, toward 0x40000000 negative
    uint32_t uCountA = 0;
    uint32_t uCountB = 0;
    int32_t nPendingTeam = 0;
    // Host: the team words clients asked the capture for before this machine's gauge reached
    // the limit toward them; the one it reaches is granted.
    uint32_t uAskedTeams = 0;
    uint32_t uFlags = 0;
  };
  // A capture request, a capture or a score record.
  struct SRecord {
    int32_t nIndex = -1;
    int32_t nKey = 0;
    uint32_t uTeam = 0;
  };

  int32_t GetKind() const override { return kKindDomination; }
  void BeginPhase() override;
  void ResetBattleData() override;
  void CheckGameOver(float fDelta) override;
  using COrv7OnlineBattleControl::CheckGameOver;
  void OnObjUpdate(ORV::COrv7ObjBase* pObj) override;
  using COrv7OnlineBattleControl::OnObjUpdate;
  // Host: a neutral point with a matching key and no pending team takes the request's team,
  // once this machine's own gauge for the point is at the limit toward that team.
  void OnBaseRequest(int32_t nIndex, int32_t nKey, uint32_t uTeam) override;
  // Every machine: the point's unit takes the captured team.
  void ApplyBaseState(int32_t nIndex, int32_t nKey, uint32_t uTeam) override;

  int32_t GetPointIndex(const ORV::COrv7ObjBase* pObj) const;
  int32_t GetPointKey(const ORV::COrv7Unit* pUnit) const;
  const SPoint* FindPoint(int32_t nIndex, int32_t nKey) const;
  bool IsNearPoint(const ORV::COrv7Unit* pPoint, const ORV::COrv7ObjBase* pAircraft) const;
  void SetScore(int32_t nA, int32_t nB) {
    m_nPointsA = nA;
    m_nPointsB = nB;
    Publish();
  }
  void ReadJoinInState(const int32_t* anPoints2, const float* afGauges16);
  void WriteJoinInState(int32_t* anPoints2, float* afGauges16) const;
  void RefreshPointMarkers();
  const SPoint& GetPoint(int32_t n) const { return m_aPoints[n & 15]; }
  int32_t GetPointCount() const { return m_nPointCount; }
  int32_t GetLocalPoint() const { return m_nLocalPoint; }
  int32_t GetTeamPoints(bool bTeamA) const { return bTeamA ? m_nPointsA : m_nPointsB; }

  // ---- The published view the HUD and the AI read.
  struct SBase {
    uint32_t uOwnerTeam = kNoTeam;
    // Signed: towards team 0x20000000 positive, towards team 0x40000000 negative.
    float fProgress = 0.0f;
    int32_t bContested = 0;
    // The summed strength of the base's objects.
    float fStrength = 0.0f;
    float fMaxStrength = 0.0f;
  };
  // The score of a team word; 0 for a word that is neither team.
  int32_t GetScore(uint32_t uTeam) const {
    return uTeam == kTeamA ? m_anScore[0] : uTeam == kTeamB ? m_anScore[1] : 0;
  }
  // Null outside 0-2.
  const SBase* GetBase(int32_t n) const { return n >= 0 && n < kBases ? &m_aBases[n] : nullptr; }
  const SBase* GetCurrentBase() const { return GetBase(m_nCurrentBase); }
  int32_t m_anScore[2] = {0, 0};  // teams 0x40000000 and 0x20000000
  SBase m_aBases[kBases];
  int32_t m_nCurrentBase = -1;
  // The capture under way at the local point: its gauge, its index (-1 none) and whether the
  // local player's team already owns it.
  float m_fCaptureProgress = 0.0f;
  int32_t m_nCaptureIndex = -1;
  int32_t m_bOwnerFlag = 0;
  // The capture points' units (not owned).
  int32_t m_nPoints = 0;
  ORV::COrv7Unit* m_apPointUnits[kMaxPoints] = {};
  // Null outside 0 .. count - 1 (the count is kept within 0..16).
  ORV::COrv7Unit* GetPointUnit(int32_t n) const {
    return n >= 0 && n < m_nPoints && n < kMaxPoints ? m_apPointUnits[n] : nullptr;
  }
  // The HUD's scale: the points per interval, the gauge limit as capture time and limit.
  int32_t m_nScoreUnit = 1;
  float m_fCaptureTime = 10.0f;
  float m_fProgressLimit = 100.0f;

private:
  void CaptureGauges(float fDelta);
  static bool AtLimitToward(const SPoint& p, uint32_t uTeam);
  void Scoring(float fDelta);
  void EndCheck();
  void Publish();
  int32_t ColourOf(uint32_t uTeam) const;

  SPoint m_aPoints[kMaxPoints];
  int32_t m_nPointCount = 0;
  int32_t m_nLocalPoint = -1;
  float m_fScoreTimer = 0.0f;
  int32_t m_nPointsA = 0;
  int32_t m_nPointsB = 0;
};
