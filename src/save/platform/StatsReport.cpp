/*
 * Builds the report as text by appending to strings. Build starts from an empty body, lets the
 * section writers run in a fixed order and puts the outer braces on last, so AddSection can tell
 * from an empty body whether a comma is due. Inside a section, MemberWriter sets the commas
 * between members, while lists and nested objects that go through Append carry their own. The
 * online result and session writers also read the hooks in g_world, at the moment the report is
 * built.
 */
#include "save/platform/StatsReport.h"

#include <cstdio>
#include <cstring>

#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/SavePropertyAircraft.h"
#include "save/SavePropertyCampaign.h"
#include "save/SavePropertyOnline.h"
#include "save/SavePropertySetting.h"
#include "save/progression/SavePropertyStats.h"
#include "save/progression/UnlockList.h"

namespace {

// One set of hooks for the whole process. The pointers start null and every use below tests its
// pointer first, so a report can be built before anything is installed.
SOrv7StatsReportWorld g_world;

// Appends "key":value members; from the second member on a leading comma.
class MemberWriter {
public:
  // Keeps a reference to the section string, not a copy, so text appended directly between two
  // members lands in its place. The caller opens and closes the object.
  explicit MemberWriter(std::string& s) : m_s(s) {}
  void Key(const char* pszKey) {
    // The key goes in as it stands, so it must need no JSON escaping. On a string holding {,
    // Int("a", 1) and then Int("b", 2) give {"a":1,"b":2 without the closing brace.
    m_s += m_bAny ? ",\"" : "\"";
    m_s += pszKey;
    m_s += "\":";
    m_bAny = true;
  }
  void Int(const char* pszKey, int32_t n) {
    Key(pszKey);
    AppendInt(m_s, n);
  }
  // An array member of values.
  template <class F>
  void Array(const char* pszKey, int32_t nFirst, int32_t nLast, F value) {
    // nLast is included: 2 to 17 gives 16 values. The commas between elements follow the index,
    // because m_bAny only tells whether the object already has a member.
    Key(pszKey);
    m_s += "[";
    for (int32_t i = nFirst; i <= nLast; ++i) {
      if (i != nFirst) m_s += ",";
      AppendInt(m_s, value(i));
    }
    m_s += "]";
  }
  static void AppendInt(std::string& s, int32_t n) {
    // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
    // int32_t.
    char sz[16];
    std::snprintf(sz, sizeof sz, "%d", n);
    s += sz;
  }

private:
  std::string& m_s;
  // Set only by Key. A raw member placed before the first Key would not set it, and the next
  // member would then lack its comma.
  bool m_bAny = false;
};

// Formats through the 512-byte scratch buffer.
template <class... A>
void Append(std::string& s, const char* pszFormat, A... args) {
  // snprintf cuts the text at 511 characters, which would leave broken JSON, so one call must stay
  // below that. The longest format here, the mission record, has 184 fixed characters and eleven
  // numbers of at most 11, which makes 305. Longer lists are appended piece by piece.
  char sz[512];
  std::snprintf(sz, sizeof sz, pszFormat, args...);
  s += sz;
}

void AddSection(std::string& body, const std::string& section) {
  // The body must still be without its opening brace here; with the brace already in, the first
  // section would get a comma in front of it.
  if (!body.empty()) body += ",";
  body += section;
}

int32_t Setting(const COrv7SaveProperty& save, int32_t nKey) { return save.GetSetting().GetCurrent().GetValue(nKey); }

// A two-letter code as the 16 bits of its two bytes, high byte first.
std::string Bits(const char* psz) {
  // Reads exactly two bytes and does not look for a terminator, so the result is 16 digits long.
  // "en" is 0x65 0x6E and becomes 0110010101101110.
  std::string s;
  for (int i = 0; i < 2; ++i) {
    const uint8_t b = static_cast<uint8_t>(psz[i]);
    for (int k = 7; k >= 0; --k) s += (b >> k) & 1 ? '1' : '0';
  }
  return s;
}

int32_t ReadBlock(const uint8_t* p, uint32_t nOffset) {
  // memcpy reads the value in the machine's byte order without needing p + nOffset to be aligned
  // for an int32_t. The caller keeps nOffset + 4 within the block.
  int32_t n;
  std::memcpy(&n, p + nOffset, 4);
  return n;
}

}  // namespace

const SOrv7StatsReportWorld& GetStatsReportWorld() { return g_world; }
void SetStatsReportWorld(const SOrv7StatsReportWorld& world) { g_world = world; }

namespace ORV::StatsReport {

void WriteCampaign(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyCampaign& c = save.GetCampaign();
  std::string s = "\"campaign\":{";
  MemberWriter w(s);
  w.Int("clear-count", c.m_nClearCount);
  w.Int("clear-level-hard", c.m_nClearedHard);
  // 1 only for level 2; the level itself follows as campaign-playing-current-level.
  w.Int("playing-same-level-hard", c.m_nFullRunLevel == 2 ? 1 : 0);
  bool bFirst = true;
  for (int32_t nId = 0; nId < 32; ++nId) {
    const COrv7SavePropertyCampaign::Entry* e = c.FindMissionEntry(nId);
    if (e == nullptr) continue;
    // The first entry found opens the array and later ones only add a comma, so with entries for
    // missions 3 and 7 the text is ,"clear-history":[{...},{...}]. Without any entry the key is
    // left out altogether, not written as an empty array. The leading comma is right because three
    // members always come before it.
    s += bFirst ? ",\"clear-history\":[{" : ",{";
    bFirst = false;
    int32_t nCustomize;
    // The number reported is bytes 4 to 7 of the customize block, copied out because the block is
    // bytes.
    std::memcpy(&nCustomize, e->selection.m_abCustomize + 4, 4);
    Append(s, "\"mission-id\":%d,\"aircraft-id\":%d,\"customize-id\":%d,\"arms-id\":%d}", nId,
           c.GetMissionAircraftId(nId), nCustomize, c.GetMissionArmsId(nId));
  }
  if (!bFirst) s += "]";
  // The writer has already written members, so it puts the comma after the closing bracket itself.
  w.Int("campaign-playing-current-level", c.m_nFullRunLevel);
  s += "}";
  AddSection(body, s);
}

void WriteSetting(std::string& body, const COrv7SaveProperty& save) {
  std::string s = "\"setting\":{";
  MemberWriter w(s);
  w.Int("flight-assist", Setting(save, 6));
  w.Int("vibration", Setting(save, 100));
  // The three control objects bypass the writer. The first two end in their own comma and the
  // third does not, because the next w.Int adds one; a control object added here has to keep to
  // that pattern.
  s += ",";
  // The sensitivities come from static getters, not from the record passed in as the other values
  // do.
  Append(s, "\"ctrl-aircraft\":{\"type\":%d,\"pitch\":%d,\"camera\":%d,\"throttle-yaw\":%d,\"joystick-sensitivity\":%d},",
         Setting(save, 110), Setting(save, 111), Setting(save, 112), Setting(save, 113),
         COrv7SavePropertySetting::GetAircraftSensitivity());
  Append(s, "\"ctrl-heli\":{\"type\":%d,\"turret-ud\":%d,\"turret-lr\":%d,\"aim-sensitivity\":%d},", Setting(save, 120),
         Setting(save, 121), Setting(save, 122), COrv7SavePropertySetting::GetHelicopterSensitivity());
  Append(s, "\"ctrl-gunner\":{\"turret-ud\":%d,\"turret-lr\":%d,\"aim-sensitivity\":%d}", Setting(save, 130),
         Setting(save, 131), COrv7SavePropertySetting::GetGunnerSensitivity());
  w.Int("display-brightness", Setting(save, 300));
  w.Int("hud-scale", Setting(save, 201));
  w.Int("draw-caption", Setting(save, 200));
  // Neither array is initialised and Bits reads the first two bytes of each, so both getters have
  // to fill them.
  char szCaption[3], szVoice[3];
  save.GetSetting().GetCaptionLanguage(szCaption);
  save.GetSetting().GetVoiceLanguage(szVoice);
  // The string from Bits is a temporary that lives until the end of the statement, so its c_str()
  // stays valid while Append formats it.
  Append(s, ",\"caption-language\": \"%s\"", Bits(szCaption).c_str());
  Append(s, ",\"voice-language\": \"%s\"", Bits(szVoice).c_str());
  s += ",";
  Append(s, "\"sound\":{\"volume-bgm\":%d,\"volume-radio-voice\":%d,\"volume-se-game\":%d}", Setting(save, 402),
         Setting(save, 403), Setting(save, 405));
  s += "}";
  AddSection(body, s);
}

void WriteAircraft(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyAircraft& a = save.GetAircraft();
  std::string s = "\"aircraft\":[";
  for (uint32_t i = 0; i < a.GetAircraftCount(); ++i) {
    const COrv7SavePropertyAircraft::Aircraft* p = a.GetAircraftAt(i);
    // The index can decide the comma because no position is skipped: every index below the count
    // must give a record.
    if (i != 0) s += ",";
    Append(s, "{\"aircraft-id\":%d,\"unlock-flag\":%d}", p->nAircraftId, p->nUnlock);
  }
  s += "]";
  AddSection(body, s);
}

void WriteSkill(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyOnline& o = save.GetOnline();
  std::string s = "\"skill\":{\"skill-param\":[";
  // Slots can be empty, so the comma depends on whether something was written and not on the
  // index. With only slots 1 and 3 filled, an index test would put a comma before the first
  // element.
  bool bFirst = true;
  for (uint32_t i = 0; i < COrv7SavePropertyOnline::kSkillCapacity; ++i) {
    const COrv7SavePropertyOnline::Skill* p = o.GetSkillAt(i);
    if (p == nullptr) continue;
    if (!bFirst) s += ",";
    bFirst = false;
    Append(s, "{\"skill-id\":%d,\"unlock-flag\":%d}", p->nSkillId, p->nState);
  }
  s += "],\"skill-deck\":[";
  bFirst = true;
  for (uint32_t i = 0; i < COrv7SavePropertyOnline::kDeckCapacity; ++i) {
    const COrv7SavePropertyOnline::Deck* d = o.GetDeckAt(i);
    if (d == nullptr) continue;
    if (!bFirst) s += ",";
    bFirst = false;
    Append(s, "{\"skill-deck-no\":%d,\"skill-id\":[", d->nNumber);
    // Each deck lists all its slots with their stored values, so the position in skill-id is the
    // slot number.
    for (uint32_t k = 0; k < COrv7SavePropertyOnline::kDeckSlots; ++k) {
      if (k != 0) s += ",";
      MemberWriter::AppendInt(s, d->anSkill[k]);
    }
    s += "]}";
  }
  s += "]}";
  AddSection(body, s);
}

void WriteCallSign(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyOnline& o = save.GetOnline();
  std::string s = "\"call-sign\":[";
  bool bFirst = true;
  for (uint32_t i = 0; i < COrv7SavePropertyOnline::kCallSignCapacity; ++i) {
    const COrv7SavePropertyOnline::CallSign* p = o.GetCallSignAt(i);
    // Empty slots leave no gap in the array, so a reader must go by call-sign-id and not by
    // position.
    if (p == nullptr) continue;
    if (!bFirst) s += ",";
    bFirst = false;
    Append(s, "{\"call-sign-id\":%d,\"unlock-flag\":%d}", p->nId, p->nUnlock);
  }
  s += "]";
  AddSection(body, s);
}

void WriteUnlock(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyUnlockList& u = save.GetUnlockList();
  // The state of the key, 0 when the list has none.
  auto v = [&u](int32_t nKey) {
    int32_t n = 0;
    return u.GetState(nKey, &n) ? n : 0;
  };
  std::string s = "\"unlock\":{";
  MemberWriter w(s);
  // The keys run from 1 to 158 without a gap, each in one member. In an array the key is the first
  // key plus the position, so element 0 of aircraft is key 23 and element 29 is key 52. Moving a
  // range boundary shifts the meaning of every later element.
  w.Int("mission-select", v(1));
  w.Array("free-mission", 2, 17, v);
  w.Int("aircraft-viewr", v(18));
  w.Int("color-customize", v(19));
  w.Int("color-customize2", v(20));
  w.Int("use-mi24", v(21));
  w.Int("use-pakfa", v(22));
  w.Array("aircraft", 23, 52, v);
  w.Int("missile-smoke", v(53));
  w.Int("aircraft-color2", v(54));
  w.Array("skill", 55, 90, v);
  w.Array("call-sign", 91, 116, v);
  w.Array("aircraft-color", 117, 150, v);
  w.Array("coop", 151, 157, v);
  w.Int("orv", v(158));
  s += "}";
  AddSection(body, s);
}

void WriteStatsKind(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyStats& st = save.GetStats();
  std::string s = "\"stats-kind\":{";
  MemberWriter w(s);
  const COrv7SavePropertyStats::KindName* pNames = COrv7SavePropertyStats::GetKindNames();
  // Names and order come from the kind table, so a change there changes the report's keys.
  for (int32_t i = 0; i < COrv7SavePropertyStats::kKindCount; ++i) w.Int(pNames[i].pszName, st.GetStat(pNames[i].nKind));
  // The comma is written outright, which relies on the loop above having added at least one
  // member.
  s += ",\"airframe\":[";
  for (int32_t i = 0; i < st.GetAircraftRecordCount(); ++i) {
    const COrv7SavePropertyStats::AircraftRecord* r = st.GetAircraftRecordAt(i);
    if (i != 0) s += ",";
    Append(s, "{\"airframe-id\":%d,\"select-num\":%d,\"destroy-num\":%d,\"game-exp\":%d}", r->nBase, r->nSorties,
           r->nKills, r->nExperience);
  }
  s += "],\"mission\":[";
  for (int32_t i = 0; i < st.GetMissionRecordCount(); ++i) {
    const COrv7SavePropertyStats::MissionRecord* m = st.GetMissionRecordAt(i);
    if (i != 0) s += ",";
    Append(s,
           "{\"mission-id\":%d,\"clear-num\":%d,\"clear-rank\":%d,\"clear-exp\":%d,\"clear-aircraft-id\":%d,"
           "\"clear-level\":%d,\"team-clear-exp\":%d,\"team-clear-aircraft-id\":%d,\"gunkill-bonus\":%d,"
           "\"damage-bonus\":%d,\"mission-kind\":%d}",
           m->nMissionId, m->nPlayCount, m->nBestRank, m->nBestScore, m->nBestScoreAircraft, m->nBestScoreLevel,
           m->nBestTeamScore, m->nBestTeamScoreAircraft, m->nSumA, m->nSumB, m->nMissionGroup);
  }
  s += "]}";
  AddSection(body, s);
}

void WriteResultDetails(std::string& body, const COrv7SaveProperty& save) {
  // Pairs a result index with its report key, and the row order is the order in the report.
  // Indices 4 to 7 have no row, so the index cannot be taken from the position.
  static const struct {
    int32_t nIndex;
    const char* pszKey;
  } kResults[] = {{0, "kill-num"},
                  {1, "dead-num"},
                  {2, "online-player-kill-num"},
                  {3, "online-player-dead-num"},
                  {8, "total-valuation-point"},
                  {9, "point-total"},
                  {10, "play-point-total"},
                  {11, "play-point-base"},
                  {12, "play-point-player"},
                  {13, "play-point-etc"},
                  {14, "bonus-occupation"},
                  {15, "bonus-buddy"},
                  {16, "bonus-revenge"},
                  {17, "bonus-firstkill"},
                  {18, "bonus-jumpin"},
                  {19, "bonus-cut"},
                  {20, "bonus-dfm-quick-kill"},
                  {21, "bonus-asm-first-round-kill"},
                  {22, "bonus-chain-kill"},
                  {23, "bonus-gun-kill"},
                  {24, "bonus-dfm-chain"},
                  {25, "mvp-total"},
                  {26, "mvp-hero-experience"},
                  {27, "mvp-zov-pilot-experience"},
                  {28, "mvp-zov-striker-experience"},
                  {29, "mvp-survivor-experience"},
                  {30, "mission-exp"},
                  {31, "bonus-clear"},
                  {32, "bonus-damage"},
                  {33, "bonus-aircraft-rank"},
                  {34, "clear-time"},
                  {35, "battle-royal-point"},
                  {36, "battle-royal-rank"}};
  static_assert(sizeof(kResults) / sizeof(kResults[0]) == 33, "33 result members");
  const COrv7SavePropertyStats& st = save.GetStats();
  // Selects whose results are read below. The three mission values are read without a member
  // number.
  const int32_t nOwn = g_world.pfnOwnMember ? g_world.pfnOwnMember() : 0;
  std::string s = "\"result-details\":{";
  MemberWriter w(s);
  w.Int("online-result", st.GetMissionValue(0));
  w.Int("clear-rank", st.GetMissionValue(1));
  w.Int("retry_num", st.GetMissionValue(4));
  for (const auto& r : kResults) w.Int(r.pszKey, st.GetResult(nOwn, r.nIndex));
  s += "}";
  AddSection(body, s);
}

void WriteResultAirframe(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyStats& st = save.GetStats();
  std::string s = "\"result-airframe\":[";
  for (int32_t i = 0; i < st.GetAircraftCounterCount(); ++i) {
    const COrv7SavePropertyStats::AircraftCounters* c = st.GetAircraftCountersAt(i);
    if (i != 0) s += ",";
    s += "{";
    // A new writer for each element, so that the first member of every object goes without a
    // comma.
    MemberWriter w(s);
    // The id packs two reported bytes: 0x00120003 gives airframe-id 18 and color-id 3. The other
    // two bytes are not reported.
    w.Int("airframe-id", (c->nAircraftId >> 16) & 0xFF);
    w.Int("color-id", c->nAircraftId & 0xFF);
    for (int32_t k = 0; k < COrv7SavePropertyStats::kAircraftCounterValues; ++k)
      w.Int(COrv7SavePropertyStats::GetAircraftCounterName(k), c->anCounter[k]);
    s += "}";
  }
  s += "]";
  AddSection(body, s);
}

void WriteResultOnline(std::string& body, const COrv7SaveProperty& save) {
  const COrv7SavePropertyStats& st = save.GetStats();
  SOrv7StatsReportWorld::BattleResult r;
  // A hook that returns false may already have filled part of the record, so it is cleared to
  // report zeros and not a mixture.
  if (g_world.pfnBattleResult && !g_world.pfnBattleResult(&r)) r = {};
  int32_t nEnd = 0;
  // Counts the slots of kind 1 or 3 in the record for end-player-num; the number at the start
  // comes from the hook.
  for (int32_t i = 0; i < COrv7SavePropertyStats::kRecords; ++i)
    if (st.m_anSlotKind[i] == 1 || st.m_anSlotKind[i] == 3) ++nEnd;
  // Mode, mission and level come from the live property and not from the record passed in, so they
  // are those of the moment of building.
  COrv7Property& property = COrv7Property::GetInstance();
  const COrv7SavePropertyMission& play = property.GetPlayRecord();
  std::string s = "\"result-online\":{";
  MemberWriter w(s);
  w.Int("start-my-state", r.nStartKind);
  w.Int("start-player-num", r.nPlayerCount);
  w.Int("end-my-state", r.nPresenceExtra);
  w.Int("end-player-num", nEnd);
  w.Int("exist-late-player", r.bPlayerJoined != 0 ? 1 : 0);
  w.Int("play-mode", property.m_nSequenceMode);
  w.Int("play-mission-id", play.m_nMissionId);
  w.Int("play-level", play.m_nLevel);
  s += "}";
  AddSection(body, s);
}

void WriteSession(std::string& body) {
  uint8_t abRoom[100] = {};
  // Cleared again when the hook fails, since it may have written some bytes before giving up.
  if (g_world.pfnRoomBlock && !g_world.pfnRoomBlock(abRoom)) std::memset(abRoom, 0, sizeof abRoom);
  SOrv7StatsReportWorld::BattleResult r;
  if (g_world.pfnBattleResult && !g_world.pfnBattleResult(&r)) r = {};
  // Offsets are in bytes. The highest one used is 84, which reads bytes 84 to 87 of the 100.
  auto at = [&abRoom](uint32_t n) { return ReadBlock(abRoom, n); };
  std::string s = "\"session\":{";
  MemberWriter w(s);
  w.Int("mission-id", g_world.pfnSessionMission ? g_world.pfnSessionMission() : 0);
  w.Int("time-limit", at(20));
  w.Int("total-slot", r.nMemberLimit);
  w.Int("reserved-slot", r.nSecondRoomValue);
  w.Int("replenish-cpu", at(32));
  w.Int("fighter-limit", at(72));
  w.Int("multirole-limit", at(76));
  w.Int("attacker-limit", at(80));
  w.Int("heli-limit", at(84));
  w.Int("enable-skill", at(44));
  w.Int("policy", at(60));
  w.Int("hq_endurance", at(28));
  w.Int("select-team", at(40));
  w.Int("session-searchable", at(48));
  const int32_t nRule = at(52);
  w.Int("vs-rule", nRule);
  // Offset 56 holds one number whose key depends on the rule. With rule 2 and the value 10,
  // vs-point is 0 and vs-shoot-num is 10; under any other rule than 1 or 2 both are 0.
  w.Int("vs-point", nRule == 1 ? at(56) : 0);
  w.Int("vs-shoot-num", nRule == 2 ? at(56) : 0);
  w.Int("dlc-no", at(64));
  w.Int("dlc-map", at(68));
  s += "}";
  AddSection(body, s);
}

std::string Build(uint32_t uKind, const COrv7SaveProperty& save) {
  // Kept without braces until the return, as AddSection needs. For a kind above 2 it stays empty.
  std::string body;
  if (uKind <= 2) {
    WriteCampaign(body, save);
    WriteSetting(body, save);
    WriteAircraft(body, save);
    WriteSkill(body, save);
    WriteCallSign(body, save);
    WriteUnlock(body, save);
    WriteStatsKind(body, save);
    WriteResultDetails(body, save);
    WriteResultAirframe(body, save);
    WriteResultOnline(body, save);
    WriteSession(body);
  }
  return "{" + body + "}";
}

}  // namespace ORV::StatsReport
