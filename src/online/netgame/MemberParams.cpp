/*
 * Keeps each member's parameter block: its seat, aircraft, skills, colours and game state. A
 * joining client sends its details to the host, which stores them, assigns a seat and answers with
 * the battle's present values. PackMemberParams and UnpackMemberParams carry the blocks between
 * machines as fixed-size records. The host checks and may refuse what it receives, while a client
 * largely takes over what the host decided. The shared state also holds the squad colours and the
 * step counters that the update functions advance.
 */
#include "online/netgame/MemberParams.h"

#include <cstring>

#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/netgame/GameParamFactory.h"

using KELV::CKelvRoomMember;
using KELV::CKelvRoomParam;

namespace {

using State = COrv7NetGame::State;
COrv7NetGame::State& S() { return COrv7NetGame::GetState(); }
const SNetGameCalls& Calls() { return GetNetGameCalls(); }

int32_t Rule() {
  const SOrv7RoomSettings* p = GetRoomSettings();
  return p != nullptr ? p->nRule : 0;
}
bool TeamRule(int32_t n) { return n == 1 || n == 4; }

// Yields 0 without room settings or without the callback, so tests for play type 1 then fail.
int32_t PlayType() {
  const SOrv7RoomSettings* p = GetRoomSettings();
  if (p == nullptr || Calls().pfnMissionPlayType == nullptr) return 0;
  return Calls().pfnMissionPlayType(p->nRule, p->nMission);
}

uint8_t FixedColour() { return PlayType() == 1 ? 30 : 31; }

int32_t OwnState() { return COrv7NetGame::GetMemberGameState(COrv7NetGame::GetOwnPlayerNo()); }

bool IsHost() { return S().bHost != 0; }

// The host takes a member's aircraft but rates it itself.
void RateOnHost(SOrv7UserBlock& b) {
  if (!IsHost() || Calls().pfnAircraftDetails == nullptr) return;
  // The callback gets a copy of the weapon, so the member's own choice stays and only the tuning
  // is replaced.
  int32_t nWeapon = b.nSpecialWeapon;
  Calls().pfnAircraftDetails(b.nAircraftBase, &nWeapon, b.anTuning);
}

// Joined members with a block, other than nSkip.
template <class F>
void ForOthers(int32_t nSkip, F f) {
  // With -1 as nSkip no member is left out, which callers use to reach everyone.
  for (int32_t i = 0; i < COrv7NetGame::kMembers; ++i) {
    if (i == nSkip || COrv7NetGame::GetJoinedMember(i) == nullptr) continue;
    if (SOrv7UserBlock* b = GetUserBlock(i)) f(i, *b);
  }
}

void ApplySkills(SOrv7UserBlock& b, const uint8_t* p, int32_t nMember) {
  // The host keeps a member's skills while it starts a battle the member takes part in.
  if (IsHost() && OwnState() == 3 && COrv7NetGame::GetMemberGameState(nMember) != 2) return;
  std::memcpy(b.abySkill, p, 6);
}

// The chosen colour rule: false when the colour is refused.
bool ColourAllowed(int32_t nMember, const SOrv7UserBlock& b, uint8_t nColour) {
  // Colours run from 0 to 31.
  if (nColour > 31) return false;
  if (!IsHost()) return true;
  if (OwnState() == 3 && COrv7NetGame::GetMemberGameState(nMember) != 2) return false;
  const int32_t nRule = Rule();
  if (nRule == 2) return true;
  if (!TeamRule(nRule)) return false;
  // Compares with the other three squads only, so a squad may pick its present colour again.
  for (int32_t t = 0; t < 2; ++t)
    for (int32_t s = 0; s < 2; ++s)
      if (!(t == b.nTeam && s == b.nSquad) && COrv7NetGame::GetSquadColour(t, s) == nColour) return false;
  return true;
}

// The host records a joiner's set-up (4) only for a member waiting in the room, and the joiner then
// enters (5) and plays (6) on its own and tells the host. A host's record of the own member that
// still says set-up once the own member entered crossed its "entered" message on the way: the own
// member keeps its state. Any other state the host gives is taken.
int32_t KeptGameState(int32_t nMember, int32_t nOwnCopy, int32_t nRecord) {
  if (IsHost() || nMember != COrv7NetGame::GetOwnPlayerNo()) return nRecord;
  const bool bEntered = nOwnCopy == 5 || nOwnCopy == 6;
  // An own copy of 5 against a record of 4 stays 5; against a record of 7 it becomes 7.
  return bEntered && nRecord == 4 ? nOwnCopy : nRecord;
}

}  // namespace

// Null while there is no room parameter block, so callers test the result before use.
const SOrv7RoomSettings* GetRoomSettings() {
  const uint8_t* p = COrv7NetGame::GetRoomGameParam();
  return reinterpret_cast<const SOrv7RoomSettings*>(p);
}

SOrv7UserBlock* GetUserBlock(int32_t nMember) {
  uint8_t* p = COrv7NetGame::GetMemberUserParam(nMember);
  if (p == nullptr) return nullptr;
  uint32_t n;
  std::memcpy(&n, p, 4);
  // A block whose size word is smaller than the structure is refused, because reading its fields
  // would run past its end.
  return n >= sizeof(SOrv7UserBlock) ? reinterpret_cast<SOrv7UserBlock*>(p) : nullptr;
}

// Clears every field, the pending kind included, so a caller that needs one of them must save it
// first.
void InitUserBlock(SOrv7UserBlock& b) {
  std::memset(&b, 0, sizeof b);
  b.nSize = sizeof b;
  // 0xFF in all six bytes stands for no skills.
  std::memset(b.abySkill, 0xFF, 6);
  ApplyDefaultAircraft(b);
}

// Zero entries count as not measured and are left out: 40, 0 and 60 average 50, not 33. With none
// measured the result is 0.
void AverageLatency(SOrv7UserBlock& b) {
  float fSum = 0.0f;
  int32_t n = 0;
  for (float f : b.afPing)
    if (f != 0.0f) fSum += f, ++n;
  b.fLatency = n != 0 ? fSum / static_cast<float>(n) : 0.0f;
}

void ApplyDefaultAircraft(SOrv7UserBlock& b) {
  // One row per aircraft class; the second column is used for a class limit of 2, the first for 0
  // or 1.
  static constexpr int32_t kBase[4][2] = {{1, 3}, {14, 16}, {25, 21}, {27, 27}};
  const SOrv7RoomSettings* p = GetRoomSettings();
  auto classBase = [&](int32_t c) -> int32_t {
    const int32_t v = p->anClassLimit[c];
    // A limit outside 0 to 2 yields 0, which makes firstOf pass over the class.
    if (v < 0 || v > 2) return 0;
    return kBase[c][v == 2 ? 1 : 0];
  };
  auto firstOf = [&](std::initializer_list<int32_t> order) {
    for (int32_t c : order)
      if (int32_t n = classBase(c)) return n;
    return 0;
  };
  int32_t nBase = 0, nVariant = 1;
  if (p != nullptr) {
    const int32_t nPlay = PlayType();
    // The order sets which class is preferred. With limits 2 for class 0 and -1 for class 1, the
    // order 1, 0, 2, 3 passes over class 1 and takes base 3 from class 0.
    if (TeamRule(p->nRule))
      nBase = nPlay == 1 ? firstOf({1, 0, 2, 3}) : classBase(3);
    else if (p->nRule == 2)
      nBase = nPlay == 1 ? firstOf({0, 1, 3, 2}) : classBase(3);
  }
  // Under rules without a prescribed class, or when none fits, the player's selected aircraft is
  // used, and base 1 with variant 1 if that gives nothing.
  if (nBase == 0) {
    if (Calls().pfnSelectedAircraft != nullptr) Calls().pfnSelectedAircraft(&nBase, &nVariant);
    if (nBase == 0) nBase = 1, nVariant = 1;
  }
  b.nAircraftBase = nBase;
  b.nVariant = static_cast<uint8_t>(nVariant);
  // Stays at 24 unless the details callback replaces it; ResetMemberTeams looks for this value to
  // ask again.
  b.nSpecialWeapon = 24;
  std::memset(b.anTuning, 0, sizeof b.anTuning);
  if (Calls().pfnAircraftDetails != nullptr) Calls().pfnAircraftDetails(nBase, &b.nSpecialWeapon, b.anTuning);
  b.nExtra = 0;
}

// Writes one record whose kind tells which fields count: 0 everything, 1 the seat, 2 the
// parameters, 3 the aircraft, 4 the skills, 5 the colour. The record has the same size for each
// kind, and fields that are not sent stay zero.
int32_t PackMemberParams(uint8_t* pOut, SOrv7UserBlock* pBlock) {
  // The size is returned even without a block, and the output is then left untouched.
  if (pBlock == nullptr) return kMemberRecordSize;
  std::memset(pOut, 0, kMemberRecordSize);
  const int32_t nKind = pBlock->nPendingKind >= 0 && pBlock->nPendingKind <= 5 ? pBlock->nPendingKind : 0;
  const int32_t nHost = COrv7NetGame::GetHostPlayerNo();
  uint8_t nHeader = static_cast<uint8_t>(nKind);
  // Bit 7 rides on top of the kind; clients read it back as bHostInBattle.
  if (IsHost() && GetUserBlock(nHost) != nullptr && COrv7NetGame::GetMemberGameState(nHost) != 7 &&
      S().nResultState == 0)
    nHeader |= 0x80;
  pOut[0] = nHeader;
  const SOrv7Slot slot{pBlock->nTeam, pBlock->nNumber, pBlock->nSquad, pBlock->nPosition};
  const int32_t nWord = slot.ToWord();
  const bool bSlot = nKind == 0 || nKind == 1;
  const bool bParams = nKind == 0 || nKind == 2;
  if (bSlot) std::memcpy(pOut + 4, &nWord, 4);
  if (bParams) pOut[8] = pBlock->nLevel;
  if (bParams || nKind == 5) pOut[9] = pBlock->nChosenColour;
  if (bParams || nKind == 4) std::memcpy(pOut + 11, pBlock->abySkill, 6);
  if (bParams || nKind == 3) {
    pOut[17] = static_cast<uint8_t>(pBlock->nAircraftBase);
    pOut[18] = static_cast<uint8_t>(pBlock->nSpecialWeapon);
    pOut[19] = pBlock->nVariant;
  }
  if (bParams) {
    pOut[20] = pBlock->nFlags;
    pOut[21] = static_cast<uint8_t>(pBlock->nGameState);
    // Only the low 16 bits of each link travel here, low byte first: 0x12345 arrives as 0x2345.
    pOut[22] = static_cast<uint8_t>(pBlock->nLink1), pOut[23] = static_cast<uint8_t>(pBlock->nLink1 >> 8);
    pOut[24] = static_cast<uint8_t>(pBlock->nLink2), pOut[25] = static_cast<uint8_t>(pBlock->nLink2 >> 8);
  }
  if (nKind == 0)
    for (int32_t i = 0; i < 4; ++i) pOut[26 + i] = COrv7NetGame::GetState().abySquadColour[i];
  // The pending kind serves for one record; the next is a full one unless another kind is
  // requested.
  pBlock->nPendingKind = 0;
  return kMemberRecordSize;
}

// Applies a record to the member's block and returns false when it is refused. The lambdas share
// the block, so the cases below differ only in which parts they run.
bool UnpackMemberParams(int32_t nMember, const uint8_t* p, int32_t nIndex) {
  State& s = S();
  if (!s.bParamsExpected || !COrv7NetGame::IsRoomActive()) return false;
  SOrv7UserBlock* b = GetUserBlock(nMember);
  CKelvRoomMember* pMember = COrv7NetGame::GetActiveRoom()->GetMember(nMember);
  if (b == nullptr || pMember == nullptr) return false;
  const int32_t nKind = p[0] & 0x7F;
  bool bApplied = true;
  auto aircraft = [&] {
    b->nAircraftBase = p[17];
    b->nSpecialWeapon = p[18];
    b->nVariant = p[19];
    RateOnHost(*b);
  };
  auto params = [&] {
    aircraft();
    ApplySkills(*b, p + 11, nMember);
    // A refused colour leaves the old one standing and does not reject the rest of the record.
    if (ColourAllowed(nMember, *b, p[9])) b->nChosenColour = p[9];
    b->nLevel = p[8];
    b->nFlags = p[20];
    // A state above 7 is read as 0 before KeptGameState decides between it and the present one.
    b->nGameState = KeptGameState(nMember, b->nGameState, p[21] <= 7 ? p[21] : 0);
    b->nLink1 = p[22] | p[23] << 8;
    b->nLink2 = p[24] | p[25] << 8;
    b->nColour = DecideSquadColour(false, b->nTeam, b->nSquad, b->nPosition, b->nChosenColour);
  };
  auto slot = [&] {
    int32_t nWord;
    std::memcpy(&nWord, p + 4, 4);
    // A refused seat leaves team, number, squad and position as they were.
    if (!AssignSlot(IsHost(), nMember, SOrv7Slot::FromWord(nWord))) return false;
    pMember->m_nTeam = b->nTeam;
    b->nColour = DecideSquadColour(false, b->nTeam, b->nSquad, b->nPosition, b->nChosenColour);
    return true;
  };
  switch (nKind) {
    case 0:
      // Squad colours are taken by clients from record 0 alone, before the member's colour is
      // worked out below.
      if (!IsHost() && nIndex == 0)
        for (int32_t i = 0; i < 4; ++i) s.abySquadColour[i] = p[26 + i] <= 31 ? p[26 + i] : 0;
      params();
      // Runs after params() so that the colour is worked out again for the new team and squad.
      // When the seat is refused, the parameters already applied remain.
      bApplied = slot();
      break;
    case 1: bApplied = slot(); break;
    case 2: params(); break;
    case 3: aircraft(); break;
    case 4: ApplySkills(*b, p + 11, nMember); break;
    case 5:
      // The refusal leaves at once, so the host's battle flag is not updated from this record.
      if (!ColourAllowed(nMember, *b, p[9])) return false;
      b->nChosenColour = p[9];
      // An explicit choice, so the member at position 0 recolours its whole squad.
      b->nColour = DecideSquadColour(true, b->nTeam, b->nSquad, b->nPosition, b->nChosenColour);
      break;
    default: return false;
  }
  if (!IsHost()) s.bHostInBattle = (p[0] & 0x80) ? 1 : 0;
  return bApplied;
}

void InitJoiningMemberParams(int32_t nMember) {
  SOrv7UserBlock* b = GetUserBlock(nMember);
  if (b == nullptr) return;
  // InitUserBlock clears the block, so the kind of record still to be sent is carried across it.
  const int32_t nPending = b->nPendingKind;
  InitUserBlock(*b);
  b->nPendingKind = nPending;
  // Team 2 and squad 8 mean unassigned.
  b->nTeam = 2;
  b->nSquad = 8;
  const int32_t nRule = Rule();
  if (TeamRule(nRule)) {
    b->nNumber = b->nPosition = 0;
  } else if (nRule == 3) {
    b->nNumber = nMember;
    // Under play type 1 position 1 is skipped: members 0, 1 and 2 get positions 0, 2 and 3.
    b->nPosition = nMember + (PlayType() == 1 && nMember >= 1 ? 1 : 0);
    b->nColour = b->nChosenColour = FixedColour();
  } else {
    b->nNumber = b->nPosition = nMember;
  }
  if (nMember == COrv7NetGame::GetOwnPlayerNo() && Calls().pfnLocalPlayer != nullptr) {
    uint8_t nLevel = 0, nFlags = 0;
    // Only the skills are kept here. UpdateMemberParams asks again and stores or sends level and
    // flags.
    Calls().pfnLocalPlayer(b->abySkill, &nLevel, &nFlags);
  }
  if (CKelvRoomMember* m = COrv7NetGame::GetActiveRoom() != nullptr ? COrv7NetGame::GetActiveRoom()->GetMember(nMember) : nullptr)
    m->m_nTeam = 2;
}

// On a client, copies the seat the host decided. On the host, completes or refuses a requested
// one, and each refusal comes before the block is written.
bool AssignSlot(bool bByHost, int32_t nMember, SOrv7Slot r) {
  SOrv7UserBlock* b = GetUserBlock(nMember);
  if (b == nullptr) return false;
  State& s = S();
  // Teams 0, 1 or 2 (unassigned), squads 0, 1 or 8 (unassigned): a peer's other values are refused.
  if (r.nTeam < 0 || r.nTeam > 2 || !(r.nSquad == 0 || r.nSquad == 1 || r.nSquad == 8)) return false;
  if (!bByHost) {
    b->nTeam = r.nTeam, b->nNumber = r.nNumber, b->nSquad = r.nSquad, b->nPosition = r.nPosition;
    return true;
  }
  CKelvRoomParam* pRoom = COrv7NetGame::GetActiveRoom();
  if (pRoom == nullptr) return false;
  const int32_t nHostState = COrv7NetGame::GetMemberGameState(COrv7NetGame::GetHostPlayerNo());
  // Anything but 1 and 7 counts as running, even a host state of 0, so the host must set its own
  // state before asking for a team seat.
  const bool bRunning = nHostState != 1 && nHostState != 7;
  const int32_t nRule = Rule();
  SOrv7Slot out = r;
  if (TeamRule(nRule)) {
    if (bRunning) {
      // A member back in a running battle keeps the slot its user had.
      return false;
    }
    int32_t anTeam[2] = {};
    // Leaves out the member itself, so that it does not count against the limits when it changes
    // seat.
    ForOthers(nMember, [&](int32_t, const SOrv7UserBlock& o) {
      if (o.nTeam == 0 || o.nTeam == 1) ++anTeam[o.nTeam];
    });
    if (r.nTeam == 2) {
      out.nTeam = anTeam[1] < anTeam[0] ? 1 : 0;
    } else if (r.nTeam == 0 || r.nTeam == 1) {
      // Each team holds half the room: with a maximum of 8 a fifth member is refused.
      if (anTeam[r.nTeam] >= pRoom->m_nMaxMembers / 2) return false;
    } else {
      return false;
    }
    int32_t anSquad[2] = {};
    ForOthers(nMember, [&](int32_t, const SOrv7UserBlock& o) {
      if (o.nTeam == out.nTeam && (o.nSquad == 0 || o.nSquad == 1)) ++anSquad[o.nSquad];
    });
    if (r.nSquad == 8) {
      // The same choice as in PlaceInTeam: counts {2,1} give squad 0, {4,1} give squad 1.
      out.nSquad = (anSquad[1] > anSquad[0] && anSquad[1] < 4) || (anSquad[0] >= 4 && anSquad[1] < 4) ? 1 : 0;
    } else if (r.nSquad == 0 || r.nSquad == 1) {
      // A requested squad that already has four others is refused, not replaced by the other one.
      if (anSquad[r.nSquad] > 3) return false;
    } else {
      return false;
    }
    // Staying in the team keeps the number; a change of team takes the lowest number unused there,
    // and fails when all sixteen are taken.
    if (out.nTeam == b->nTeam) {
      out.nNumber = b->nNumber;
    } else {
      out.nNumber = -1;
      for (int32_t n = 0; n < 16 && out.nNumber < 0; ++n) {
        bool bUsed = false;
        ForOthers(nMember, [&](int32_t, const SOrv7UserBlock& o) { bUsed = bUsed || (o.nTeam == out.nTeam && o.nNumber == n); });
        if (!bUsed) out.nNumber = n;
      }
      if (out.nNumber < 0) return false;
    }
    // The position is kept only if both team and squad stay the same, as another squad may already
    // use it.
    if (out.nSquad == b->nSquad && out.nTeam == b->nTeam) {
      out.nPosition = b->nPosition;
    } else {
      out.nPosition = 0;
      for (int32_t n = 0; n < 16; ++n) {
        bool bUsed = false;
        ForOthers(nMember, [&](int32_t, const SOrv7UserBlock& o) {
          bUsed = bUsed || (o.nTeam == out.nTeam && o.nSquad == out.nSquad && o.nPosition == n);
        });
        if (!bUsed) {
          out.nPosition = n;
          break;
        }
      }
    }
  } else if (nRule == 3) {
    out.nSquad = 0;
    // The same gap as in InitJoiningMemberParams, computed from the requested number: 1 becomes
    // position 2.
    out.nPosition = r.nNumber + (PlayType() == 1 && r.nNumber >= 1 ? 1 : 0);
  } else {
    out.nSquad = 0;
    out.nPosition = r.nNumber;
  }
  if (r.nTeam >= 0 && r.nTeam < 4) --s.anTeamCount[r.nTeam];
  if (out.nTeam >= 0 && out.nTeam < 4) ++s.anTeamCount[out.nTeam];
  b->nTeam = out.nTeam, b->nNumber = out.nNumber, b->nPosition = out.nPosition, b->nSquad = out.nSquad;
  return true;
}

// Returns the colour a member should show, and in some cases sets its squad's as well. Rule 3 has
// one fixed colour, rules without teams use the member's own choice, and team rules use the
// squad's.
uint8_t DecideSquadColour(bool bExplicit, int32_t nTeam, int32_t nSquad, int32_t nPosition, uint8_t nColour) {
  const int32_t nRule = Rule();
  if (nRule == 3) {
    const uint8_t c = FixedColour();
    if (nTeam >= 0 && nTeam <= 1 && nSquad >= 0 && nSquad <= 1) COrv7NetGame::SetSquadColour(nTeam, nSquad, c);
    return c;
  }
  // Without a seat there is no squad to take a colour from. This also keeps team 2 and squad 8
  // away from the squad colour calls below.
  if (nTeam == 2 || nSquad == 8) return 0;
  if (!TeamRule(nRule)) return nColour;
  // Only an explicit choice by the member at position 0 changes a squad's colour; anyone else
  // receives the present one.
  if (!bExplicit || nPosition != 0) return COrv7NetGame::GetSquadColour(nTeam, nSquad);
  COrv7NetGame::SetSquadColour(nTeam, nSquad, nColour);
  // Squad mates store the colour in their own blocks, so each of those is updated too, the
  // chooser's included.
  ForOthers(-1, [&](int32_t, SOrv7UserBlock& o) {
    if (o.nTeam == nTeam && o.nSquad == nSquad) o.nColour = nColour;
  });
  return nColour;
}

bool AssignMemberSlot(int32_t nMember) {
  SOrv7UserBlock* b = GetUserBlock(nMember);
  if (b == nullptr) return false;
  const int32_t nRule = Rule();
  // Without teams the seat follows from the member index: team 0, with that index as number.
  SOrv7Slot r{0, nMember, 0, nMember};
  if (TeamRule(nRule)) {
    const SOrv7RoomSettings* p = GetRoomSettings();
    // In such a room no seat is handed out automatically, except to a member waiting for a running
    // battle (2).
    if (p != nullptr && p->nTeamRoom == 1 && COrv7NetGame::GetMemberGameState(nMember) != 2) return false;
    r = SOrv7Slot::FromWord(kAutoSlot);
  }
  // During a running team battle AssignSlot refuses, so a returning member's seat and colour stay
  // untouched.
  if (!AssignSlot(true, nMember, r)) return false;
  if (CKelvRoomMember* m = COrv7NetGame::GetActiveRoom()->GetMember(nMember)) m->m_nTeam = b->nTeam;
  const bool bLobby = COrv7NetGame::GetMemberGameState(COrv7NetGame::GetHostPlayerNo()) == 1;
  if (TeamRule(nRule)) {
    // In the lobby this counts as an explicit choice, so a member seated at position 0 applies the
    // squad's present colour to the whole squad.
    b->nColour = DecideSquadColour(bLobby, b->nTeam, b->nSquad, b->nPosition,
                                   COrv7NetGame::GetSquadColour(b->nTeam, b->nSquad));
  } else if (nRule == 3) {
    b->nColour = FixedColour();
    if (b->nPosition == 0) COrv7NetGame::SetSquadColour(b->nTeam, b->nSquad, b->nColour);
  } else {
    b->nColour = 0;
  }
  return true;
}

// Gives a squad its standard colour back when nobody but this member is in it. Limited to the host
// in state 1 or 7, so colours do not change during a battle.
void RestoreSquadColour(int32_t nMember) {
  if (!IsHost() || !TeamRule(Rule())) return;
  const int32_t nOwn = OwnState();
  if (nOwn != 1 && nOwn != 7) return;
  SOrv7UserBlock* b = GetUserBlock(nMember);
  if (b == nullptr || b->nTeam < 0 || b->nTeam > 1 || b->nSquad < 0 || b->nSquad > 1) return;
  bool bShared = false;
  ForOthers(nMember, [&](int32_t, const SOrv7UserBlock& o) { bShared = bShared || (o.nTeam == b->nTeam && o.nSquad == b->nSquad); });
  // Standard colours are numbered team * 2 + squad: team 1, squad 0 gets 2.
  if (!bShared) COrv7NetGame::SetSquadColour(b->nTeam, b->nSquad, static_cast<uint8_t>(b->nTeam * 2 + b->nSquad));
}

void ResetMemberTeams() {
  const int32_t nRule = Rule();
  ForOthers(-1, [&](int32_t i, SOrv7UserBlock& b) {
    b.nTeam = 2, b.nNumber = 0, b.nSquad = 8, b.nPosition = 0;
    b.nChosenColour = b.nColour = nRule == 3 ? FixedColour() : 0;
    if (CKelvRoomMember* m = COrv7NetGame::GetJoinedMember(i)) m->m_nTeam = 0;
    if (S().bRoomChanged) {
      // A changed room may limit classes differently, so the default is chosen afresh.
      ApplyDefaultAircraft(b);
    } else if (b.nSpecialWeapon == 24 && Calls().pfnAircraftDetails != nullptr) {
      // Receives the tuning and is dropped: only the missing weapon is filled in, and the block
      // keeps its tuning.
      int32_t anTuning[6];
      Calls().pfnAircraftDetails(b.nAircraftBase, &b.nSpecialWeapon, anTuning);
    }
  });
  // The colours are reset before the notification, so the members are told of the finished state.
  COrv7NetGame::ResetSquadColours();
  if (CKelvNetwork2* p = COrv7NetGame::GetNetwork()) p->NotifyMembers();
}

// Advances one step per call. A client moves from 0 to sending (1), waiting (2) and done (3); 4
// means failed. The host has nobody to ask and does everything in one call.
void UpdateMemberParams() {
  State& s = S();
  if (!COrv7NetGame::IsRoomActive()) {
    s.nParamStep = 4;
    return;
  }
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  if (IsHost()) {
    if (s.nParamStep == 3) return;
    if (SOrv7UserBlock* b = GetUserBlock(nOwn)) {
      uint8_t nLevel = 0, nFlags = 0;
      if (Calls().pfnLocalPlayer != nullptr) Calls().pfnLocalPlayer(b->abySkill, &nLevel, &nFlags);
      b->nLevel = nLevel;
      b->nFlags = nFlags;
      // Must come before AssignMemberSlot: with the host's state at 0 the battle would count as
      // running and a team seat would be refused.
      b->nGameState = 1;
    }
    AssignMemberSlot(nOwn);
    for (int32_t i = 0; i < COrv7NetGame::kMembers; ++i)
      if (CKelvRoomMember* m = COrv7NetGame::GetJoinedMember(i)) m->m_nReady = 0;
    COrv7NetGame::GetNetwork()->NotifyMembers();
    s.nParamStep = 3;
    return;
  }
  switch (s.nParamStep) {
    case 0: s.nParamStep = 1; break;
    case 1: {
      uint8_t msg[COrv7NetGame::kMessageSize] = {};
      const int32_t nType = 1;
      std::memcpy(msg, &nType, 4);
      msg[4] = static_cast<uint8_t>(nOwn);
      uint8_t abySkill[6];
      // Sent as no skills when there is no callback to fill them in.
      std::memset(abySkill, 0xFF, 6);
      uint8_t nLevel = 0, nFlags = 0;
      if (Calls().pfnLocalPlayer != nullptr) Calls().pfnLocalPlayer(abySkill, &nLevel, &nFlags);
      msg[5] = nFlags & 1;
      msg[6] = nLevel;
      // Copied bytewise because offsets 7 and 11 are not aligned. OnMemberParams reads the same
      // offsets.
      std::memcpy(msg + 7, &s.anLink[2], 4);
      std::memcpy(msg + 11, &s.anLink[3], 4);
      std::memcpy(msg + 15, abySkill, 6);
      if (COrv7NetGame::SendToHost(msg, COrv7NetGame::MessageLength(1))) {
        s.paramTimer.Start();
        s.bParamsAccepted = 0;
        s.nParamStep = 2;
      } else {
        s.nParamStep = 4;
      }
      break;
    }
    case 2:
      if (s.bParamsAccepted)
        s.nParamStep = 3;
      else if (GetUserBlock(nOwn) == nullptr || s.paramTimer.Elapsed() > 15.0)
        s.nParamStep = 4;
      break;
    default: break;
  }
}

// The record is 28 bytes: base, weapon and variant, 24 bytes of tuning, then the extra byte at 27.
// ApplyAircraftRecord reads the same layout, so the two must change together.
void WriteAircraftRecord(uint8_t* pOut, const SOrv7UserBlock& b) {
  pOut[0] = static_cast<uint8_t>(b.nAircraftBase);
  pOut[1] = static_cast<uint8_t>(b.nSpecialWeapon);
  pOut[2] = b.nVariant;
  std::memcpy(pOut + 3, b.anTuning, 24);
  pOut[27] = b.nExtra;
}

void ApplyAircraftRecord(SOrv7UserBlock& b, const uint8_t* p) {
  b.nAircraftBase = p[0];
  b.nSpecialWeapon = p[1];
  b.nVariant = p[2];
  std::memcpy(b.anTuning, p + 3, 24);
  b.nExtra = p[27];
}


// The host's answer to a client's first step: it stores the details, decides whether the member
// waits for the running battle, seats it and replies with the present values.
void OnMemberParams(int32_t nSender, const uint8_t* m) {
  State& s = S();
  SOrv7UserBlock* b = GetUserBlock(nSender);
  if (b == nullptr) return;
  // Read before the state is overwritten; 0 marks a member whose parameters come for the first
  // time.
  const int32_t nPrevious = b->nGameState;
  b->nFlags = m[5] & 1;
  b->nLevel = m[6];
  std::memcpy(&b->nLink1, m + 7, 4);
  std::memcpy(&b->nLink2, m + 11, 4);
  std::memcpy(b->abySkill, m + 15, 6);
  const bool bLobby = OwnState() == 1;
  // A member that comes (or comes back from a result) while the host plays a battle waits to be
  // taken into it (2); once that battle is decided or ended it is no battle to join, and the
  // member waits in the room (1) for the host's return.
  const bool bJoinable = !bLobby && COrv7NetGame::IsBattleJoinable();
  // Set before the seat is assigned, because AssignMemberSlot treats a waiting member (2)
  // differently.
  b->nGameState = bJoinable ? 2 : 1;
  AssignMemberSlot(nSender);
  // A member coming back keeps the aircraft it had.
  if (nPrevious == 0) ApplyDefaultAircraft(*b);
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  const int32_t nType = 2;
  std::memcpy(msg, &nType, 4);
  msg[4] = bJoinable ? 1 : 0;
  msg[5] = static_cast<uint8_t>(s.nPhase);
  const CKelvRoomMember* pHost = COrv7NetGame::GetJoinedMember(COrv7NetGame::GetHostPlayerNo());
  // Hundredths of a second already run, so 3.25 s is sent as 325; -1 says that no countdown is
  // running.
  const int32_t nCountdown = bLobby && pHost != nullptr && pHost->m_nReady == 1 && s.countdown.bRunning
                                 ? static_cast<int32_t>(s.countdown.Elapsed() * 100.0)
                                 : -1;
  std::memcpy(msg + 6, &nCountdown, 4);
  // Whole seconds, rounded down: 90500 ms is sent as 90.
  const int16_t nSeconds = static_cast<int16_t>(s.nRemainingMs >= 0 ? s.nRemainingMs / 1000 : 0);
  std::memcpy(msg + 10, &nSeconds, 2);
  // The two words at 12 and 16 depend on the rule: whole hundredths of the ratios (0.5 becomes 50)
  // for rule 1, the scores for rule 4, otherwise zero.
  if (s.nRule == 1) {
    const uint32_t a = static_cast<uint32_t>(s.afRatio[0] * 100.0f), c = static_cast<uint32_t>(s.afRatio[1] * 100.0f);
    std::memcpy(msg + 12, &a, 4);
    std::memcpy(msg + 16, &c, 4);
  } else if (s.nRule == 4) {
    std::memcpy(msg + 12, &s.anScore[0], 4);
    std::memcpy(msg + 16, &s.anScore[1], 4);
  }
  // Record i starts at 20 + 28 * i, so member 2 begins at 76. Absent members leave zeros, which
  // keeps the offsets fixed.
  for (int32_t i = 0; i < COrv7NetGame::kMembers; ++i)
    if (COrv7NetGame::GetJoinedMember(i) != nullptr)
      if (const SOrv7UserBlock* o = GetUserBlock(i)) WriteAircraftRecord(msg + 20 + 28 * i, *o);
  COrv7NetGame::GetNetwork()->NotifyMembers();
  COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(2), nSender);
}

// The host applies its own change at once and tells the others (step 2). A client only asks and
// stays at step 1, its block unchanged here.
bool RequestAircraftChange(const uint8_t* pRecord) {
  State& s = S();
  const int32_t nOwn = COrv7NetGame::GetOwnPlayerNo();
  SOrv7UserBlock* b = GetUserBlock(nOwn);
  if (b == nullptr) return false;
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  if (IsHost()) {
    ApplyAircraftRecord(*b, pRecord);
    // Member number above, acceptance in bit 0: member 3 accepted gives 7.
    const int32_t nType = 5, nWord = nOwn << 1 | 1;
    std::memcpy(msg, &nType, 4);
    std::memcpy(msg + 4, &nWord, 4);
    std::memcpy(msg + 8, pRecord, 28);
    ForOthers(nOwn, [&](int32_t i, SOrv7UserBlock&) { COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(5), i); });
    s.nAircraftChangeStep = 2;
    return true;
  }
  const int32_t nType = 4;
  std::memcpy(msg, &nType, 4);
  msg[4] = static_cast<uint8_t>(nOwn);
  std::memcpy(msg + 5, pRecord, 28);
  if (!COrv7NetGame::SendToHost(msg, COrv7NetGame::MessageLength(4))) return false;
  // Uses the same timer as SendReady; UpdateAircraftChangeTimeout measures the wait for the answer
  // by it.
  s.ready.Start();
  s.nAircraftChangeStep = 1;
  return true;
}

void OnAircraftChangeRequest(int32_t nSender, const uint8_t* pRecord) {
  SOrv7UserBlock* b = GetUserBlock(nSender);
  if (b == nullptr) return;
  // While the host is starting a battle (3), only a member waiting to join may still change.
  const bool bAccept = OwnState() != 3 || COrv7NetGame::GetMemberGameState(nSender) == 2;
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  const int32_t nType = 5, nWord = nSender << 1 | (bAccept ? 1 : 0);
  std::memcpy(msg, &nType, 4);
  std::memcpy(msg + 4, &nWord, 4);
  // A refusal carries the requested record back as it came.
  std::memcpy(msg + 8, pRecord, 28);
  if (bAccept) {
    ApplyAircraftRecord(*b, pRecord);
    RateOnHost(*b);
    // Written again after rating, so the members receive the host's tuning in place of the one
    // requested.
    WriteAircraftRecord(msg + 8, *b);
  }
  if (!bAccept) {
    COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(5), nSender);
    return;
  }
  // Leaves out only the host itself, so the member that asked gets its answer through this same
  // message.
  ForOthers(COrv7NetGame::GetOwnPlayerNo(),
            [&](int32_t i, SOrv7UserBlock&) { COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(5), i); });
}

void UpdateAircraftChangeTimeout() {
  State& s = S();
  // Only an unanswered request (1) can time out, after ten seconds; step 4 marks the failure.
  if (s.nAircraftChangeStep == 1 && s.ready.bRunning && s.ready.Elapsed() > 10.0) s.nAircraftChangeStep = 4;
}
