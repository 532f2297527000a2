/*
 * Translates a session's rules between three forms: the keyed rule list, the room's game
 * parameters (the g array and its header) and the search conditions c. Both outward conversions
 * walk a key table chosen by rule kind and switch on the key less 100 times the kind, and
 * GameParamsToRules turns a room's values back into keyed rules. RulesToConditions overwrites only
 * some entries, so SOrv7SearchConditions::Reset has to run first to give the others defined
 * values. The last functions carry rules from one kind to another and copy them to and from the
 * online save.
 */
#include "ui/online/SessionRules.h"

#include <cstring>

#include "app/info/InfoTables.h"

using ORV::COrv7MissionInformation;

// The bytes are copied straight from the start of g, so the fields of SOrv7RoomSettings must keep
// the order and width of g's entries.
SOrv7RoomSettings SOrv7SessionGameParams::ToSettings() const {
  SOrv7RoomSettings s;
  std::memcpy(&s, g, sizeof s);
  return s;
}

void SOrv7SearchConditions::Reset(int32_t nRuleKind) {
  for (int32_t& n : c) n = 0;
  // With c[5] at 0 this is the same 0 to 99 window that RulesToConditions writes for an
  // unrestricted key 2. Kind 3 has no such key and keeps these values.
  c[6] = 99;
  c[8] = 100;
  c[1] = sessionrules::GameModeOfKind(nRuleKind);
  c[4] = nRuleKind == 3 ? 1 : 0;
}

namespace sessionrules {
namespace {

// A key is 100 times the kind plus a rule number, so rule 12 of kind 2 is 212. Order matters in
// the kind 2 lists: 220 must come before 221 and 222, whose cases test what 220 has just written.
constexpr int32_t kGameParamKeys0[] = {1, 2, 3, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 30, 31};
constexpr int32_t kGameParamKeys1[] = {101, 102, 103, 104, 106, 108, 109, 110, 111, 112, 113, 115, 116, 130, 131};
constexpr int32_t kGameParamKeys2[] = {201, 202, 203, 204, 206, 208, 209, 210, 211,
                                       212, 213, 220, 221, 222, 216, 230, 231};
constexpr int32_t kGameParamKeys3[] = {301, 303, 304, 312, 313, 316, 331};
constexpr int32_t kConditionKeys0[] = {1, 2, 12, 13, 30, 31};
constexpr int32_t kConditionKeys1[] = {101, 102, 112, 113, 130, 131};
constexpr int32_t kConditionKeys2[] = {201, 202, 212, 213, 220, 221, 222, 230, 231};
constexpr int32_t kConditionKeys3[] = {301, 312, 313, 331};

struct KeyList {
  const int32_t* p;
  int32_t n;
};
template <size_t N>
constexpr KeyList L(const int32_t (&a)[N]) {
  return {a, int32_t(N)};
}
// Indexed directly by kind, so callers must reject anything outside 0 to 3 first.
constexpr KeyList kGameParamKeys[] = {L(kGameParamKeys0), L(kGameParamKeys1), L(kGameParamKeys2), L(kGameParamKeys3)};
constexpr KeyList kConditionKeys[] = {L(kConditionKeys0), L(kConditionKeys1), L(kConditionKeys2), L(kConditionKeys3)};

int32_t Choice4(int32_t v) { return v >= 0 && v <= 3 ? v : 4; }
// 1, 2, 3 stay, anything else is 0.
int32_t Choice3Back(int32_t v) { return v >= 1 && v <= 3 ? v : 0; }
// The room's 1 on / 2 off back into the rule's 1 / 0 (2 "either" for anything else).
int32_t MapBack(int32_t v) { return v == 1 ? 1 : v == 2 ? 0 : 2; }
// A value out of range is replaced by the key's default, not clamped: a member limit of 17 against
// 1 to 16 gives the default, not 16.
int32_t InRange(int32_t v, int32_t lo, int32_t hi, int32_t nKey) {
  return v >= lo && v <= hi ? v : COrv7SavePropertyOnline::GetSessionRuleDefault(nKey);
}

}  // namespace

int32_t GameModeOfKind(int32_t nKind) {
  static constexpr int32_t kMode[] = {1, 4, 2, 3};
  return nKind >= 0 && nKind <= 3 ? kMode[nKind] : 0;
}

// Inverse of GameModeOfKind; the -1 for an unknown mode makes GameParamsToRules leave its list
// untouched.
int32_t KindOfGameMode(int32_t nMode) {
  switch (nMode) {
    case 1: return 0;
    case 4: return 1;
    case 2: return 2;
    case 3: return 3;
    default: return -1;
  }
}

void RulesToGameParams(const COrv7SessionRuleParamList& rules, int32_t nKind, SOrv7SessionGameParams* pOut) {
  if (pOut == nullptr) return;
  int32_t* g = pOut->g;
  for (int32_t i = 0; i < 21; ++i) g[i] = 0;
  pOut->anHeader[4] = 0;
  // An unknown kind still leaves g zeroed, while header entries 1 and 2 keep what the caller had.
  if (nKind < 0 || nKind > 3) return;
  const COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  const KeyList& keys = kGameParamKeys[nKind];
  for (int32_t i = 0; i < keys.n; ++i) {
    const int32_t nKey = keys.p[i];
    const int32_t v = rules.GetValue(nKey);
    const int32_t j = nKey - 100 * nKind;
    switch (j) {
      case 1:
        g[0] = info.GetGroupId(v);
        g[2] = info.GetGroupNumber(v);
        break;
      case 2: g[4] = v; break;
      case 3: pOut->anHeader[1] = v; break;
      case 4:
        // The count travels one higher than the rule, and GameParamsToRules takes the one off
        // again: rule 3 is sent as 4 and read back as 3. The absent marker is passed on unshifted.
        pOut->anHeader[2] = v == kAbsent ? v : v + 1;
        break;
      case 6: g[7] = v == 1 ? 1 : 0; break;
      // Rules 8 to 11 land in g[17] to g[20]; rule 10, for example, goes to g[19].
      case 8: case 9: case 10: case 11: g[17 + j - 8] = Choice4(v); break;
      case 12: g[10] = v == 1 ? 1 : 2; break;
      case 13: g[14] = v; break;
      case 14: g[6] = v == 0 ? 0 : v == 2 ? 2 : 1; break;
      case 15: g[9] = v == 1 ? 1 : 0; break;
      case 16: g[11] = v == 1 ? 1 : 0; break;
      case 30: g[16] = v == 1 ? 1 : 2; break;
      case 31: g[15] = v; break;
      case 20: g[12] = v == 0 ? 1 : 2; break;
      // Rules 21 and 22 share g[13], and only the one selected by rule 20 is written.
      case 21: if (g[12] == 1) g[13] = v; break;
      case 22: if (g[12] == 2) g[13] = v; break;
      default: break;
    }
  }
}

void RulesToConditions(const COrv7SessionRuleParamList& rules, int32_t nKind, SOrv7SearchConditions* pOut) {
  if (pOut == nullptr || nKind < 0 || nKind > 3) return;
  int32_t* c = pOut->c;
  const COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  const KeyList& keys = kConditionKeys[nKind];
  for (int32_t i = 0; i < keys.n; ++i) {
    const int32_t nKey = keys.p[i];
    const int32_t v = rules.GetValue(nKey);
    switch (nKey - 100 * nKind) {
      case 1:
        // A negative mission means no particular one, so only the kind's game mode is searched
        // for.
        if (v < 0) {
          c[3] = 0;
          c[1] = GameModeOfKind(nKind);
        } else {
          c[1] = info.GetGroupId(v);
          c[3] = info.GetGroupNumber(v);
        }
        break;
      case 2:
        // Each choice becomes a lower and upper bound: 20 gives 15 and 25, and any unlisted value
        // opens the window to 0 and 99.
        if (v == 10) c[5] = 10, c[6] = 15;
        else if (v == 20) c[5] = 15, c[6] = 25;
        else if (v == 30) c[5] = 25, c[6] = 30;
        else c[5] = 0, c[6] = 99;
        break;
      // The rule's 0, 1, 2 become 2, 1, 0; any other value leaves the condition as it was.
      case 12: c[9] = v == 0 ? 2 : v == 1 ? 1 : v == 2 ? 0 : c[9]; break;
      case 30: c[13] = v == 0 ? 2 : v == 1 ? 1 : v == 2 ? 0 : c[13]; break;
      case 31: c[12] = v < 0 ? 0 : v; break;
      case 20: c[10] = v == 0 ? 1 : v == 1 ? 2 : 0; break;
      case 21: if (c[10] == 1) c[11] = v < 0 ? 0 : v; break;
      case 22: if (c[10] == 2) c[11] = v < 0 ? 0 : v; break;
      default: break;
    }
  }
}

// Rules that the room's kind lacks are skipped, so their keys are never written. The list may
// already hold other kinds' rules, which stay as they are.
void GameParamsToRules(COrv7SessionRuleParamList* pRules, const int32_t (&g)[21], int32_t nMemberLimit, int32_t nCount,
                       const COrv7SessionRuleParamList& saved) {
  if (pRules == nullptr) return;
  const int32_t nMode = g[0];
  const int32_t nKind = KindOfGameMode(nMode);
  if (nKind < 0) return;
  const int32_t b = 100 * nKind;
  COrv7SessionRuleParamList& r = *pRules;
  auto set = [&](int32_t j, int32_t v) { r.SetValue(b + j, v); };
  set(1, COrv7MissionInformation::GetInstance().FindMissionInGroup(nMode, g[2]));
  if (nKind != 3) {
    set(2, InRange(g[4], 0, 99, b + 2));
    set(3, InRange(nMemberLimit, 1, 16, b + 3));
  }
  set(4, InRange(nCount > 0 ? nCount - 1 : -1, 0, 16, b + 4));
  if (nKind == 0) set(14, g[6] == 1 ? 1 : g[6] == 2 ? 2 : 0);
  if (nKind != 3) {
    set(6, g[7] == 1 ? 1 : 0);
    if (nKind != 2) set(15, g[9] == 1 ? 1 : 0);
    for (int32_t j = 8; j <= 11; ++j) set(j, Choice3Back(g[17 + j - 8]));
  }
  set(12, g[10] == 1 ? 1 : 0);
  if (nKind == 2) {
    // One shared value comes back for two rules. With g[12] at 2 and g[13] at 500, rule 20 becomes
    // 1, 222 becomes 500 and 221 is taken from the saved list. If g[12] is neither 1 nor 2, all
    // three become 0.
    const int32_t nPoints = InRange(g[13], 0, 0xFFFF, g[12] == 2 ? 222 : 221);
    set(20, g[12] == 2 ? 1 : 0);
    set(21, g[12] == 1 ? nPoints : g[12] == 2 ? saved.GetValue(221) : 0);
    set(22, g[12] == 1 ? saved.GetValue(222) : g[12] == 2 ? nPoints : 0);
  }
  set(16, g[11] == 1 ? 1 : 0);
  set(13, InRange(g[14], 0, 255, b + 13));
  if (nKind != 3) set(30, MapBack(g[16]));
  set(31, InRange(g[15], 0, 127, b + 31));
}

// Source and target keys lie in separate hundreds of the same list, so the source kind's rules
// survive. Kind 3 is not converted in either direction.
void ConvertRuleKind(COrv7SessionRuleParamList* pRules, int32_t s, int32_t t) {
  if (pRules == nullptr || s == t || s < 0 || s > 2 || t < 0 || t > 2) return;
  COrv7SessionRuleParamList& r = *pRules;
  const int32_t bs = 100 * s, bt = 100 * t;
  if (s == 2) {
    // Coming from kind 2, the member limit is rounded to one of two sizes: 8 stays 8, while 9
    // becomes 16.
    r.SetValue(bt + 3, r.GetValue(203) < 9 ? 8 : 16);
  } else {
    r.SetValue(bt + 3, r.GetValue(bs + 3));
  }
  for (int32_t j : {4, 30, 31}) r.SetValue(bt + j, r.GetValue(bs + j));
}

// Null for any other lobby kind, which turns LoadRules and StoreRules into no-ops.
COrv7SessionRuleParamList* SavedRulesOf(COrv7SavePropertyOnline& online, int32_t nLobbyKind) {
  if (nLobbyKind == 1) return &online.GetAltRules();
  if (nLobbyKind == 2) return &online.GetRules();
  return nullptr;
}

const COrv7SessionRuleParamList& SavedPointsOf(const COrv7SavePropertyOnline& online) {
  return online.GetRuleDefaults();
}

void LoadRules(COrv7SessionRuleParamList* pRules, COrv7SavePropertyOnline& online, int32_t nLobbyKind) {
  if (COrv7SessionRuleParamList* p = SavedRulesOf(online, nLobbyKind); p != nullptr && pRules != nullptr)
    p->CopyTo(*pRules);
}

void StoreRules(const COrv7SessionRuleParamList& rules, COrv7SavePropertyOnline& online, int32_t nLobbyKind) {
  if (COrv7SessionRuleParamList* p = SavedRulesOf(online, nLobbyKind)) rules.CopyTo(*p);
}

}  // namespace sessionrules
