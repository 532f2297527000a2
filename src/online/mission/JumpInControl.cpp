/*
 * Brings a player into a battle that is already running. The host steps one join at a time through
 * stages: it compares aircraft records with the joiner until they match, sends the battle's state,
 * then waits for the joiner's game state to become 6. The joining client sends its records, adopts
 * the host's view and follows the host's numbered events; other clients wait for event 2. Both
 * sides reach the game and the network through a replaceable world object. Packets enter through
 * ApplyJoin, which hands events and aircraft records to the active control and the rest to the
 * world.
 */
#include "online/mission/JumpInControl.h"

#include <chrono>
#include <cstring>
#include <new>

#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"

namespace ORV::OnlineGame {

namespace {

constexpr int32_t kPlayers = 16;
constexpr int32_t kTypeEvent = 22;
constexpr int32_t kTypeBattleRoyalPoints = 32;
constexpr int32_t kTypeJumpInEvent = 42;
constexpr int32_t kTypeJumpInAircraft = 43;
constexpr int32_t kTypeAirframe = 44;
constexpr int32_t kTypeUnitPriority = 45;
constexpr int32_t kTypePlayers = 46;
constexpr int32_t kTypeObjPriority = 47;
constexpr int32_t kTypePosition = 48;
constexpr int32_t kTypeTarget = 49;
constexpr int32_t kTypeCapital = 50;
constexpr int32_t kTypeDomination = 51;
constexpr uint8_t kToJoinerBase = 0x40;

bool IsPlayer(int32_t n) { return n >= 0 && n < kPlayers; }

IOrv7JumpInWorld g_baseWorld;
IOrv7JumpInWorld* g_pWorld = nullptr;

// The world is looked up on each use, so setting a null world falls back to the base one instead
// of leaving callers without any.
IOrv7JumpInWorld& World() { return g_pWorld ? *g_pWorld : g_baseWorld; }

// Packs the base number above bit 16 and the variant into the low byte: base 5 with variant 2
// gives 0x00050002. SetSlot unpacks the same layout.
uint32_t AircraftId(const SOrv7OnlinePlayerRecord& r) {
  return (static_cast<uint32_t>(r.nBaseNumber) << 16) | (static_cast<uint32_t>(r.nVariant) & 0xFFu);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The base world

int32_t IOrv7JumpInWorld::GetOwnPlayerNo() const { return COrv7NetGame::GetOwnPlayerNo(); }
int32_t IOrv7JumpInWorld::GetHostPlayerNo() const { return COrv7NetGame::GetHostPlayerNo(); }
bool IOrv7JumpInWorld::HasAuthority() const { return COrv7PlayMode::HasAuthority(); }
int32_t IOrv7JumpInWorld::GetMemberGameState(int32_t n) const { return COrv7NetGame::GetMemberGameState(n); }

double IOrv7JumpInWorld::GetSeconds() const {
  const auto t = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count()) * 0.001;
}

void IOrv7JumpInWorld::Send(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination) {
  COrv7MissionNetwork::Send(nType, pPayload, uSize, uDestination);
}

SJumpInEntry IOrv7JumpInWorld::GetSlot(int32_t n) const {
  SJumpInEntry e;
  const SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(n);
  if (!r) return e;
  e.nKind = r->nKind;
  e.aircraft.nAircraftId = static_cast<int32_t>(AircraftId(*r));
  e.aircraft.nWeapon = r->nArmsId;
  for (int i = 0; i < 6; ++i) e.aircraft.anRatings[i] = r->anTuning[i];
  e.aircraft.nExtra = r->nExtra;
  return e;
}

void IOrv7JumpInWorld::SetSlot(int32_t n, const SJumpInEntry& e, const char* pszName) {
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  SOrv7OnlinePlayerRecord* r = info.GetRecord(n);
  if (!r) return;
  const uint32_t uId = static_cast<uint32_t>(e.aircraft.nAircraftId);
  info.SetAircraft(n, static_cast<int32_t>((uId >> 16) & 0xFFu), static_cast<int32_t>(uId & 0xFFu), e.aircraft.nWeapon,
                   e.aircraft.anRatings, static_cast<uint8_t>(e.aircraft.nExtra));
  info.SetKind(n, e.nKind);
  if (pszName) {
    // The buffer is cleared first because strncpy adds no terminator when the name fills the space
    // it is given; the last byte stays zero. A null name leaves the stored name alone.
    std::memset(r->acName, 0, sizeof(r->acName));
    std::strncpy(r->acName, pszName, sizeof(r->acName) - 1);
  }
}

void IOrv7JumpInWorld::GetAirframe(int32_t n, uint8_t* p24) const {
  std::memset(p24, 0, kAirframeSize);
  // A slot without a player is reported as zeros after a first 16-bit value of 100; a player's own
  // record replaces all of it.
  const uint16_t uLife = 100;
  std::memcpy(p24, &uLife, sizeof(uLife));
  if (SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetPlayer(n))
    std::memcpy(p24, r->abyAirframe, kAirframeSize);
}

void IOrv7JumpInWorld::ApplyAirframe(int32_t n, const uint8_t* p24) {
  COrv7OnlineGameInfo::GetInstance().SetAirframeRecord(n, p24);
}

void IOrv7JumpInWorld::GetPlayer(int32_t n, SJumpInPlayerEntry* pOut) const {
  *pOut = SJumpInPlayerEntry{};
  if (const SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetPlayer(n)) {
    const size_t k = strnlen(r->acName, sizeof(r->acName) - 1);
    std::memcpy(pOut->acName, r->acName, k);
  }
}

void IOrv7JumpInWorld::ApplyPlayer(int32_t n, const SJumpInPlayerEntry& e) {
  SOrv7OnlinePlayerRecord* r = COrv7OnlineGameInfo::GetInstance().GetRecord(n);
  if (!r) return;
  std::memset(r->acName, 0, sizeof(r->acName));
  std::memcpy(r->acName, e.acName, strnlen(e.acName, sizeof(r->acName) - 1));
}

int32_t IOrv7JumpInWorld::GetBattleResult() const {
  const COrv7OnlineBattleControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetOnlineBattleControl() : nullptr;
  return p ? p->GetBattleResult() : 0;
}

int32_t IOrv7JumpInWorld::GetGameRule() const { return COrv7OnlineGameInfo::GetInstance().m_nRule; }

int32_t IOrv7JumpInWorld::GetCapitalStage() const {
  const COrv7CapitalBattleControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetCapitalBattleControl() : nullptr;
  return p ? p->GetStage() : 0;
}

void IOrv7JumpInWorld::SetCapitalStage(int32_t nStage) {
  if (COrv7CapitalBattleControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetCapitalBattleControl() : nullptr)
    p->SetStage(nStage);
}

void IOrv7JumpInWorld::GetDominationState(int32_t* an, float* af) const {
  an[0] = an[1] = 0;
  for (int i = 0; i < kDominationGauges; ++i) af[i] = 0.0f;
  static_assert(kDominationGauges == COrv7DominationControl::kMaxPoints, "one gauge a point");
  if (const COrv7DominationControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetDominationControl() : nullptr)
    p->WriteJoinInState(an, af);
}

void IOrv7JumpInWorld::ApplyDominationState(const int32_t* an, const float* af) {
  COrv7DominationControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetDominationControl() : nullptr;
  if (!p) return;
  p->ReadJoinInState(an, af);
  p->RefreshPointMarkers();
}

void IOrv7JumpInWorld::GetBattleRoyalPoints(uint8_t* p48) const { std::memset(p48, 0, 48); }
void IOrv7JumpInWorld::SetNetworkPhase(int32_t nPhase) { COrv7NetGame::SetPhase(nPhase); }
void IOrv7JumpInWorld::SendInGame() { COrv7NetGame::SendInGame(); }
void IOrv7JumpInWorld::DropJoiner(int32_t n) {
  // State 7 is neither the 6 that completes a join nor the 5 or 6 that IsComparedPlayer accepts.
  if (IsPlayer(n)) COrv7NetGame::SetMemberGameState(n, 7);
}

void SetJumpInWorld(IOrv7JumpInWorld* pWorld) { g_pWorld = pWorld; }
IOrv7JumpInWorld& GetJumpInWorld() { return World(); }

// ---------------------------------------------------------------------------------------------
// Shared

void COrv7JumpInControl::Reset() {
  for (SJumpInAircraftData& d : m_aReceived) d = SJumpInAircraftData{};
}

// A pair counts as missing while its nFirst is above 15. StoreAircraftData writes only even values
// from 0 to 14, so each stored pair passes.
bool COrv7JumpInControl::AllSlotsReceived() const {
  for (const SJumpInAircraftData& d : m_aReceived)
    if (d.nFirst > 15) return false;
  return true;
}

// Gives the lowest host stage at which a packet type may go to the joining player.
// CanSendToJoining compares the current stage with it: type 22 passes from stage 1, type 24 from
// stage 8, and an unlisted type needs stage 9.
int32_t COrv7JumpInControl::GetMinimumStage(int32_t nType) {
  switch (nType) {
    case 22: return 1;
    case 1: case 2: case 3: case 4: case 5: case 15: case 16: case 17: case 29: case 30: case 35: case 36: return 3;
    case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 14: return 4;
    case 13: case 18: case 19: case 20: case 21: return 5;
    case 23: case 25: case 26: case 27: case 28: case 32: return 6;
    case 24: case 31: case 33: case 34: return 8;
    default: return 9;
  }
}

bool COrv7JumpInControl::MatchesAircraftData(const SJumpInEntry& a, const SJumpInEntry& b) {
  // Two slots that are both of kind 0, or both of kind 3, match whatever aircraft data is left in
  // them.
  if ((a.nKind == 0 && b.nKind == 0) || (a.nKind == 3 && b.nKind == 3)) return true;
  if (a.nKind != b.nKind) return false;
  const uint32_t uA = static_cast<uint32_t>(a.aircraft.nAircraftId), uB = static_cast<uint32_t>(b.aircraft.nAircraftId);
  // Only bits 16 to 23 and 0 to 7 are compared, the same bits SetSlot applies. A difference
  // elsewhere could not be settled by exchanging records and would keep the join looping.
  if ((uA >> 16 & 0xFFu) != (uB >> 16 & 0xFFu) || (uA & 0xFFu) != (uB & 0xFFu)) return false;
  for (int i = 0; i < 6; ++i)
    if (a.aircraft.anRatings[i] != b.aircraft.anRatings[i]) return false;
  return a.aircraft.nWeapon == b.aircraft.nWeapon && (a.aircraft.nExtra & 0xFF) == (b.aircraft.nExtra & 0xFF);
}

void COrv7JumpInControl::StoreAircraftData(const uint8_t* p) {
  const SJumpInAircraftData d = ReadJumpInAircraft(p);
  // Pairs start at an even member; anything else is no slot of the exchange.
  if (d.nFirst < 0 || d.nFirst > 15 || (d.nFirst & 1)) return;
  // The pair starting at member 6 goes to index 3. A pair that arrives again overwrites the
  // earlier copy, so resends do no harm.
  m_aReceived[d.nFirst / 2] = d;
}

// Sends all 16 slots as eight packets of two. SendData decides the direction: the host's goes to
// the joiner, the client's to the host.
void COrv7JumpInControl::SendAircraftData() {
  IOrv7JumpInWorld& w = World();
  for (int32_t n = 0; n < kPlayers; n += 2) {
    SJumpInAircraftData d;
    d.nFirst = n;
    d.aEntry[0] = w.GetSlot(n);
    d.aEntry[1] = w.GetSlot(n + 1);
    uint8_t ab[kJumpInAircraftSize];
    WriteJumpInAircraft(d, ab);
    SendData(ab, sizeof(ab), kTypeJumpInAircraft);
  }
}

// Keeps the host from comparing a member of kind 1 who is in neither state 5 nor 6, so such a
// member's record can't hold up the join. Without authority every slot is compared.
bool COrv7JumpInControl::IsComparedPlayer(int32_t n) const {
  IOrv7JumpInWorld& w = World();
  if (!w.HasAuthority()) return true;
  if (w.GetSlot(n).nKind != 1) return true;
  const int32_t s = w.GetMemberGameState(n);
  return s == 5 || s == 6;
}

// ---------------------------------------------------------------------------------------------
// Host

COrv7JumpInControl_Host::~COrv7JumpInControl_Host() { ReleaseSnapshot(); }

void COrv7JumpInControl_Host::ReleaseSnapshot() {
  delete[] m_pSnapshot;
  // The null pointer makes repeated calls harmless; StepTargets, Reset and the destructor all
  // release through here.
  m_pSnapshot = nullptr;
}

// The queue is deliberately not touched: Update calls this at the end of each join, and the
// players still waiting must get their turn afterwards.
void COrv7JumpInControl_Host::Reset() {
  COrv7JumpInControl::Reset();
  m_nTarget = 0;
  m_nState = kIdle;
  m_nInfoStep = 0;
  m_nTargetStep = 0;
  m_nCursor = kRestCursor;
  ReleaseSnapshot();
}

bool COrv7JumpInControl_Host::CanSendToJoining(int32_t nType) const {
  // With no join running nothing is held back; during one, a packet waits until the joiner has the
  // state it builds on.
  return m_nState == kIdle || m_nState >= GetMinimumStage(nType);
}

void COrv7JumpInControl_Host::Start(int32_t nPlayer) {
  if (!IsPlayer(nPlayer)) return;
  // This runs before the queue test, so a queued player is taken in once on the request and again
  // when Update starts the join. TakeInMember must therefore cope with repeats.
  World().TakeInMember(nPlayer);
  if (m_nState != kIdle) {
    // A player who is already joining or already queued is not added a second time.
    if (nPlayer == m_nTarget) return;
    for (int32_t i = 0; i < m_nQueued; ++i)
      if (m_anQueue[i] == nPlayer) return;
    if (m_nQueued < kQueueSize) m_anQueue[m_nQueued++] = nPlayer;
    return;
  }
  m_nTarget = nPlayer;
  m_nState = kInit;
  // The time limit counts from the start of the join, so time spent in the queue doesn't use it
  // up.
  m_dStarted = World().GetSeconds();
}

void COrv7JumpInControl_Host::Abort() {
  // Only the stage changes here; the next Update finds kEnd and does the cleanup through Reset.
  if (m_nState != kIdle) m_nState = kEnd;
  // The battle is decided: the waiting joiners learn it as their joins start.
}

void COrv7JumpInControl_Host::SendData(const void* pPayload, size_t uSize, int32_t nType) {
  // The destination byte is 0x40 plus the slot, so player 5 is addressed as 0x45.
  World().Send(nType, pPayload, uSize, static_cast<uint8_t>(kToJoinerBase + m_nTarget));
}

void COrv7JumpInControl_Host::SendEvent(int32_t nCode, uint8_t uDestination) {
  uint8_t ab[kJumpInEventSize];
  PutLE32(ab, nCode);
  World().Send(kTypeJumpInEvent, ab, sizeof(ab), uDestination);
}

void COrv7JumpInControl_Host::OnAircraftData(const uint8_t* p) {
  // Records that arrive before the join starts, or outside the gathering step, are dropped. The
  // client's timed resend makes up for that.
  if (m_nState == kGameInfo && m_nInfoStep == 1) StoreAircraftData(p);
}

void COrv7JumpInControl_Host::Update() {
  IOrv7JumpInWorld& w = World();
  // A join that does not reach the end in time drops the joiner.
  if (m_nState >= kInit && m_nState < kEnd && w.GetSeconds() - m_dStarted > kJoinTimeLimit) {
    w.DropJoiner(m_nTarget);
    m_nState = kEnd;
  }
  switch (m_nState) {
    case kIdle:
      if (m_nQueued > 0) {
        const int32_t n = m_anQueue[0];
        for (int32_t i = 1; i < m_nQueued; ++i) m_anQueue[i - 1] = m_anQueue[i];
        --m_nQueued;
        // The stage is still kIdle, so Start begins this join at once instead of putting the
        // player back in the queue.
        Start(n);
      }
      break;
    case kInit:
      // When the battle already has a result, the joiner gets just that result as an event and the
      // join ends without any state transfer.
      if (const int32_t nResult = w.GetBattleResult()) {
        uint8_t ab[kEventDataSize];
        SEventData e;
        e.nKind = 0;
        e.anParam[0] = nResult;
        e.anParam[1] = 0;
        WriteEventData(e, ab);
        SendData(ab, sizeof(ab), kTypeEvent);
        m_nState = kEnd;
        break;
      }
      m_nState = kGameInfo;
      m_nInfoStep = 1;
      StepGameInfo();
      break;
    case kGameInfo: StepGameInfo(); break;
    case kPositions: StepPositions(); break;
    case kTargets: StepTargets(); break;
    // Only rules 1, 2 and 4 have extra state to send; under any other rule this stage passes
    // straight on to the end of the data.
    case kGameRule: {
      const int32_t nRule = w.GetGameRule();
      if (nRule == 1) {
        uint8_t ab[kJumpInCapitalSize];
        PutLE32(ab, w.GetCapitalStage());
        SendData(ab, sizeof(ab), kTypeCapital);
      } else if (nRule == 2) {
        uint8_t ab[48];
        w.GetBattleRoyalPoints(ab);
        SendData(ab, sizeof(ab), kTypeBattleRoyalPoints);
      } else if (nRule == 4) {
        int32_t an[2];
        float af[kDominationGauges];
        w.GetDominationState(an, af);
        uint8_t ab[kJumpInDominationSize];
        PutLE32(ab, an[0]);
        PutLE32(ab + 4, an[1]);
        // The two integers take bytes 0 to 7 and gauge i starts at 8 + 4 * i, so gauge 3 is at
        // byte 20. ApplyJoin reads the same layout.
        for (int i = 0; i < kDominationGauges; ++i) PutLEFloat(ab + 8 + 4 * i, af[i]);
        SendData(ab, sizeof(ab), kTypeDomination);
      }
      m_nState = kDataEnd;
      break;
    }
    case kDataEnd:
      // Event 4 makes the joiner report itself in the game; the next stage waits for the state 6
      // that follows from it.
      SendEvent(4, static_cast<uint8_t>(kToJoinerBase + m_nTarget));
      m_nState = kWaitPlaying;
      break;
    case kWaitPlaying:
      if (w.GetMemberGameState(m_nTarget) == 6) m_nState = kEnd;
      break;
    case kEnd: Reset(); break;
    default: Reset(); break;
  }
}

// Step 1 gathers the client's eight pairs, step 2 compares them, step 3 answers with the host's
// records and returns to step 1, and step 4 leaves the stage. The tests run in order without else,
// so one call can pass through several steps.
void COrv7JumpInControl_Host::StepGameInfo() {
  IOrv7JumpInWorld& w = World();
  if (m_nInfoStep == 1) {
    if (!AllSlotsReceived()) return;
    m_nInfoStep = 2;
  }
  if (m_nInfoStep == 2) {
    // The step is already 2, so the comparison is tried again on each update until loading has
    // finished, without gathering the pairs anew.
    if (!w.IsLoadingFinished()) return;
    bool bMatch = true;
    // Slot 7 is looked up as the second entry of pair 3. The loop stops at the first mismatch.
    for (int32_t n = 0; n < kPlayers && bMatch; ++n)
      if (IsComparedPlayer(n)) bMatch = MatchesAircraftData(w.GetSlot(n), m_aReceived[n / 2].aEntry[n & 1]);
    if (!bMatch) {
      // The qualified call clears only the received pairs. The virtual-looking plain Reset would
      // also end the join and forget its target.
      COrv7JumpInControl::Reset();
      m_nInfoStep = 3;
    } else {
      SendGameInformation();
      // Event 1 moves the client from synchronizing to receiving; until then it ignores events 3
      // and 4, so this must come before them.
      SendEvent(1, static_cast<uint8_t>(kToJoinerBase + m_nTarget));
      m_nInfoStep = 4;
    }
  }
  if (m_nInfoStep == 3) {
    SendAircraftData();
    m_nInfoStep = 1;
    return;
  }
  if (m_nInfoStep == 4) {
    m_nState = kPositions;
    m_nCursor = kRestCursor;
  }
}

// Sends airframes, units, players and object priorities in one go. Each packet names the index of
// its first entry, so the receiver can place it without relying on the packets before it.
void COrv7JumpInControl_Host::SendGameInformation() {
  IOrv7JumpInWorld& w = World();
  for (int32_t n = 0; n < kPlayers; n += kAirframesPerPacket) {
    uint8_t ab[kJumpInAirframeSize];
    PutLE32(ab, n);
    for (int32_t k = 0; k < kAirframesPerPacket; ++k) w.GetAirframe(n + k, ab + 4 + kAirframeSize * k);
    SendData(ab, sizeof(ab), kTypeAirframe);
  }
  const int32_t nUnits = w.GetUnitCount();
  for (int32_t u = 0; u < nUnits; u += kUnitsPerPacket) {
    SJumpInUnitPriorityData d;
    d.nFirst = u;
    // The last packet carries just the remaining units, and its count tells the receiver how many
    // entries are filled.
    d.nCount = nUnits - u < kUnitsPerPacket ? nUnits - u : kUnitsPerPacket;
    for (int32_t k = 0; k < d.nCount; ++k) d.aEntry[k] = w.GetUnitEntry(u + k);
    uint8_t ab[kJumpInUnitPrioritySize];
    WriteJumpInUnitPriority(d, ab);
    SendData(ab, sizeof(ab), kTypeUnitPriority);
  }
  for (int32_t n = 0; n < kPlayers; n += kPlayersPerPacket) {
    SJumpInOnlinePlayerData d;
    d.nFirst = n;
    for (int32_t k = 0; k < kPlayersPerPacket && n + k < kPlayers; ++k) w.GetPlayer(n + k, &d.aEntry[k]);
    uint8_t ab[kJumpInPlayerSize];
    WriteJumpInPlayers(d, ab);
    SendData(ab, sizeof(ab), kTypePlayers);
  }
  const int32_t nObjects = w.GetObjectCount();
  for (int32_t o = 0; o < nObjects; o += kObjPrioritiesPerPacket) {
    SJumpInObjPriorityData d;
    d.nFirst = o;
    d.nCount = nObjects - o < kObjPrioritiesPerPacket ? nObjects - o : kObjPrioritiesPerPacket;
    for (int32_t k = 0; k < d.nCount; ++k) {
      // Priorities travel in quarter steps, cut off below: 2.6 becomes 10.4, is sent as 10 and
      // arrives as 2.5. Negative values become 0 and large ones stop at 65535.
      const float f = w.GetObjPriority(o + k) * 4.0f;
      d.auQuarter[k] = f <= 0.0f ? 0 : f >= 65535.0f ? 65535 : static_cast<uint16_t>(f);
    }
    uint8_t ab[kJumpInObjPrioritySize];
    WriteJumpInObjPriority(d, ab);
    SendData(ab, sizeof(ab), kTypeObjPriority);
  }
}

void COrv7JumpInControl_Host::StepPositions() {
  IOrv7JumpInWorld& w = World();
  uint8_t ab[kJumpInObjPositionSize] = {};
  int32_t nEntries = 0, nPackets = 0;
  // The cursor walks down to 0 and is a member, so a walk broken off by the packet limit resumes
  // at the next object on the next update.
  while (m_nCursor >= 0) {
    // The write position advances only when an entry was produced, so an object without one leaves
    // no gap in the packet.
    if (w.GetPositionEntry(m_nCursor, ab + kPositionEntrySize * nEntries)) ++nEntries;
    --m_nCursor;
    if (nEntries == kPositionsPerPacket) {
      SendData(ab, sizeof(ab), kTypePosition);
      std::memset(ab, 0, sizeof(ab));
      nEntries = 0;
      // Limits the packets sent per update. The buffer has just been sent, so returning here loses
      // no entry; if the cursor is already below 0, the next call sends only the event.
      if (++nPackets == kPositionPacketsPerFrame) return;
    }
  }
  if (nEntries > 0) SendData(ab, sizeof(ab), kTypePosition);
  // Unlike the other events this one goes to everyone, because the clients that are not joining
  // wait for it to finish their part.
  SendEvent(2, COrv7MissionNetwork::kToAll);
  m_nState = kTargets;
  m_nTargetStep = 1;
  m_nCursor = kRestCursor;
}

void COrv7JumpInControl_Host::StepTargets() {
  IOrv7JumpInWorld& w = World();
  if (m_nTargetStep == 1) {
    m_pSnapshot = new (std::nothrow) SSnapshot[kPlayers];
    if (m_pSnapshot) {
      // Mode 3 serves as the baseline, so a player in mode 0, 1 or 2 differs from it and gets
      // sent, while one in mode 3 is left out.
      for (int32_t n = 0; n < kPlayers; ++n) m_pSnapshot[n] = {3, 5, 0, 0, 0};
      m_nTargetStep = 2;
    } else {
      // If the allocation fails, the target data is skipped but event 3 still goes out, so the
      // join carries on.
      m_nTargetStep = 3;
    }
  }
  if (m_nTargetStep == 2) {
    uint8_t ab[kJumpInObjTargetSize];
    // The receiver stops at the first entry with a mode above 2, so the packet is blanked before
    // filling to mark where a partly filled one ends.
    WriteJumpInTargetsEmpty(ab);
    int32_t nEntries = 0;
    for (int32_t n = 0; n < kPlayers; ++n) {
      SJumpInTargetState s;
      if (!w.GetTargetState(n, &s)) continue;
      SSnapshot& snap = m_pSnapshot[n];
      bool bChanged = s.nMode != snap.nMode;
      if (!bChanged) {
        if (s.nMode == 0) bChanged = s.bHasDfm && snap.uTarget != s.uTarget;
        else if (s.nMode == 1) bChanged = s.nSubMode != snap.nSubMode;
        else if (s.nMode == 2) bChanged = s.nSubMode != snap.nSubMode || s.nValueA != snap.nValueA || s.nValueB != snap.nValueB;
      }
      if (!bChanged) continue;
      snap = {s.nMode, s.nSubMode, s.uTarget, s.nValueA, s.nValueB};
      STargetEntry e;
      e.uMode = static_cast<uint8_t>(s.nMode);
      e.uSubMode = static_cast<uint8_t>(s.nSubMode);
      e.uPlayer = static_cast<uint8_t>(n);
      e.uTarget = s.uTarget;
      e.nValueA = s.nValueA;
      e.nValueB = s.nValueB;
      WriteTargetEntry(e, ab + kTargetEntrySize * nEntries);
      if (++nEntries == kTargetsPerPacket) {
        SendData(ab, sizeof(ab), kTypeTarget);
        WriteJumpInTargetsEmpty(ab);
        nEntries = 0;
      }
    }
    if (nEntries > 0) SendData(ab, sizeof(ab), kTypeTarget);
    ReleaseSnapshot();
    m_nTargetStep = 3;
  }
  if (m_nTargetStep == 3) {
    // The client holds target entries as pending until event 3 arrives, so the event has to follow
    // the last target packet.
    SendEvent(3, static_cast<uint8_t>(kToJoinerBase + m_nTarget));
    m_nState = kGameRule;
  }
}

// ---------------------------------------------------------------------------------------------
// Client

void COrv7JumpInControl_Client::Reset() {
  COrv7JumpInControl::Reset();
  m_nState = kIdle;
  m_nSyncStep = 0;
}

bool COrv7JumpInControl_Client::CanSendToJoining(int32_t nType) const {
  // kEnd lasts only until the next Update resets the control, so types 6 to 12 pass just in that
  // interval.
  return nType >= 6 && nType <= 12 && m_nState == kEnd;
}

void COrv7JumpInControl_Client::Start(int32_t nPlayer) {
  IOrv7JumpInWorld& w = World();
  if (!IsPlayer(nPlayer)) return;
  // The joining player starts the record exchange and its time limit; every other client merely
  // takes the member in and waits for the host's event 2.
  if (nPlayer == w.GetOwnPlayerNo()) {
    m_nState = kAircraftSync;
    m_nSyncStep = 1;
    m_dStarted = w.GetSeconds();
    w.ShowJoinNotice(true);
  } else {
    w.TakeInMember(nPlayer);
    m_nState = kWaitForecast;
  }
}

void COrv7JumpInControl_Client::SendData(const void* pPayload, size_t uSize, int32_t nType) {
  World().Send(nType, pPayload, uSize, COrv7MissionNetwork::kToHost);
}

void COrv7JumpInControl_Client::Abort() {
  // A client waiting for someone else's join simply stops waiting. One that is joining itself also
  // switches the network phase, since its own entry has failed.
  switch (m_nState) {
    case kWaitForecast: m_nState = kEnd; break;
    case kAircraftSync:
    case kReceiving:
    case kDataEnd:
      World().SetNetworkPhase(8);
      m_nState = kEnd;
      break;
    default: break;
  }
}

void COrv7JumpInControl_Client::Update() {
  IOrv7JumpInWorld& w = World();
  if (m_nState >= kAircraftSync && m_nState <= kDataEnd && w.GetSeconds() - m_dStarted > kJoinTimeLimit) {
    // The host never finished this join: leave the battle as an abort would.
    w.ShowJoinNotice(false);
    // Abort sets kEnd, so the switch below resets the control within this same call.
    Abort();
  }
  switch (m_nState) {
    case kAircraftSync:
      // Step 1 sends the records, step 2 waits for the host's and falls back to 1 on a timeout,
      // and step 3 waits for the aircraft adopted from the host to load before sending again.
      // Event 1 ends the cycle with step 4.
      if (m_nSyncStep == 1) {
        SendAircraftData();
        m_dSent = w.GetSeconds();
        m_nSyncStep = 2;
      } else if (m_nSyncStep == 2 && w.GetSeconds() - m_dSent > kResendSeconds) {
        // No answer yet: the host may have taken records that came before it started this join.
        m_nSyncStep = 1;
      } else if (m_nSyncStep == 3 && w.IsLoadingFinished()) {
        m_nSyncStep = 1;
      }
      break;
    case kDataEnd:
      if (w.GetMemberGameState(w.GetOwnPlayerNo()) == 6) {
        w.ShowJoinNotice(false);
        m_nState = kEnd;
      }
      break;
    case kEnd: Reset(); break;
    default: break;
  }
}

void COrv7JumpInControl_Client::OnAircraftData(const uint8_t* p) {
  // While the client is still loading after an answer, further host records are ignored, so its
  // view doesn't change under the load.
  if (m_nState != kAircraftSync || m_nSyncStep != 2) return;
  StoreAircraftData(p);
  if (!AllSlotsReceived()) return;
  // This has to run before the reset below, because it reads the received pairs that the reset
  // clears.
  ApplyHostView();
  COrv7JumpInControl::Reset();
  m_nSyncStep = 3;
}

// Brings each local slot that differs into line with the host's record, so that the next exchange
// can match and the host can go on.
void COrv7JumpInControl_Client::ApplyHostView() {
  IOrv7JumpInWorld& w = World();
  const int32_t nOwn = w.GetOwnPlayerNo();
  for (int32_t i = 0; i < kPlayers; ++i) {
    const SJumpInEntry local = w.GetSlot(i);
    const SJumpInEntry& host = m_aReceived[i / 2].aEntry[i & 1];
    if (MatchesAircraftData(local, host)) continue;
    const int32_t k = host.nKind;
    // Kind 0 from the host falls to the last branch, where an occupied local slot is reported as a
    // member who left.
    if (k == local.nKind || k != 0) {
      int32_t nKind = 0;
      if (k == 3) {
        w.RemovePlayer(i);
        continue;
      }
      if (k == local.nKind) {
        SJumpInEntry e = local;
        // With the same kind on both sides only the aircraft is taken over; the null name below
        // keeps the player's name.
        e.aircraft = host.aircraft;
        w.SetSlot(i, e, nullptr);
      } else if (k == 1 || k == 2) {
        SJumpInEntry e = host;
        // Aircraft records carry no name, so a newly filled slot gets a placeholder. For a player,
        // ApplyPlayer replaces it when the player packets arrive.
        w.SetSlot(i, e, k == 1 ? "???" : "BOT");
        nKind = k;
      } else {
        continue;  // no kind a peer may name
      }
      // The local player's own slot is updated but not announced as a change. nKind is 0 when just
      // the aircraft differed, and 1 or 2 when the slot was newly filled.
      if (i != nOwn) w.OnAircraftChange(host.aircraft, i, nKind);
    } else if (local.nKind != 0) {
      w.NotifyMemberLeft(i);
    }
  }
}

void COrv7JumpInControl_Client::OnEvent(const uint8_t* p) {
  IOrv7JumpInWorld& w = World();
  // Each event acts only in the state that expects it, so one that is repeated, late or meant for
  // another client's situation has no effect.
  switch (GetLE32(p)) {
    case 1:
      if (m_nState == kAircraftSync) {
        m_nState = kReceiving;
        m_nSyncStep = 4;
      }
      break;
    case 2:
      if (m_nState == kWaitForecast) m_nState = kEnd;
      break;
    case 3:
      if (m_nState == kReceiving) w.ApplyPendingRemotePackets();
      break;
    case 4:
      if (m_nState == kReceiving) {
        // Only a member in state 5 reports itself in the game; in either case kDataEnd then waits
        // for state 6.
        if (w.GetMemberGameState(w.GetOwnPlayerNo()) == 5) w.SendInGame();
        m_nState = kDataEnd;
      }
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Received join packets

namespace {

SFlowSenderView SenderView(int32_t nSender) {
  IOrv7JumpInWorld& w = World();
  SFlowSenderView v;
  v.nSender = nSender;
  v.nHost = w.GetHostPlayerNo();
  v.nOwn = w.GetOwnPlayerNo();
  v.bHere = w.HasAuthority();
  if (v.bHere) {
    const COrv7JumpInControl* c = COrv7JumpInControl::GetActive();
    const auto* h = dynamic_cast<const COrv7JumpInControl_Host*>(c);
    // The cast gives null for a client control or none at all. The joiner is then -1, as it is
    // when the host has no join running.
    v.nJoiner = h && h->GetState() != 0 ? h->GetTarget() : -1;
  }
  return v;
}

// The type is a template parameter because a receiver's signature carries no packet type; each
// type thus gets a function of its own.
template <int32_t kType>
bool ApplyJoin(const uint8_t* p, uint32_t n, float /*fSentTime*/, int32_t nSender) {
  // Acceptance is checked before anything is read from the payload, since the cases below don't
  // look at the length n again.
  if (!IsFlowPacketAccepted(kType, p, n, SenderView(nSender))) return false;
  IOrv7JumpInWorld& w = World();
  const int32_t nOwn = w.GetOwnPlayerNo();
  COrv7JumpInControl* c = COrv7JumpInControl::GetActive();
  switch (kType) {
    case kTypeJumpInEvent:
      if (!c) return false;
      c->OnEvent(p);
      return true;
    case kTypeJumpInAircraft:
      if (!c) return false;
      c->OnAircraftData(p);
      return true;
    case kTypeAirframe: {
      const int32_t nFirst = GetLE32(p);
      if (nFirst < 0 || nFirst >= kPlayers) return false;
      // The upper bound cuts off entries past slot 15, and the local player's airframe is skipped
      // so the host's copy can't overwrite it.
      for (int32_t k = 0; k < kAirframesPerPacket && nFirst + k < kPlayers; ++k)
        if (nFirst + k != nOwn) w.ApplyAirframe(nFirst + k, p + 4 + kAirframeSize * k);
      return true;
    }
    case kTypeUnitPriority: {
      const SJumpInUnitPriorityData d = ReadJumpInUnitPriority(p);
      const int32_t nUnits = w.GetUnitCount();
      // The indexes come from the packet, so they are checked against this machine's own unit
      // count; entries beyond it are ignored.
      if (d.nFirst < 0 || d.nFirst >= nUnits) return false;
      for (int32_t k = 0; k < d.nCount && d.nFirst + k < nUnits; ++k) w.ApplyUnitEntry(d.nFirst + k, d.aEntry[k]);
      return true;
    }
    case kTypePlayers: {
      const SJumpInOnlinePlayerData d = ReadJumpInPlayers(p);
      if (d.nFirst < 0 || d.nFirst >= kPlayers) return false;
      for (int32_t k = 0; k < kPlayersPerPacket && d.nFirst + k < kPlayers; ++k) w.ApplyPlayer(d.nFirst + k, d.aEntry[k]);
      return true;
    }
    case kTypeObjPriority: {
      const SJumpInObjPriorityData d = ReadJumpInObjPriority(p);
      const int32_t nObjects = w.GetObjectCount();
      if (d.nFirst < 0 || d.nFirst >= nObjects) return false;
      for (int32_t k = 0; k < d.nCount && d.nFirst + k < nObjects; ++k)
        w.ApplyObjPriority(d.nFirst + k, static_cast<float>(d.auQuarter[k]) * 0.25f);
      return true;
    }
    case kTypePosition:
      for (int32_t k = 0; k < kPositionsPerPacket; ++k) w.ApplyPositionEntry(p + kPositionEntrySize * k);
      return true;
    case kTypeTarget:
      for (int32_t k = 0; k < kTargetsPerPacket; ++k) {
        const STargetEntry e = ReadTargetEntry(p + kTargetEntrySize * k);
        // A mode above 2 marks the first unused entry, and nothing after it is read.
        if (e.uMode > 2) break;
        // The entry is only stored here; event 3 has the pending ones applied after the last
        // target packet.
        if (IsPlayer(e.uPlayer)) w.SetPendingRemotePacket(e.uPlayer, e);
      }
      return true;
    case kTypeCapital: {
      const int32_t nStage = GetLE32(p);
      if (nStage != 0 && nStage != 1) return false;
      w.SetCapitalStage(nStage);
      return true;
    }
    case kTypeDomination: {
      int32_t an[2] = {GetLE32(p), GetLE32(p + 4)};
      float af[kDominationGauges];
      for (int i = 0; i < kDominationGauges; ++i) {
        af[i] = GetLEFloat(p + 8 + 4 * i);
        // NaN is the one value unequal to itself, so the first test catches it. Infinities and
        // values beyond a million either way also become 0.
        if (!(af[i] == af[i]) || af[i] > 1.0e6f || af[i] < -1.0e6f) af[i] = 0.0f;
      }
      w.ApplyDominationState(an, af);
      return true;
    }
    default: return false;
  }
}

struct SJoinReceiver {
  int32_t nType;
  COrv7MissionOnline::PacketApply pApply;
};

constexpr SJoinReceiver kJoinReceivers[] = {
    {42, ApplyJoin<42>}, {43, ApplyJoin<43>}, {44, ApplyJoin<44>}, {45, ApplyJoin<45>}, {46, ApplyJoin<46>},
    {47, ApplyJoin<47>}, {48, ApplyJoin<48>}, {49, ApplyJoin<49>}, {50, ApplyJoin<50>}, {51, ApplyJoin<51>},
};

}  // namespace

// Switching off removes a receiver only if it is still the one installed here, so a function that
// someone else has since set for the type stays in place.
void COrv7JumpInControl::InstallReceivers(bool bOn) {
  for (const SJoinReceiver& r : kJoinReceivers) {
    if (bOn) COrv7MissionOnline::SetPacketApply(r.nType, r.pApply);
    else if (COrv7MissionOnline::GetPacketApply(r.nType) == r.pApply) COrv7MissionOnline::SetPacketApply(r.nType, nullptr);
  }
}

COrv7JumpInControl* COrv7JumpInControl::GetActive() {
  COrv7MissionNetwork* p = COrv7MissionNetwork::GetActive();
  return p ? p->GetJumpInControl() : nullptr;
}

}  // namespace ORV::OnlineGame
