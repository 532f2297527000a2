// The lobby's session rules (integer key/value pairs, key = 100 x rule kind + rule number) and
// their conversions: into the session game parameters whose 84-byte game part becomes the room's
// block, into the 14 search conditions, back from a room's block, from one rule kind to another,
// and to and from the online save record.
#pragma once
#include <cstdint>

#include "online/netgame/RoomSettings.h"
#include "save/SavePropertyOnline.h"

// The session game parameters: eleven header values (1 the member limit, 2 the count rule plus
// one, 4 cleared) and the game part g0..g20.
struct SOrv7SessionGameParams {
  int32_t anHeader[11] = {};
  int32_t g[21] = {};
  // The game part as the room block's settings.
  SOrv7RoomSettings ToSettings() const;
};
static_assert(sizeof(SOrv7RoomSettings) == sizeof(int32_t) * 21, "the game part is 21 values");

// The search conditions c0..c13.
struct SOrv7SearchConditions {
  int32_t c[14] = {};
  // c5 = 0, c6 = 99, c8 = 100, the rest 0; then c1 the kind's mode code and c4 1 for kind 3.
  void Reset(int32_t nRuleKind);
};

namespace sessionrules {

constexpr int32_t kAbsent = 2147483647;

// The game mode of a rule kind (1, 4, 2, 3 for kinds 0 to 3), 0 outside.
int32_t GameModeOfKind(int32_t nKind);
// The rule kind of a game mode (1 -> 0, 4 -> 1, 2 -> 2, 3 -> 3), -1 outside.
int32_t KindOfGameMode(int32_t nMode);

void RulesToGameParams(const COrv7SessionRuleParamList& rules, int32_t nKind, SOrv7SessionGameParams* pOut);
void RulesToConditions(const COrv7SessionRuleParamList& rules, int32_t nKind, SOrv7SearchConditions* pOut);
// The room's block values g0..g20 with its member limit and second count back into the rules of
// its game mode; the saved list gives the points of the deathmatch rule not in use. Values out
// of a rule's range become the rule's default.
void GameParamsToRules(COrv7SessionRuleParamList* pRules, const int32_t (&g)[21], int32_t nMemberLimit, int32_t nCount,
                       const COrv7SessionRuleParamList& saved);
// Copies the shared rules from kind s's keys to kind t's (kinds 0 to 2, s != t).
void ConvertRuleKind(COrv7SessionRuleParamList* pRules, int32_t nFrom, int32_t nTo);
// The saved rule list of a lobby kind (1 the third list, 2 the first), null for other kinds.
COrv7SessionRuleParamList* SavedRulesOf(COrv7SavePropertyOnline& online, int32_t nLobbyKind);
// The list the deathmatch points are read from when a room is turned back into rules.
const COrv7SessionRuleParamList& SavedPointsOf(const COrv7SavePropertyOnline& online);
void LoadRules(COrv7SessionRuleParamList* pRules, COrv7SavePropertyOnline& online, int32_t nLobbyKind);
void StoreRules(const COrv7SessionRuleParamList& rules, COrv7SavePropertyOnline& online, int32_t nLobbyKind);

}  // namespace sessionrules
