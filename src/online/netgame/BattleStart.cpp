// The battle side of the network game object.
#include <cstring>

#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/MissionNetwork.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/mission/JumpInControl.h"
#include "online/OnlineGameInfo.h"
#include "online/netgame/MemberParams.h"
#include "save/Property.h"

using KELV::CKelvRoomMember;

namespace {

using State = COrv7NetGame::State;
State& S() { return COrv7NetGame::GetState(); }
COrv7NetGame::BotAircraftFn g_pfnBotAircraft = nullptr;

// Falls back to 0 without room settings, so neither the team branches nor those testing for rule 2
// or 3 apply.
int32_t Rule() {
  const SOrv7RoomSettings* p = GetRoomSettings();
  return p != nullptr ? p->nRule : 0;
}
// Rules 1 and 4 are fought by two teams. The start checks want both sides manned for them, and
// seats are handed out per team and squad.
bool TeamRule(int32_t n) { return n == 1 || n == 4; }
int32_t StateOf(int32_t n) { return COrv7NetGame::GetMemberGameState(n); }
int32_t Own() { return COrv7NetGame::GetOwnPlayerNo(); }
int32_t Host() { return COrv7NetGame::GetHostPlayerNo(); }
CKelvRoomMember* Joined(int32_t n) { return COrv7NetGame::GetJoinedMember(n); }
bool Ready(int32_t n) {
  const CKelvRoomMember* m = Joined(n);
  return m != nullptr && m->m_nReady == 1;
}
// Message fields are copied bytewise, because a byte buffer gives no alignment guarantee for a
// 32-bit access.
void Put32(uint8_t* p, int32_t n) { std::memcpy(p, &n, 4); }
int32_t Get32(const uint8_t* p) {
  int32_t n;
  std::memcpy(&n, p, 4);
  return n;
}

void Notify() {
  if (CKelvNetwork2* p = COrv7NetGame::GetNetwork()) p->NotifyMembers();
}

void SendType(int32_t nType, int32_t nMember, int32_t nArg = 0) {
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  Put32(msg, nType);
  Put32(msg + 4, nArg);
  COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(nType), nMember);
}

// Chooses team, number, squad and position for a member without one (the host's filling).
bool PlaceInTeam(SOrv7Slot& slot, int32_t anTeam[2], int32_t anSquad[2][2], bool abyUsedNumber[2][16],
                 bool abyUsedPosition[2][2][16], int32_t nNumberLimit, int32_t nPositionLimit) {
  // Any team other than 0 or 1 asks for a choice: the smaller team gets the member, and a tie goes
  // to team 0.
  if (slot.nTeam != 0 && slot.nTeam != 1) slot.nTeam = anTeam[1] < anTeam[0] ? 1 : 0;
  const int32_t t = slot.nTeam;
  int32_t nNumber = -1;
  // Takes the lowest number still free in the team, so a gap left by the members already counted
  // is filled first.
  for (int32_t n = 0; n < nNumberLimit && nNumber < 0; ++n)
    if (!abyUsedNumber[t][n]) nNumber = n;
  // With no number free the tallies and used tables are still untouched. Only the slot's team may
  // have changed, and callers copy the slot back only on success.
  if (nNumber < 0) return false;
  if (slot.nSquad != 0 && slot.nSquad != 1) {
    const int32_t* q = anSquad[t];
    // Fills one squad up to four before using the other, preferring the fuller one and squad 0 on
    // a tie. Counts {1,2} give squad 1, {2,1} give 0, {4,1} give 1, and {4,4} fall back to 0.
    slot.nSquad = (q[1] > q[0] && q[1] < 4) || (q[0] >= 4 && q[1] < 4) ? 1 : 0;
    // Position 0 stands when no position below the limit is free.
    slot.nPosition = 0;
    for (int32_t n = 0; n < nPositionLimit; ++n)
      if (!abyUsedPosition[t][slot.nSquad][n]) {
        slot.nPosition = n;
        break;
      }
  }
  slot.nNumber = nNumber;
  abyUsedNumber[t][nNumber] = true;
  // The mask keeps the index inside the 16-entry table whatever position a preset slot brought
  // along.
  abyUsedPosition[t][slot.nSquad][slot.nPosition & 15] = true;
  ++anTeam[t];
  ++anSquad[t][slot.nSquad];
  return true;
}

}  // namespace

void COrv7NetGame::SetBotAircraftChoice(BotAircraftFn pfn) { g_pfnBotAircraft = pfn; }

// Returns 0 when no chooser is set, which SetupOnlineGameInfo takes as no choice and then keeps
// its default aircraft.
uint32_t COrv7NetGame::ChooseBotAircraft(int32_t nPlayer) {
  return g_pfnBotAircraft != nullptr ? g_pfnBotAircraft(nPlayer) : 0u;
}

// Recounts from scratch the tallies that CanStartBattle, GetStartState and CheckBattleContinues
// read, so those are as fresh as the last call here.
void COrv7NetGame::CountMembers() {
  State& s = S();
  // While the own member is not seated the previous counts stay as they were.
  if (Joined(Own()) == nullptr || GetUserBlock(Own()) == nullptr) return;
  const int32_t nHostState = StateOf(Host());
  const bool bRunning = nHostState == 3 || nHostState == 6;
  for (int32_t& n : s.anTeamCount) n = 0;
  s.nTakingPart = s.nReady = 0;
  for (int32_t i = 0; i < kMembers; ++i) {
    const CKelvRoomMember* m = Joined(i);
    const SOrv7UserBlock* b = GetUserBlock(i);
    if (m == nullptr || b == nullptr) continue;
    // Index 2 collects the members without a team yet; the start checks read it as players who can
    // still fill an empty side.
    if (b->nTeam >= 0 && b->nTeam < 4) ++s.anTeamCount[b->nTeam];
    const int32_t n = b->nGameState;
    // Who takes part depends on the host: members in state 1 before a battle, those already set up
    // or playing during one. A member waiting in state 2 is not counted.
    if ((!bRunning && n == 1) || (bRunning && (n == 3 || n == 4 || n == 6))) ++s.nTakingPart;
    if (n == 1 && m->m_nReady == 1) ++s.nReady;
  }
}

// Acts on changes of the host's ready flag only: the clock starts when the flag rises and stops
// when it falls. Testing bRunning keeps a running countdown from being restarted at each update.
void COrv7NetGame::UpdateHostCountdown() {
  State& s = S();
  if (StateOf(Host()) != 1) return;
  const bool bHostReady = Ready(Host());
  if (s.countdown.bRunning && !bHostReady) {
    s.nLobbyStep = 1;
    s.countdown.Stop();
  } else if (!s.countdown.bRunning && bHostReady) {
    s.nLobbyStep = 2;
    s.countdown.Start();
  }
}

void COrv7NetGame::UpdateClientCountdown() {
  if (S().bHost || GetActiveRoom() == nullptr) {
    S().countdown.Stop();
    return;
  }
  // A client derives its countdown from the host's ready flag as it sees it, with the same test.
  UpdateHostCountdown();
}

bool COrv7NetGame::CanStartBattle() {
  const SOrv7RoomSettings* p = GetRoomSettings();
  if (p == nullptr) return false;
  const State& s = S();
  // A client is held back only under rule 3, where the host must be present and back in state 1.
  if (!s.bHost) return p->nRule != 3 || (Joined(Host()) != nullptr && StateOf(Host()) == 1);
  if (Joined(Own()) == nullptr || s.nTakingPart <= 1) return false;
  if (TeamRule(p->nRule)) return s.anTeamCount[0] != 0 && s.anTeamCount[1] != 0;
  // One place of the capacity need not be ready: a capacity of 4 needs three ready members.
  if (p->nRule == 3) return s.nReady >= GetActiveRoom()->m_nCapacity - 1;
  return true;
}

// Answers 0 to keep waiting, 1 to start and 2 when no start is possible. A client merely waits for
// the set-up that OnBattleSetup records.
int32_t COrv7NetGame::GetStartState() {
  const State& s = S();
  if (s.nSessionState != 1) return 2;
  if (!s.bHost) return s.bSetupReceived ? 1 : 0;
  if (Joined(Own()) == nullptr || s.nTakingPart <= 1) return 2;
  // One empty side is tolerated while members without a team remain, since StartBattle puts them
  // on the smaller side. Counts of 3, 0 and one unassigned pass; 3, 0 and none do not.
  if (TeamRule(Rule()) && !((s.anTeamCount[0] != 0 && s.anTeamCount[1] != 0) || s.anTeamCount[2] != 0)) return 2;
  // Starts early once everyone taking part is ready, otherwise when a running countdown reaches
  // zero.
  if (s.nReady >= s.nTakingPart || (s.countdown.bRunning && GetCountdownRemaining() <= 0.0f)) return 1;
  return 0;
}

int32_t COrv7NetGame::GetStartReadiness() {
  if (GetActiveRoom() == nullptr) return 2;
  if (S().bHost) return StateOf(Own()) == 3 ? 1 : 0;
  return S().bSetupReceived ? 1 : 0;
}

// Runs on the host: seats the members, builds the player records from their blocks, then sends the
// records to the other starters. The order matters, because each stage reads what the one before
// wrote.
bool COrv7NetGame::StartBattle() {
  State& s = S();
  const SOrv7RoomSettings* p = GetRoomSettings();
  if (!s.bHost || p == nullptr) return false;
  int32_t nStarted = 0;
  if (TeamRule(p->nRule)) {
    int32_t anTeam[2] = {}, anSquad[2][2] = {};
    bool abyNumber[2][16] = {}, abyPosition[2][2][16] = {};
    // Members who already have a team claim their numbers and positions first. Placing the others
    // in the same pass could hand out a seat that a later member already holds.
    for (int32_t i = 0; i < kMembers; ++i) {
      SOrv7UserBlock* b = GetUserBlock(i);
      if (Joined(i) == nullptr || b == nullptr || b->nGameState != 1 || (b->nTeam != 0 && b->nTeam != 1)) continue;
      b->nGameState = 3;
      ++anTeam[b->nTeam];
      abyNumber[b->nTeam][b->nNumber & 15] = true;
      if (b->nSquad == 0 || b->nSquad == 1) {
        ++anSquad[b->nTeam][b->nSquad];
        abyPosition[b->nTeam][b->nSquad][b->nPosition & 15] = true;
      }
      ++nStarted;
    }
    for (int32_t i = 0; i < kMembers; ++i) {
      SOrv7UserBlock* b = GetUserBlock(i);
      // State 1 after the first pass marks a member without a valid team.
      if (Joined(i) == nullptr || b == nullptr || b->nGameState != 1) continue;
      SOrv7Slot slot{b->nTeam, b->nNumber, b->nSquad, b->nPosition};
      // A member that finds no number stays in state 1 and is left out of this battle.
      if (!PlaceInTeam(slot, anTeam, anSquad, abyNumber, abyPosition, 16, 16)) continue;
      b->nTeam = slot.nTeam, b->nNumber = slot.nNumber, b->nSquad = slot.nSquad, b->nPosition = slot.nPosition;
      b->nColour = DecideSquadColour(false, b->nTeam, b->nSquad, b->nPosition, b->nChosenColour);
      b->nGameState = 3;
      ++nStarted;
    }
  } else {
    for (int32_t i = 0; i < kMembers; ++i) {
      SOrv7UserBlock* b = GetUserBlock(i);
      if (Joined(i) == nullptr || b == nullptr || b->nGameState != 1) continue;
      b->nGameState = 3;
      // Without teams the member index serves as the number, which makes it unique.
      b->nNumber = i;
      ++nStarted;
    }
  }
  for (int32_t i = 0; i < kMembers; ++i)
    if (CKelvRoomMember* m = Joined(i))
      if (StateOf(i) == 3) m->m_nReady = 1;
  // Must follow the ready flags set just above, since a member that is not ready gets an empty
  // record. Null entries make it read the seats from the member blocks.
  SetupOnlineGameInfo(nullptr);
  Notify();
  s.anResult[0] = 1;
  s.anResult[2] = nStarted;
  s.anResult[3] = 0;
  s.anResult[4] = GetActiveRoom()->m_nMaxMembers;
  s.anResult[5] = GetActiveRoom()->m_nRoomOption2;
  uint8_t msg[kMessageSize] = {};
  // Packs the records and the started count in anResult, so both must be filled by now.
  BuildBattleSetup(msg);
  for (int32_t i = 0; i < kMembers; ++i) {
    if (i == Own() || Joined(i) == nullptr || StateOf(i) != 3) continue;
    // A member the set-up could not be sent to goes back to state 1, so the ready check, which
    // waits for state 3, does not wait for it.
    if (!SendToMember(msg, MessageLength(7), i)) SetMemberGameState(i, 1);
  }
  // A negative frame count holds UpdateJoinQueue back.
  s.nJoinFrame = -1;
  s.nLobbySelection = 0;
  return true;
}

// Layout: the type at 0, then one entry of eight bytes per member from offset 4, and a closing
// word at 132, where sixteen entries end (4 + 16 * 8).
void COrv7NetGame::BuildBattleSetup(uint8_t* m) {
  std::memset(m, 0, kMessageSize);
  Put32(m, 7);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (int32_t n = 0; n < kMembers; ++n) {
    const SOrv7OnlinePlayerRecord& r = info.GetPlayerRecord(n);
    // Aircraft base in bits 16 to 23 and variant in the low byte: base 14, variant 2 gives
    // 0xE0002.
    const int32_t nId = (r.nBaseNumber & 0xFF) << 16 | (r.nVariant & 0xFF);
    // Two bits of team, four of number, two of squad, four of position. Team 1, number 5, squad 1,
    // position 2 pack to 1 + 20 + 64 + 512 = 597; FillPlayerRecord and SetupOnlineGameInfo unpack
    // with the same shifts.
    const int32_t nSlot = (r.nTeam & 3) | (r.nNumber & 15) << 2 | (r.nSquad & 3) << 6 | (r.nPosition & 15) << 8;
    Put32(m + 4 + 8 * n, nId);
    Put32(m + 8 + 8 * n, nSlot);
  }
  const State& s = S();
  // The low seven bits carry the number started, bit 7 whether a member has entered the battle
  // since its start.
  Put32(m + 132, (s.anResult[2] & 0x7F) | (s.anResult[3] ? 0x80 : 0));
}

void COrv7NetGame::OnBattleSetup(const uint8_t* m) {
  State& s = S();
  s.bSetupReceived = 1;
  s.nLobbySelection = 0;
  s.battleInfo.Stop();
  // Skips the type word, so entry n lies at 8 * n. The own state may still be 2 here, a case
  // SetupOnlineGameInfo makes an exception for.
  SetupOnlineGameInfo(m + 4);
  // 2 marks joining a battle already under way, 1 taking part from its start.
  s.anResult[0] = StateOf(Own()) == 4 || StateOf(Own()) == 2 ? 2 : 1;
  s.anResult[2] = Get32(m + 132) & 0x7F;
  s.anResult[3] = (Get32(m + 132) >> 7) & 1;
  // The host sends a waiting member (2) the set-up only when it takes it into the running battle
  // (its record there is 4). The room's member tables never rewrite a member's own row once it is
  // in the room, so the set-up is what tells the joiner it was taken in.
  if (!s.bHost && StateOf(Own()) == 2) SetMemberGameState(Own(), 4);
}

// Builds one member's record, taking the seat from the host's entries when given and from the
// member's block otherwise. Name, aircraft, level and skills come from this machine's copy in
// either case.
void COrv7NetGame::FillPlayerRecord(int32_t n, const uint8_t* pEntries) {
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  SOrv7OnlinePlayerRecord* r = info.GetRecord(n);
  const SOrv7UserBlock* b = GetUserBlock(n);
  CKelvRoomMember* m = Joined(n);
  if (r == nullptr || b == nullptr || m == nullptr) return;
  // Clearing first ends the name with a zero, because the copy stops one byte short of the array.
  // The source is also bounded by its own capacity, so it need not be terminated.
  std::memset(r->acName, 0, sizeof r->acName);
  if (KELV::CKelvUserParam* u = m->GetUser())
    if (const char* psz = u->GetName()) {
      const int32_t nCap = u->GetNameCapacity();
      int32_t i = 0;
      for (; i < nCap && i < int32_t(sizeof r->acName) - 1 && psz[i] != 0; ++i) r->acName[i] = psz[i];
    }
  info.SetKind(n, 1);
  const int32_t nRule = Rule();
  if (pEntries != nullptr) {
    const int32_t nSlot = Get32(pEntries + 8 * n + 4);
    r->nTeam = nSlot & 3, r->nNumber = (nSlot >> 2) & 15, r->nSquad = (nSlot >> 6) & 3, r->nPosition = (nSlot >> 8) & 15;
  } else {
    r->nTeam = b->nTeam, r->nNumber = b->nNumber, r->nSquad = b->nSquad;
    // Under rule 2 the member index replaces the position.
    r->nPosition = nRule == 2 ? n : b->nPosition;
  }
  // The member's seat among its team's player seats: its number, in battle royale its member.
  r->nOnlineKey = nRule == 2 ? n : r->nNumber;
  info.SetAircraft(n, b->nAircraftBase, b->nVariant, b->nSpecialWeapon, b->anTuning, b->nExtra);
  r->nLevel = b->nLevel;
  r->nSquadColour = nRule == 2 ? b->nChosenColour : b->nColour;
  const SOrv7RoomSettings* p = GetRoomSettings();
  // With skills switched off both fields become -1, the same all-ones pattern InitUserBlock writes
  // into a block without skills.
  if (p != nullptr && p->nSkills == 1) {
    std::memcpy(&r->nSkillsWord, b->abySkill, 4);
    std::memcpy(&r->nSkillsHalf, b->abySkill + 4, 2);
  } else {
    r->nSkillsWord = -1;
    r->nSkillsHalf = -1;
  }
}

// Rebuilds the whole game picture in two passes: the members' records first, then the records left
// over, some of which become bots. The host passes null and works seats out; a client passes the
// host's entries and so arrives at the same seats.
void COrv7NetGame::SetupOnlineGameInfo(const uint8_t* pEntries) {
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.Initialize();
  if (const SOrv7RoomSettings* p = GetRoomSettings()) {
    std::memcpy(info.m_anRoomSettings, p, sizeof info.m_anRoomSettings);
    info.m_nRule = p->nRule;
  }
  COrv7OnlineSessionSettings::GetInstance().m_nGameType = info.m_nRule;
  info.m_nHost = S().bHost ? 1 : 0;
  info.m_nOwnMember = Own();
  // Falls back to member 0 while no host is known.
  info.m_nAuthorityMember = Host() >= 0 ? Host() : 0;
  const int32_t nRule = Rule();
  int32_t nPlayers = 0;
  int32_t anTeam[2] = {}, anSquad[2][2] = {};
  bool abyNumber[2][16] = {}, abyPosition[2][2][16] = {};
  for (int32_t n = 0; n < kMembers; ++n) {
    // A member still waiting is left out, but for this machine's own member: the host sends the
    // set-up to a waiting member only as it takes it in, whose taken-in state may come after it.
    if (!Ready(n) || (StateOf(n) == 2 && !(n == Own() && !S().bHost))) {
      info.MarkEmpty(n);
      continue;
    }
    FillPlayerRecord(n, pEntries);
    const SOrv7OnlinePlayerRecord& r = info.GetPlayerRecord(n);
    // Notes the seats members hold, so that PlaceInTeam gives the bots only what is left.
    if (r.nTeam == 0 || r.nTeam == 1) {
      ++anTeam[r.nTeam];
      abyNumber[r.nTeam][r.nNumber & 15] = true;
      if (r.nSquad == 0 || r.nSquad == 1) {
        ++anSquad[r.nTeam][r.nSquad];
        abyPosition[r.nTeam][r.nSquad][r.nPosition & 15] = true;
      }
    }
    ++nPlayers;
  }
  const SOrv7RoomSettings* p = GetRoomSettings();
  const int32_t nLimit = GetActiveRoom() != nullptr ? GetActiveRoom()->m_nMaxMembers : kMembers;
  const bool bBots = p != nullptr && p->nBots != 0;
  if (bBots && GetNetGameCalls().pfnResetBotAI != nullptr) GetNetGameCalls().pfnResetBotAI();
  for (int32_t n = 0; n < kMembers; ++n) {
    SOrv7OnlinePlayerRecord& r = info.GetPlayerRecord(n);
    // A nonzero kind was filled in the first pass and belongs to a member.
    if (r.nKind != 0) continue;
    if (pEntries != nullptr) {
      const int32_t nSlot = Get32(pEntries + 8 * n + 4);
      r.nTeam = nSlot & 3, r.nNumber = (nSlot >> 2) & 15, r.nSquad = (nSlot >> 6) & 3, r.nPosition = (nSlot >> 8) & 15;
    } else if (TeamRule(nRule)) {
      // Team 2 and squad 8 lie outside 0 and 1, so PlaceInTeam chooses both. Numbers are limited
      // to 8 and positions to 4 here, against 16 each in StartBattle.
      SOrv7Slot slot{2, 0, 8, 0};
      if (PlaceInTeam(slot, anTeam, anSquad, abyNumber, abyPosition, 8, 4)) {
        r.nTeam = slot.nTeam, r.nNumber = slot.nNumber, r.nSquad = slot.nSquad, r.nPosition = slot.nPosition;
      }
    } else {
      r.nTeam = 0, r.nSquad = 0, r.nNumber = n, r.nPosition = n;
    }
    // A record gets its seat even when it stays empty; bots are added only until members and bots
    // reach the room's maximum. A maximum of 8 with three members leaves room for five.
    if (!bBots || nPlayers >= nLimit) continue;
    // Base 1, variant 1, used when neither the host's entries nor the chooser names an aircraft.
    uint32_t nId = 1u << 16 | 1u;
    if (pEntries != nullptr)
      nId = static_cast<uint32_t>(Get32(pEntries + 8 * n));
    else if (const uint32_t nChoice = ChooseBotAircraft(n); nChoice != 0)
      nId = nChoice;
    int32_t nWeapon = 24;
    int32_t anTuning[6] = {};
    if (GetNetGameCalls().pfnAircraftDetails != nullptr)
      GetNetGameCalls().pfnAircraftDetails(static_cast<int32_t>((nId >> 16) & 0xFF), &nWeapon, anTuning);
    // The bot's special weapon: the one the room's mission gives its aircraft.
    nWeapon = COrv7Property::GetOnlineArmsId(static_cast<int32_t>(nId));
    info.SetComputerPlayer(n, nId, nWeapon, anTuning);
    // Its seat among its team's player seats, as a member's: the number, in battle royale its
    // player number (without it every bot would share its team's first seat with a member).
    r.nOnlineKey = nRule == 2 ? n : r.nNumber;
    r.nSquadColour = nRule == 2 ? 0 : GetSquadColour(r.nTeam, r.nSquad);
    ++nPlayers;
  }
}

bool COrv7NetGame::SendReady() {
  State& s = S();
  const int32_t nOwn = Own();
  if (GetActiveRoom() == nullptr) return false;
  if (!s.bHost) {
    uint8_t msg[kMessageSize] = {};
    Put32(msg, 16);
    Put32(msg + 4, nOwn);
    if (!SendToHost(msg, MessageLength(16))) return false;
  }
  // The host marks its own entry at once. A client writes entry 0 back unchanged, since for it
  // that entry is the acknowledgement GetReadyAckResult waits for.
  s.abReady[s.bHost ? nOwn : 0] = s.bHost ? 1 : s.abReady[0];
  s.ready.Start();
  return true;
}

// 0 means still waiting, 1 acknowledged and 2 failed, either without a room or after ten seconds
// unanswered.
int32_t COrv7NetGame::GetReadyAckResult() {
  const State& s = S();
  if (GetActiveRoom() == nullptr) return 2;
  if (s.bHost || s.abReady[0]) return 1;
  if (s.ready.bRunning && s.ready.Elapsed() > 10.0) return 2;
  return 0;
}

int32_t COrv7NetGame::UpdateReadyCheck() {
  State& s = S();
  if (!s.bHost) {
    const int32_t nOwnState = StateOf(Own());
    // A client taken into a running battle (4) needs only the acknowledgement in entry 0; a
    // starter waits for entry 1.
    if ((nOwnState == 4 && s.abReady[0]) || (nOwnState != 4 && s.abReady[1])) return 1;
    // Twice the host's limit of 60 seconds, so the host can drop a silent member before the other
    // clients give up.
    if (s.ready.bRunning && s.ready.Elapsed() > 120.0) return 2;
    return 0;
  }
  // Waits only for members in state 3, so somebody joining later cannot hold up the start.
  bool bAll = true;
  for (int32_t i = 0; i < kMembers; ++i)
    if (Joined(i) != nullptr && StateOf(i) == 3 && i != Own() && !s.abReady[i]) bAll = false;
  if (bAll) {
    for (int32_t i = 0; i < kMembers; ++i)
      if (i != Own() && Joined(i) != nullptr && StateOf(i) == 3) SendType(18, i);
    return 1;
  }
  // Removes the members that never reported and still answers 0. A later call can succeed once
  // they are no longer joined.
  if (s.ready.bRunning && s.ready.Elapsed() > 60.0) {
    for (int32_t i = 0; i < kMembers; ++i)
      if (i != Own() && Joined(i) != nullptr && StateOf(i) == 3 && !s.abReady[i]) GetNetwork()->RemoveMember(i);
  }
  return 0;
}

bool COrv7NetGame::StartMemberSessions() {
  CKelvNetwork2* pNet = GetNetwork();
  if (pNet == nullptr || GetActiveRoom() == nullptr) return false;
  if (SOrv7UserBlock* b = GetUserBlock(Own()))
    if (const CKelvRoomMember* m = Joined(Own())) b->afPing[1] = m->m_fLatency;
  uint8_t abySelection[kMembers] = {};
  // Only members starting this battle (3) are selected for the load synchronisation.
  for (int32_t i = 0; i < kMembers; ++i) abySelection[i] = Joined(i) != nullptr && StateOf(i) == 3 ? 1 : 0;
  return pNet->StartLoadSync(abySelection);
}

void COrv7NetGame::PrepareLaunch() { S().bLaunchReady = StartMemberSessions() ? 1 : 0; }

bool COrv7NetGame::IsBattleJoinable() {
  State& s = S();
  // Once decided, the battle stays so through its result screens, after its mission has gone,
  // until the room's next battle begins.
  if (ORV::OnlineGame::GetJumpInWorld().GetBattleResult() != 0) s.bBattleDecided = 1;
  const int32_t nOwnState = StateOf(Own());
  // Own states 2 to 6 mean a battle is on; 0, 1 and 7 lie before or after one.
  return nOwnState != 0 && nOwnState != 1 && nOwnState != 7 && !s.bBattleDecided;
}

// Takes a waiting member into the host's running battle: state 4 first, then the set-up, then a
// message about the newcomer to each other member already playing (6).
void COrv7NetGame::OnJoinRequest(int32_t n) {
  if (!S().bHost || !IsBattleJoinable() || Joined(n) == nullptr || !Ready(n) || StateOf(n) != 2) return;
  SetMemberGameState(n, 4);
  Notify();
  uint8_t msg[kMessageSize] = {};
  BuildBattleSetup(msg);
  SendToMember(msg, MessageLength(7), n);
  for (int32_t i = 0; i < kMembers; ++i)
    if (i != n && i != Own() && Joined(i) != nullptr && StateOf(i) == 6) SendType(20, i, n);
  if (GetNetGameCalls().pfnMissionNotice != nullptr) GetNetGameCalls().pfnMissionNotice(4, n);
}

void COrv7NetGame::UpdateJoinQueue() {
  State& s = S();
  if (s.joinQueue.empty()) return;
  // Members that left are blanked behind the front rather than erased, and drop out when their
  // turn comes. The front is checked separately below.
  for (size_t i = 1; i < s.joinQueue.size(); ++i)
    if (s.joinQueue[i] >= 0 && Joined(s.joinQueue[i]) == nullptr) s.joinQueue[i] = -1;
  if (s.nJoinFrame < 0) return;
  // Counted from 0, the first four updates do nothing and the fifth begins serving the queue.
  if (++s.nJoinFrame < 5) return;
  const int32_t nFirst = s.joinQueue.front();
  if (s.nJoiningMember >= 0) {
    // One member joins at a time: the queue stands still until the front member plays (6) or has
    // left.
    if (nFirst >= 0 && Joined(nFirst) != nullptr && StateOf(nFirst) != 6) return;
  } else if (nFirst >= 0) {
    uint8_t msg[kMessageSize] = {};
    Put32(msg, 19);
    // After a successful send the member stays at the front while it joins. A failed send falls
    // through and drops it.
    if (SendToMember(msg, MessageLength(19), nFirst)) {
      s.nJoiningMember = nFirst;
      return;
    }
  }
  s.nJoiningMember = -1;
  s.joinQueue.pop_front();
}

// A member's own record follows what it told the host (the host sets the same on receipt).
bool COrv7NetGame::SendEntered() {
  uint8_t msg[kMessageSize] = {};
  Put32(msg, 12);
  Put32(msg + 4, Own());
  if (!SendToHost(msg, MessageLength(12))) return false;
  // Only a member taken into a running battle goes through 5; a starter in state 3 keeps it until
  // SendInGame.
  if (StateOf(Own()) == 4) SetMemberGameState(Own(), 5);
  return true;
}

bool COrv7NetGame::SendInGame() {
  uint8_t msg[kMessageSize] = {};
  Put32(msg, 13);
  Put32(msg + 4, Own());
  if (!SendToHost(msg, MessageLength(13))) return false;
  SetMemberGameState(Own(), 6);
  return true;
}

void COrv7NetGame::OnEntered(int32_t n) {
  // Ignores repeats and starters, so a member is brought in once per joining.
  if (StateOf(n) != 4) return;
  SetMemberGameState(n, 5);
  Notify();
  FillPlayerRecord(n, nullptr);
  // Goes out as bit 7 of the closing word in later set-ups.
  S().anResult[3] = 1;
  if (GetNetGameCalls().pfnMissionNotice != nullptr) GetNetGameCalls().pfnMissionNotice(1, n);
  // The running mission brings the member to the host's picture of the game.
  if (COrv7MissionNetwork* p = COrv7MissionNetwork::GetActive(); p != nullptr && p->IsHostSide())
    p->GetJumpInControl()->Start(n);
}

// Answers 1 to go on and 2 to end. The host judges by its counts from CountMembers, a client by
// session states 7 and 8.
int32_t COrv7NetGame::CheckBattleContinues() {
  const State& s = S();
  if (!s.bHost) return s.nSessionState == 7 || s.nSessionState == 8 ? 2 : 1;
  if (Joined(Own()) == nullptr || s.nTakingPart <= 1) return 2;
  if (TeamRule(Rule()) && !((s.anTeamCount[0] != 0 && s.anTeamCount[1] != 0) || s.anTeamCount[2] != 0)) return 2;
  return 1;
}

void COrv7NetGame::LeaveBattle(bool bAsHost) {
  State& s = S();
  const int32_t nOwnState = StateOf(Own());
  // In these states there is no battle to leave, so a second call after the state has become 7
  // does nothing.
  if (nOwnState == 0 || nOwnState == 1 || nOwnState == 7) return;
  if (bAsHost) {
    for (int32_t i = 0; i < kMembers; ++i) SendType(15, i);
    s.nSessionState = 7;
  } else {
    s.nSessionState = 6;
  }
  if (s.nPhase == 0 || s.nPhase == 1) s.nPhase = 4;
  // Leaving a battle one was playing is told (error 77); a battle its rule has decided ends
  // without that notice.
  const bool bDecided = ORV::OnlineGame::GetJumpInWorld().GetBattleResult() != 0;
  // A member still waiting (2) was not playing, so it gets no notice either.
  if (nOwnState != 2 && !bDecided)
    if (COrv7NetworkError* p = COrv7NetworkError::GetInstance()) p->Push(77);
}

void COrv7NetGame::EndSession() {
  State& s = S();
  if (s.bHost) {
    for (int32_t i = 0; i < kMembers; ++i) {
      CKelvRoomMember* m = Joined(i);
      SOrv7UserBlock* b = GetUserBlock(i);
      if (m == nullptr || b == nullptr) continue;
      // States 2 to 6 belong to the battle and become 7; a member in state 1 stays in the lobby,
      // though its ready flag is cleared too.
      if (b->nGameState >= 2 && b->nGameState <= 6) b->nGameState = 7;
      m->m_nReady = 0;
    }
  } else if (s.nPhase == 6 || s.nPhase == 7) {
    SetMemberGameState(Own(), 7);
    // From here UnpackMemberParams refuses records, so a late one cannot overwrite the state just
    // set.
    s.bParamsExpected = 0;
  }
}

void COrv7NetGame::UpdateBattleValues() {
  State& s = S();
  if (GetActiveRoom() == nullptr) {
    // A negative time means none is known; OnMemberParams sends 0 seconds for it.
    s.nRemainingMs = -1;
    s.afRatio[0] = s.afRatio[1] = 0.0f;
    s.anScore[0] = s.anScore[1] = 0;
    s.nRoyalePoint = s.nRoyaleRank = 0;
    return;
  }
  if (!s.bHost && StateOf(Own()) == 2) {
    if (s.battleInfo.bRunning && s.battleInfo.Elapsed() > 15.0) {
      uint8_t msg[kMessageSize] = {};
      Put32(msg, 24);
      Put32(msg + 4, Own());
      SendToHost(msg, MessageLength(24));
    }
    // Time left is the limit less the time run: 300000 ms after 12.5 s leaves 287500. It turns
    // negative once the limit has passed.
    if (s.battleClock.bRunning)
      s.nRemainingMs = s.nTimeLimitMs - static_cast<int32_t>(s.battleClock.Elapsed() * 1000.0);
  }
}
