/*
 * Decides which radio lines are played and when. Update scans the loaded script sets; a line that
 * passes its timing gate, conditions and commit enters a queue sorted by priority, from which
 * ProcessQueue hands it to one of four players. Requests, replays and online messages join the
 * same queue past fewer checks, told apart by requestMode: 0 scanned or started by name, 1
 * requested, 2 forced. Game events leave marks in m_situation, stamped with the frame slot and
 * wiped one ten-frame cycle later. Queue nodes and players point into the sets, so both must be
 * emptied before a set is reloaded or released.
 */
#include "game/mission/RadioManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionWorld.h"
#include "game/mission/radio/RadioWorld.h"

#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/ReplayManager.h"
#include "game/mission/radio/RadioLineGates.h"

namespace {
// How long a started voice cue stays in the recent list, where IsVoiceFresh finds it and turns
// down kind 2 lines with the same cue.
constexpr float kVoiceGuardSeconds = 10.0f;
// Age at which Update forgets m_nLastTagCode.
constexpr float kTagSeconds = 2.0f;

// This machine's member is in the game (member game state 6).
bool IsMemberInGame() { return COrv7MissionServices::Get().GetLocalMemberGameState() == 6; }

// Without a mission manager this gives 0, a number that none of the phase tests below match, so a
// missing manager counts as neither suspended, muted nor in replay.
int32_t MissionStateNumber() { return g_pMissionManager != nullptr ? g_pMissionManager->m_state.m_nPhase : 0; }
}  // namespace

// The table points at this object's own members. Loops over it run in the order main, sub,
// machine, control.
COrv7RadioManager::COrv7RadioManager()
    : m_main(*this), m_sub(*this), m_machine(*this), m_control(*this),
      m_apPlayers{&m_main, &m_sub, &m_machine, &m_control} {}

COrv7RadioManager& COrv7RadioManager::GetInstance() {
  static COrv7RadioManager s_manager;
  return s_manager;
}

// Stops the players and empties the whole queue, not just the entries of nSet, and does so even if
// Load then fails. A bad set number returns before anything is touched.
bool COrv7RadioManager::LoadScriptSet(const uint8_t* pData, size_t nSize, int32_t nSet) {
  if (nSet < 0 || nSet >= kSets) return false;
  StopAll();  // queued nodes and players point into the sets' lines
  return m_sets[nSet].Load(pData, nSize);
}

bool COrv7RadioManager::LoadTalkerTable(const uint8_t* pData, size_t nSize) { return m_talkers.Bind(pData, nSize); }

void COrv7RadioManager::ReleaseSets() {
  for (COrv7RadioPlayBase* p : m_apPlayers)  // the mission ends: no line effects
    if (p->IsBusy()) p->Abandon();
  // ClearQueue writes into the line states that the queued nodes point at, so it has to run before
  // the sets are released.
  ClearQueue();
  for (COrv7RadioScriptSet& s : m_sets) s.Release();
  m_talkers.Release();
  for (COrv7RadioObjContainer& c : m_containers) c.Release();
  m_bOnlineContainer = false;
}

// Mission time in seconds, the one clock behind the time stamps in this class; 0 while there is no
// mission manager.
float COrv7RadioManager::GetClock() const {
  return g_pMissionManager != nullptr ? g_pMissionManager->GetMissionTime() : 0.0f;
}

// Gives a number in 0..n-1, and 0 for n = 0 so that nothing is divided by zero. An installed
// generator goes first, and its result is reduced too. Otherwise the built-in one steps: from
// state 1, which Reset sets, the new state is 2745024, its upper bits give 41, and RandomBelow(10)
// returns 1. The same calls after a Reset thus give the same numbers.
uint32_t COrv7RadioManager::RandomBelow(uint32_t n) {
  if (n == 0) return 0;
  if (m_pfnRandom != nullptr) return m_pfnRandom(n) % n;
  m_uRandomState = m_uRandomState * 214013u + 2531011u;
  return ((m_uRandomState >> 16) & 0x7FFFu) % n;
}

// While this holds, Update neither scans for new lines nor advances the frame slot, so marks keep
// their age. The queue and the players are not tied to it.
bool COrv7RadioManager::IsSuspended() const {
  if (COrv7PlayMode::IsOnlineCoop() && !IsMemberInGame()) return true;
  const int32_t n = MissionStateNumber();
  return n == 1 || (n >= 4 && n <= 8);
}

// Narrower than IsSuspended: phases 1 and 7 suspend without muting, and phase 5 stays audible
// during a game over or a tutorial pause.
bool COrv7RadioManager::IsMuted() const {
  if (COrv7PlayMode::IsOnlineCoop() && !IsMemberInGame()) return true;
  const int32_t n = MissionStateNumber();
  if (n == 4 || n == 6 || n == 8) return true;
  if (n == 5)
    return !(g_pMissionManager != nullptr &&
             (g_pMissionManager->m_state.IsGameOver() || g_pMissionManager->m_state.IsTutorialPause()));
  return false;
}

// True in phase 3 when either the replay manager's scale or the radio world reports another speed.
// Update then stops busy players instead of stepping them, and ReplayLine refuses new lines.
bool COrv7RadioManager::IsReplaySpeedChanged() const {
  if (MissionStateNumber() != 3) return false;
  const COrv7ReplayManager* pReplay = COrv7ReplayManager::GetInstance();
  return (pReplay && pReplay->GetPlay().GetSpeedScale() != 1.0f) || COrv7RadioWorld::Get().ReplaySpeedChanged();
}

bool COrv7RadioManager::IsKindAllowed(const SRadioLine& line, const SRadioLineState& state) const {
  // Requested and forced lines and kind 3 pass before the mute table is read, so the mute flag
  // that Reset sets for kind 3 does not hold those lines back here.
  if (state.requestMode == 1 || state.requestMode == 2 || line.kind == 3) return true;
  if (line.kind >= kKinds) return false;
  // An unimportant kind 2 line gives way to whatever the main player is speaking, except in
  // mission 6.
  if (line.kind == 2 && line.important == 0 && m_main.IsBusy() && COrv7PlayMode::GetCurrentMissionId() != 6)
    return false;
  return m_anKindMuted[line.kind] == 0;
}

bool COrv7RadioManager::IsVoiceFresh(const SRadioLine& line) const {
  if (!COrv7PlayMode::IsMissionRules() || line.kind != 2) return true;
  // A node packs the cue above an 8-bit slot number: cue 0x1234 in slot 5 is stored as 0x123405.
  // Shifting by 8 gives the cue back, and masking with 0xFF gives the index into
  // m_afRecentVoiceTime.
  for (const ORV::FixedListBase::Node* p = m_recentVoices.Begin(); p != m_recentVoices.End(); p = p->pNext)
    if ((p->uValue >> 8) == line.voiceCue) return false;
  return true;
}

// Takes the lowest free slot in the 64-bit mask, so kRecentVoices must not exceed 64. Duplicates
// are not looked for: a cue added twice has two entries and stays blocked until the younger one
// expires. Returns false, storing nothing, when the slots are used up.
bool COrv7RadioManager::AddRecentVoice(uint16_t uVoiceCue, float fTime) {
  for (uint32_t i = 0; i < static_cast<uint32_t>(kRecentVoices); ++i) {
    if (m_uRecentSlotsUsed & (uint64_t{1} << i)) continue;
    m_recentVoices.PushBack(static_cast<uint32_t>(uVoiceCue) << 8 | i);
    m_uRecentSlotsUsed |= uint64_t{1} << i;
    m_afRecentVoiceTime[i] = fTime;
    return true;
  }
  return false;
}

// List and mask must be cleared together, or slots would stay taken with no node left to free
// them. The times can stay, as a slot's time is rewritten when the slot is next taken.
void COrv7RadioManager::ClearRecentVoices() {
  m_recentVoices.Init();
  m_uRecentSlotsUsed = 0;
}

// Order within a frame: expire old entries, scan, play from the queue, step the players, then
// refresh the containers and the situation and advance the slot. Lines are therefore judged on the
// situation as the last scanning frame left it, plus events reported since.
void COrv7RadioManager::Update(float fDt) {
  const int32_t nState = MissionStateNumber();
  const bool bScan = nState != 3 && COrv7PlayMode::IsPilotMission() && !IsSuspended();
  const float fNow = GetClock();
  if (bScan) {
    if (m_nLastTagCode != 0 && fNow - m_fLastTagTime > kTagSeconds) {
      m_nLastTagCode = 0;
      m_fLastTagTime = 0.0f;
    }
    // Runs before the scan so that a cue freed now can be used in this same frame. Erase returns
    // the following node, hence the step forward only for entries that are kept.
    for (ORV::FixedListBase::Node* p = m_recentVoices.Begin(); p != m_recentVoices.End();) {
      const uint32_t uSlot = p->uValue & 0xFF;
      if (fNow - m_afRecentVoiceTime[uSlot] < kVoiceGuardSeconds) {
        p = p->pNext;
        continue;
      }
      m_uRecentSlotsUsed &= ~(uint64_t{1} << uSlot);
      p = m_recentVoices.Erase(p);
    }
    // Queue entries of equal priority keep their order of arrival, so scanning set 1 first puts
    // its lines ahead of equals from sets 0 and 4. In online co-op a machine without authority
    // leaves set 1 out.
    if (!(COrv7PlayMode::IsOnlineCoop() && !COrv7PlayMode::HasAuthority())) ScanSet(1, true);
    ScanSet(0, true);
    ScanSet(4, true);
  }
  // Phase 6 freezes queue and players together. A tutorial pause holds back new lines, while those
  // already playing go on.
  if (nState != 6) {
    if (!(g_pMissionManager != nullptr && g_pMissionManager->m_state.IsTutorialPause())) ProcessQueue(fDt);
    const bool bSpeedChanged = IsReplaySpeedChanged();
    for (COrv7RadioPlayBase* p : m_apPlayers) {
      if (bSpeedChanged) {
        if (p->IsBusy()) p->Stop();
      } else {
        p->Update(fDt);
      }
    }
  }
  if (bScan) {
    for (COrv7RadioObjContainer& c : m_containers) c.Step(static_cast<uint8_t>(m_nFrameSlot));
    if (COrv7RadioOnlineContainer* p = Online()) p->Step(fNow);
    ScanThreats();
    ScanArea();
    // Sampling needs the old slot number, while the two clean-up calls compare with the new one. A
    // mark stamped in slot 3 is seen by the scans of slots 3 to 9 and 0 to 2, then wiped when the
    // counter comes round to 3. Each tenth of a set thus meets the mark once; moving the increment
    // would change that.
    if (m_nFrameSlot == 0) SamplePilots();
    m_nFrameSlot = m_nFrameSlot >= 9 ? 0 : m_nFrameSlot + 1;
    OnSlotAdvanced();
    RollPilots();
    // A time of 0 means that no status is running; 255 stands for no slot.
    if (m_fStatusUntil > 0.0f && m_fStatusUntil <= fNow) {
      m_nStatusCode = 0;
      m_uStatusSlot = 255;
      m_fStatusUntil = 0.0f;
    }
  }
}

void COrv7RadioManager::ScanSet(int32_t nSet, bool bSliced) {
  if (nSet < 0 || nSet >= kSets || !m_sets[nSet].IsLoaded()) return;
  COrv7RadioScriptSet& set = m_sets[nSet];
  // Lines in the priority table are looked at on each call, whatever the slice.
  for (uint32_t i = 0; i < set.Header().priorityLineCount; ++i)
    if (!ScanLine(set, RadioLoad32(set.Record(2, i)))) break;
  const uint32_t n = set.LineCount();
  uint32_t uFrom = 0, uTo = n;
  if (bSliced) {
    const uint32_t d = n / 10 + 1;
    uFrom = static_cast<uint32_t>(m_nFrameSlot) * d;
    uTo = uFrom + d < n ? uFrom + d : n;
  }
  for (uint32_t i = uFrom; i < uTo; ++i) {
    if (set.Line(i)->notScanned != 0) continue;
    if (!ScanLine(set, i)) break;
  }
}

// Returns false just for a kind 5 hit, which ends the caller's loop; a line that is turned down
// returns true so that the scan goes on.
bool COrv7RadioManager::ScanLine(COrv7RadioScriptSet& set, uint32_t uLine) {
  const SRadioLine* pLine = set.Line(uLine);
  SRadioLineState* pState = set.State(uLine);
  if (pLine == nullptr || pState == nullptr) return true;
  if (!RadioLineTimingGate(*this, set, *pLine, *pState)) return true;
  pState->requestMode = 0;
  // The containers run parallel to the sets, one for each set number.
  COrv7RadioCondition ctx(this, &m_containers[set.SetIndex() < kSets ? set.SetIndex() : 0], &set);
  if (!ctx.Evaluate(*pLine, *pState, TalkerTable())) {
    RadioLineOnDropped(set, *pLine, *pState);
    return true;
  }
  // Choosing comes after the conditions, so the leader's conditions decide for its variants, while
  // the mission mask below is tested on the variant picked.
  const uint16_t uVariant = RadioLineChooseVariant(*this, set, *pLine, *pState);
  if (uVariant != SRadioLine::kNoLine) pLine = set.Line(uVariant);  // played on the leader's state
  if (!RadioLineMissionMask(set, *pLine)) return true;
  // In versus play only a text that opens with a name-call mark keeps its name call.
  if (!COrv7PlayMode::IsMissionRules()) {
    // 0xE000 to 0xF8FF is the Unicode private use area. Clearing preCue drops the name call for
    // this playing of the line.
    const int32_t c = COrv7RadioWorld::Get().LineTextLead(pLine->name);
    if (!(c == 1 || c == 2 || (c >= 0xE000 && c <= 0xF8FF))) pState->preCue = 0;
  }
  // A kind 5 line found by a scan is an answer and not something to play: its index goes to
  // FindOnlineMessageLine through m_uQueryResult.
  if (pLine->kind == 5) {
    m_uQueryResult = pLine->index;
    return false;
  }
  Submit(set, *pLine, *pState);
  return true;
}

// Forced lines bypass the commit check and are queued outright; others are queued if the commit
// accepts them.
void COrv7RadioManager::Submit(COrv7RadioScriptSet& set, const SRadioLine& line, SRadioLineState& state) {
  if (state.requestMode == 2) {
    RadioLineOnForced(*this, line, state);
    Enqueue(line, state);
  } else if (RadioLineCommit(*this, set, line, state)) {
    Enqueue(line, state);
  }
}

// Takes a free node from the fixed pool and links it in by priority, lowest number first. Returns
// false with the state untouched when all nodes are in use. The node keeps pointers to line and
// state, so both must outlive it.
bool COrv7RadioManager::Enqueue(const SRadioLine& line, SRadioLineState& state) {
  SRadioQueueNode* pNode = nullptr;
  // The cursor stays on the node it finds. The next search starts there, sees it in use and moves
  // on, so nodes are handed out in rotation.
  for (int32_t nTry = 0; nTry < kQueueNodes; ++nTry) {
    if (m_aQueueNodes[m_nQueueCursor].nInUse == 0) {
      pNode = &m_aQueueNodes[m_nQueueCursor];
      break;
    }
    m_nQueueCursor = m_nQueueCursor >= kQueueNodes - 1 ? 0 : m_nQueueCursor + 1;
  }
  if (pNode == nullptr) return false;
  const uint32_t uLocal = GetLocalTalker();
  // A line with ownTalkerMode 1 whose talker is not the local one is sorted as 2000, whatever its
  // own priority. The same rule has to be applied to the queued lines in the loop below, or the
  // list would not stay sorted.
  auto priority = [uLocal](const SRadioLine& l) -> uint32_t {
    return l.ownTalkerMode == 1 && l.talker != uLocal ? 2000u : l.priority;
  };
  pNode->nInUse = 1;
  pNode->pLine = &line;
  pNode->pState = &state;
  if (state.queuedCount < 255) ++state.queuedCount;
  // Lets CancelLine go straight from a state to its node. The index is stored in 8 bits.
  state.nodeIndex = static_cast<uint8_t>(pNode - m_aQueueNodes);
  const uint32_t uPriority = priority(line);
  SRadioQueueNode* pAfter = nullptr;
  SRadioQueueNode* pAt = m_pQueueHead;
  // Less-or-equal steps past equals, so they play first come, first served. With 10 and 20 queued,
  // a new 10 lands between them; a new 5 stops at once and becomes the head.
  while (pAt != nullptr && priority(*pAt->pLine) <= uPriority) {
    pAfter = pAt;
    pAt = pAt->pNext;
  }
  pNode->pPrev = pAfter;
  pNode->pNext = pAt;
  if (pAfter != nullptr) pAfter->pNext = pNode; else m_pQueueHead = pNode;
  if (pAt != nullptr) pAt->pPrev = pNode;
  ++m_nQueueCount;
  return true;
}

// Unlinks the node, tells its state that it is no longer queued and returns the node to the pool.
// The links are wiped as well, so a caller walking the list has to fetch pNext first, as
// ProcessQueue does.
void COrv7RadioManager::RemoveNode(SRadioQueueNode* pNode) {
  if (pNode->pPrev != nullptr) pNode->pPrev->pNext = pNode->pNext; else m_pQueueHead = pNode->pNext;
  if (pNode->pNext != nullptr) pNode->pNext->pPrev = pNode->pPrev;
  SRadioLineState& state = *pNode->pState;
  state.nodeIndex = kNoNode;
  state.commitTime = 0.0f;
  if (state.queuedCount > 0) --state.queuedCount;
  *pNode = SRadioQueueNode();
  --m_nQueueCount;
}

void COrv7RadioManager::ClearQueue() {
  // Walks the pool instead of the links, so each node in use resets its state whatever the list
  // looks like. Counts are set to 0 directly, because one state may be queued more than once.
  for (SRadioQueueNode& node : m_aQueueNodes) {
    if (node.nInUse != 0 && node.pState != nullptr) {
      node.pState->queuedCount = 0;
      node.pState->nodeIndex = kNoNode;
      node.pState->commitTime = 0.0f;
    }
    node = SRadioQueueNode();
  }
  m_pQueueHead = nullptr;
  m_nQueueCount = 0;
  m_nQueueCursor = 0;
}

// A queued line is taken out of the queue and the call ends there; the players are asked just for
// a state that is not queued.
void COrv7RadioManager::CancelLine(SRadioLineState& state) {
  if (state.queuedCount != 0 && state.nodeIndex < kQueueNodes) {
    SRadioQueueNode& node = m_aQueueNodes[state.nodeIndex];
    // Checks that the node still belongs to this state before removing it, as a node may have been
    // handed to another line since the index was stored.
    if (node.nInUse != 0 && node.pState == &state) RemoveNode(&node);
    return;
  }
  if (state.playing == 0) return;
  for (COrv7RadioPlayBase* p : m_apPlayers)
    if (p->IsBusy() && p->state == &state) p->EndConversation(GetLocalTalker());
}

// Stops the players speaking for this talker and leaves queued lines alone. The counter and the
// name record the request even if nobody was speaking.
void COrv7RadioManager::StopTalker(uint32_t uName) {
  ++m_nStopRequests;
  m_uLastStopped = uName;
  for (COrv7RadioPlayBase* p : m_apPlayers)
    if (p->IsPlayingTalker(uName, 0)) p->Stop();
}

// Cuts lines off by Stop, whereas the two calls further down let the players end by EndAfterLine
// or EndConversation before emptying the queue.
void COrv7RadioManager::StopAll() {
  for (COrv7RadioPlayBase* p : m_apPlayers)
    if (p->IsBusy()) p->Stop();
  ClearQueue();
}

// Opens all kinds except 3. Offline this is skipped in phases 5 and 8, and when the player's
// object is missing or destroyed; online there is no such test.
void COrv7RadioManager::OnObjectivesStart() {
  if (!COrv7PlayMode::IsOnline()) {
    const int32_t n = MissionStateNumber();
    if (n == 5 || n == 8) return;
    const COrv7RadioWorld& w = COrv7RadioWorld::Get();
    SRadioObj o;
    if (!w.GetObj(w.PlayerId(), &o) || o.IsDestroyed()) return;
  }
  for (int32_t k = 0; k < kKinds; ++k) m_anKindMuted[k] = k == 3 ? 1 : 0;
}

void COrv7RadioManager::EndConversationsAndClear() {
  for (COrv7RadioPlayBase* p : m_apPlayers) p->EndAfterLine();
  ClearQueue();
}

void COrv7RadioManager::EndOwnLinesAndClear() {
  for (COrv7RadioPlayBase* p : m_apPlayers) p->EndConversation(GetLocalTalker());
  ClearQueue();
}

// Main has precedence over sub: sub is not raised while main may show a subtitle, and main makes
// sub yield before it is raised itself. Players of kind 2 or 3 are not raised.
void COrv7RadioManager::TakeForeground(COrv7RadioPlayBase& player) {
  const uint32_t t = GetLocalTalker();
  if (!player.IsSubtitleAllowed(t)) return;
  if (player.kind == 2 || player.kind == 3) return;
  if (&player == &m_sub) {
    if (m_main.IsSubtitleAllowed(t)) return;
  } else if (&player == &m_main) {
    m_sub.Yield();
  }
  player.Raise();
}

// The first rule that applies wins: the line's explicit choice, then importance, then the channel
// preference, then the kind. Null means that no player suits now, and the line waits in the queue.
// This is not a pure query, since the kind 5 case can stop the main player.
COrv7RadioPlayBase* COrv7RadioManager::ChoosePlayer(const SRadioLine& line) {
  switch (line.playerChoice) {
    case 1:
    case 3: return &m_sub;
    case 2: return &m_main;
    case 4: return m_main.IsBusy() ? &m_sub : &m_main;
    default: break;
  }
  if (line.important != 0 && line.kind != 3) return &m_main;
  switch (line.channelPreference) {
    case 1: return &m_main;
    // Important lines of other kinds have already gone to main above, so the null here can arise
    // just for an important kind 3 line.
    case 2: return line.important != 0 && m_main.IsBusy() ? nullptr : &m_sub;
    case 3: return m_main.IsBusy() ? &m_sub : &m_main;
    default: break;
  }
  switch (line.kind) {
    case 1:
    case 2: return &m_sub;
    case 3: return &m_control;
    case 4: return &m_machine;
    case 5:
      if (COrv7PlayMode::IsMissionRules()) {
        // Under mission rules two kind 5 lines do not run side by side on main and sub; the second
        // waits. Outside those rules the newcomer cuts main off instead.
        if ((m_main.IsBusy() && m_main.GetLineKind() == 5) || (m_sub.IsBusy() && m_sub.GetLineKind() == 5))
          return nullptr;
        return m_main.IsBusy() ? &m_sub : &m_main;
      }
      if (m_main.IsBusy()) m_main.Stop();
      return &m_main;
    default: return &m_main;
  }
}

// Returns false to leave the line queued for another try in a later frame, and true once it has
// started, upon which ProcessQueue removes its node.
bool COrv7RadioManager::TryPlay(const SRadioLine& line, SRadioLineState& state) {
  COrv7RadioPlayBase* pPlayer = ChoosePlayer(line);
  if (pPlayer == nullptr) return false;
  // Queue mode 3 skips all the waiting rules, so such a line may start while its own talker is
  // still speaking.
  if (line.queueMode != 3) {
    // A line without a talker (0) waits for nobody.
    for (const COrv7RadioPlayBase* p : m_apPlayers)
      if (line.talker != 0 && p->IsPlayingTalker(line.talker, line.kind)) return false;
    if (COrv7PlayMode::IsMissionRules()) {
      // Main holds back while sub shows a subtitle; kind 5 is exempt.
      if (pPlayer == &m_main && line.kind != 5 && m_sub.IsShowingSubtitle()) return false;
      // Important lines, queue mode 2 and kind 5 do not consult the mute table.
      if (line.important == 0 && line.queueMode != 2 && line.kind != 5 && !IsKindAllowed(line, state)) return false;
    }
  }
  // Kind 1 cues are noted too, so a kind 1 line can hold back a later kind 2 line that has the
  // same voice cue.
  if (line.kind == 1 || line.kind == 2) AddRecentVoice(line.voiceCue, GetClock());
  if (!pPlayer->Play(line, state)) return false;
  RadioLineOnStart(*this, line, state);
  return true;
}

// Goes through the whole queue in priority order and does not end at the first line that starts,
// as several players may be free. A line whose player is taken does not block those behind it.
void COrv7RadioManager::ProcessQueue(float /*fDt*/) {
  for (SRadioQueueNode* pNode = m_pQueueHead; pNode != nullptr;) {
    // Fetched now because RemoveNode wipes the links.
    SRadioQueueNode* pNext = pNode->pNext;
    const SRadioLine& line = *pNode->pLine;
    SRadioLineState& state = *pNode->pState;
    // Time has passed since a scanned line was queued, so it must prove itself again. Requested
    // and forced lines go straight to TryPlay.
    if (state.requestMode == 0) {
      if (!RadioLineStillValid(*this, line, state)) {
        RemoveNode(pNode);
        pNode = pNext;
        continue;
      }
      COrv7RadioScriptSet& set = m_sets[state.setNumber < kSets ? state.setNumber : 0];
      if (!line.IsNegatable()) {
        COrv7RadioCondition ctx(this, &m_containers[set.SetIndex() < kSets ? set.SetIndex() : 0], &set);
        // Tests the exclusions alone, not the full condition that let the line in. A line dropped
        // here gets the same OnDropped call as one that fails in ScanLine.
        if (!ctx.CheckExclusions(line, state, TalkerTable())) {
          RadioLineOnDropped(set, line, state);
          RemoveNode(pNode);
          pNode = pNext;
          continue;
        }
      }
    }
    if (TryPlay(line, state)) RemoveNode(pNode);
    pNode = pNext;
  }
}

// Several lines may share a name: those held back by the timing gate are passed over, and the
// first that gets through is submitted. The conditions are not evaluated here, but as the mode is
// 0 the queue still checks the line before playing it.
void COrv7RadioManager::PlayLineByName(uint32_t uNameHash, int32_t nScriptSet) {
  if (nScriptSet < 0 || nScriptSet >= kSets) return;
  COrv7RadioScriptSet& set = m_sets[nScriptSet];
  for (uint32_t i = 0; i < set.LineCount(); ++i) {
    const SRadioLine& line = *set.Line(i);
    if (line.name != uNameHash) continue;
    SRadioLineState& state = *set.State(i);
    state.requestMode = 0;
    if (!RadioLineTimingGate(*this, set, line, state)) continue;
    Submit(set, line, state);
    return;
  }
}

// The timing gate and the commit still apply, but not the conditions. Mode 1 also spares the line
// the second check in the queue and the kind mute. nSlot matters for set 2 alone.
void COrv7RadioManager::RequestLine(int32_t nSet, int32_t nLine, int32_t nSlot) {
  if (nSet < 0 || nSet >= kSets || nLine < 0) return;
  COrv7RadioScriptSet& set = m_sets[nSet];
  const SRadioLine* pLine = set.Line(static_cast<uint32_t>(nLine));
  if (pLine == nullptr) return;
  if (nSet == 2) {
    if (nSlot < 0 || nSlot >= 16) return;  // the member slots of online play
    m_uQuerySlot = static_cast<uint8_t>(nSlot);
  }
  SRadioLineState& state = *set.State(static_cast<uint32_t>(nLine));
  state.requestMode = 1;
  if (RadioLineTimingGate(*this, set, *pLine, state)) Submit(set, *pLine, state);
}

// Mode 2 takes the line past the timing gate and the commit. At a changed replay speed it is
// refused, since Update would stop it right away.
void COrv7RadioManager::ReplayLine(int32_t nSet, int32_t nLine) {
  if (nSet < 0 || nSet >= kSets || nLine < 0 || IsReplaySpeedChanged()) return;
  COrv7RadioScriptSet& set = m_sets[nSet];
  const SRadioLine* pLine = set.Line(static_cast<uint32_t>(nLine));
  if (pLine == nullptr) return;
  SRadioLineState& state = *set.State(static_cast<uint32_t>(nLine));
  state.requestMode = 2;
  Submit(set, *pLine, state);
}

// Kind and slot are handed to the scan through members, and the answer comes back the same way;
// 0xFFFF means none. The scan is unsliced because the answer is needed now. Lines of other kinds
// that pass on the way are submitted as in any scan.
uint16_t COrv7RadioManager::FindOnlineMessageLine(uint8_t uKind, uint8_t uSlot) {
  if (Online() == nullptr) return 0xFFFF;
  m_uQueryKind = uKind;
  m_uQuerySlot = uSlot;
  m_uQueryResult = 0xFFFF;
  ScanSet(2, false);
  return m_uQueryResult;
}

void COrv7RadioManager::RequestOnlineMessage(uint8_t uSenderSlot, uint8_t uKind, uint16_t uLine) {
  if (Online() == nullptr || uLine == 0xFFFF || uSenderSlot >= 16) return;
  COrv7RadioScriptSet& set = m_sets[2];
  const SRadioLine* pLine = set.Line(uLine);
  SRadioLineState* pState = set.State(uLine);
  if (pLine == nullptr || pState == nullptr) return;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  // Unless the mission group is 2, sender and local player must be on the same team, and the
  // message is dropped when either object cannot be found.
  if (w.MissionGroupId() != 2) {
    SRadioObj sender, self;
    if (!w.GetObj(w.MemberSlotObj(uSenderSlot), &sender) || !w.GetObj(w.PlayerId(), &self) ||
        sender.team != self.team)
      return;
  }
  m_uQueryKind = uKind;
  m_uQuerySlot = uSenderSlot;
  uint32_t uRow = 0, uColumn = 0;
  if (COrv7PlayMode::IsOnline() && w.SlotTalker(uSenderSlot, &uRow, &uColumn)) {
    SRadioTalkerEntry e;
    // The talker table supplies the sender's text and name call. Without an entry the state keeps
    // the values it had. The second lookup, with talker 0, fills the alternative text.
    if (m_talkers.Find(uRow, uColumn, pLine->talker, pLine->variantClass == 1 ? 1 : 0, e)) {
      pState->talkerText = e.textKey;
      pState->preCue = e.nameCallCue;
    }
    if (m_talkers.Find(uRow, uColumn, 0, 0, e)) pState->talkerTextAlt = e.textKey;
  }
  pState->setNumber = 2;
  pState->senderSlot = uSenderSlot;
  pState->requestMode = 1;
  // Commits directly, so neither the timing gate nor the conditions hold the message back.
  if (RadioLineCommit(*this, set, *pLine, *pState)) Enqueue(*pLine, *pState);
}

// Works on set 1 and ends after the first line of that name.
void COrv7RadioManager::ClearLineState(uint32_t uName) {
  ++m_nClearRequests;
  m_uLastCleared = uName;
  COrv7RadioScriptSet& set = m_sets[1];
  for (uint32_t i = 0; i < set.LineCount(); ++i) {
    if (set.Line(i)->name != uName) continue;
    SRadioLineState& state = *set.State(i);
    CancelLine(state);  // a queued line leaves first, so no node is left pointing at a reset state
    for (COrv7RadioPlayBase* p : m_apPlayers)  // nor a player at it
      if (p->state == &state) p->StopAndReset();
    state.FullReset();
    // Must follow the reset: 0 is a valid node index, so the state has to say explicitly that it
    // has none.
    state.nodeIndex = kNoNode;
    return;
  }
}

// Puts the manager back to its starting values. A negative phase leaves the line states as they
// are; a larger one than 255 is passed on as 255.
void COrv7RadioManager::Reset(int32_t nPhase) {
  m_uRandomState = 1;
  // Players let go of their lines and the queue is emptied before the states are reset below, so
  // nothing is still playing or queued on them.
  for (COrv7RadioPlayBase* p : m_apPlayers) p->StopAndReset();
  m_auNameTextId[0] = m_auNameTextId[1] = 0;
  ClearQueue();
  if (nPhase >= 0) {
    const uint8_t uPhase = nPhase > 255 ? 255 : static_cast<uint8_t>(nPhase);
    for (COrv7RadioScriptSet& s : m_sets) s.ResetStates(uPhase);
  }
  for (int32_t k = 0; k < kKinds; ++k) m_anKindMuted[k] = k == 3 ? 1 : 0;
  ClearPlayerTalkers();
  for (uint32_t& u : m_auExtraTalker) u = 0;
  for (uint8_t& u : m_auExtraBelong) u = 0;
  m_uExtraTalkerCount = 0;
  m_uQueryKind = m_uQuerySlot = 0;
  m_uQueryResult = 0;
  m_nStatusCode = 0;
  m_uStatusSlot = 255;
  m_fStatusUntil = 0.0f;
  m_auChancePercent[0] = m_auChancePercent[1] = 100;
  m_auChancePercent[2] = 0;
  m_nFrameSlot = 0;
  ClearRecentVoices();
  // Records 1 and 2 of the pilots keep their contents and keys; record 0 keeps its key.
  const float fRadar = m_fRadarRange;
  // The pilot keys are what PilotAsm and PilotDfm search by. Losing them would make later pilot
  // events find no record until BindObjects ran again.
  const SRadioSituation kept = m_situation;
  m_situation = SRadioSituation();
  for (int32_t i = 0; i < SRadioSituation::kPilots; ++i) {
    if (i == 0) {
      m_situation.pilotAsm[0].asmPilotId = kept.pilotAsm[0].asmPilotId;
      m_situation.pilotDfm[0].pilotId = kept.pilotDfm[0].pilotId;
      continue;
    }
    m_situation.pilotAsm[i] = kept.pilotAsm[i];
    m_situation.pilotDfm[i] = kept.pilotDfm[i];
  }
  m_fRadarRange = fRadar;
}

// Unlike Reset alone, this also puts the pilot keys back to their defaults, so BindObjects has to
// come after it. The line states are not touched.
void COrv7RadioManager::BeginMission() {
  Reset(-1);
  m_situation = SRadioSituation();
  m_fRadarRange = 6000.0f;
  m_nLastTagCode = 0;
  m_fLastTagTime = 0.0f;
  m_uShiftedTalker = 0;
  m_nShiftedIndex = -1;
  m_nStopRequests = m_nClearRequests = 0;
  m_uLastStopped = m_uLastCleared = 0;
  m_bHelpRequest = 0;
  m_nHelpMember = -1;
}

// Offline, entry 0 is overwritten and the count stays as it is. Online, names are collected
// without duplicates, and false means that the table is full.
bool COrv7RadioManager::SetPlayerTalkerName(uint32_t uName, bool bOnline) {
  if (!bOnline) {
    m_auPlayerTalker[0] = uName;
    return true;
  }
  for (int32_t i = 0; i < m_uPlayerTalkerCount; ++i)
    if (m_auPlayerTalker[i] == uName) return true;
  if (m_uPlayerTalkerCount >= kPlayerTalkers) return false;
  m_auPlayerTalker[m_uPlayerTalkerCount++] = uName;
  return true;
}

void COrv7RadioManager::ClearPlayerTalkers() {
  for (uint32_t& u : m_auPlayerTalker) u = 0;
  m_uPlayerTalkerCount = 0;
}

// A known name gets its new belong value; a new one is appended. Both arrays share one index, so
// they must be filled together.
bool COrv7RadioManager::SetExtraTalker(uint32_t uName, uint8_t uBelong) {
  for (int32_t i = 0; i < m_uExtraTalkerCount; ++i) {
    if (m_auExtraTalker[i] != uName) continue;
    m_auExtraBelong[i] = uBelong;
    return true;
  }
  if (m_uExtraTalkerCount >= kExtraTalkers) return false;
  m_auExtraTalker[m_uExtraTalkerCount] = uName;
  m_auExtraBelong[m_uExtraTalkerCount] = uBelong;
  ++m_uExtraTalkerCount;
  return true;
}

bool COrv7RadioManager::ShiftTalker(uint32_t uName, int32_t n) {
  if (n < 0 || n >= kTalkerObjects) return false;
  m_uShiftedTalker = uName;
  m_nShiftedIndex = n;
  for (COrv7RadioObjContainer& c : m_containers) c.ShiftTalker(uName, n);
  return true;
}

// Needs the sets loaded, because each container is bound to the set with its number.
void COrv7RadioManager::BindObjects() {
  for (int32_t i = 0; i < kSets; ++i) m_containers[i].Bind(m_sets[i]);
  // The pilots' records: the member slots 0..2 in online co-op, else the player in record 0.
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  for (int32_t i = 0; i < SRadioSituation::kPilots; ++i) {
    const int32_t n = COrv7PlayMode::IsOnlineCoop() ? w.MemberSlotObj(i) : (i == 0 ? w.PlayerId() : -1);
    // Ids are stored in 16 bits and 0xFFFF is not accepted. A pilot without an object keeps the
    // key it had.
    if (n < 0 || n >= 0xFFFF) continue;
    m_situation.pilotAsm[i].asmPilotId = static_cast<uint16_t>(n);
    m_situation.pilotDfm[i].pilotId = static_cast<uint16_t>(n);
  }
  m_bOnlineContainer = COrv7PlayMode::IsOnline();
  if (m_bOnlineContainer) m_online.Bind();
}

// Outside mission rules, for lines without a talker and for extra talkers the answer is yes. The
// local talker is ruled out just by a destroyed player object, not by a missing one. For the rest
// the set's container decides.
bool COrv7RadioManager::IsTalkerAvailable(int32_t nSet, const SRadioLine& line) const {
  if (!COrv7PlayMode::IsMissionRules() || line.talker == 0) return true;
  for (int32_t i = 0; i < m_uExtraTalkerCount; ++i)
    if (m_auExtraTalker[i] == line.talker) return true;
  if (line.talker == GetLocalTalker()) {
    SRadioObj o;
    const COrv7RadioWorld& w = COrv7RadioWorld::Get();
    return !(w.GetObj(w.PlayerId(), &o) && o.IsDestroyed());
  }
  if (nSet < 0 || nSet >= kSets) return false;
  return m_containers[nSet].IsTalkerAlive(line);
}

// The value is 1 unless an extra talker or the container says otherwise. Extras are searched
// first, so they override the container.
int32_t COrv7RadioManager::GetTalkerBelong(int32_t nSet, const SRadioLine& line) const {
  if (!COrv7PlayMode::IsMissionRules() || line.talker == 0 || line.talker == GetLocalTalker()) return 1;
  for (int32_t i = 0; i < m_uExtraTalkerCount; ++i)
    if (m_auExtraTalker[i] == line.talker) return m_auExtraBelong[i];
  if (nSet < 0 || nSet >= kSets) return 1;
  return m_containers[nSet].GetBelong(line);
}

bool COrv7RadioManager::CheckTalkerRepeat(const SRadioLine& line) {
  if (!COrv7PlayMode::IsMissionRules() || line.talker == 0 || line.important != 0) return true;
  const float fNow = GetClock();
  const bool bGunner = COrv7PlayMode::IsGunnerMission();
  bool bAll = true;
  // The call stands left of && so that each container runs its check even after another has said
  // no; swapped, the first refusal would skip the rest.
  for (COrv7RadioObjContainer& c : m_containers) bAll = c.CheckRepeat(line, fNow, bGunner) && bAll;
  return bAll;
}

void COrv7RadioManager::OnObjAppear(int32_t nObject) {
  for (COrv7RadioObjContainer& c : m_containers) c.OnObjAppear(nObject);
}
void COrv7RadioManager::OnObjGone(int32_t nObject) {
  for (COrv7RadioObjContainer& c : m_containers) c.OnObjGone(nObject);
}
void COrv7RadioManager::OnObjDestroyed(int32_t nObject, int32_t nAttacker, uint32_t uFlags) {
  // Clock and slot are read once, so all containers get the same stamp.
  const float fNow = GetClock();
  for (COrv7RadioObjContainer& c : m_containers)
    c.OnDestroyed(nObject, nAttacker, uFlags, fNow, static_cast<uint8_t>(m_nFrameSlot));
  if (COrv7RadioOnlineContainer* p = Online()) p->OnDestroyed(nObject, nAttacker, uFlags, fNow);
}
void COrv7RadioManager::OnTargetChanged(int32_t nObject, int32_t nTarget) {
  for (COrv7RadioObjContainer& c : m_containers) c.OnTargeted(nObject, nTarget, static_cast<uint8_t>(m_nFrameSlot));
}
void COrv7RadioManager::OnUnitAppear(int32_t nUnit) {
  for (COrv7RadioObjContainer& c : m_containers) c.OnUnitAppear(nUnit);
}
void COrv7RadioManager::OnUnitGone(int32_t nUnit) {
  // Units that leave while the radio is suspended are not reported to the containers.
  if (IsSuspended()) return;
  for (COrv7RadioObjContainer& c : m_containers) c.OnUnitGone(nUnit);
}

// The focusLast fields keep the result, while OnSlotAdvanced clears focusSucceeded and focusFailed
// once the slot comes round again.
void COrv7RadioManager::OnFocusResult(int32_t nId, bool bSuccess) {
  SRadioSituation& s = m_situation;
  s.focusId = s.focusLastId = nId;
  s.focusSucceeded = s.focusLastSucceeded = bSuccess ? 1 : 0;
  s.focusFailed = bSuccess ? 0 : 1;
  s.focusSlot = static_cast<uint8_t>(m_nFrameSlot);
}

void COrv7RadioManager::OnFriendlyKill() {
  m_situation.friendlyKill = 1;
  // Shared with OnFlareReleased: a kill in slot 3 followed by flares in slot 7 moves the stamp,
  // and both marks are wiped at 7.
  m_situation.markSlot = static_cast<uint8_t>(m_nFrameSlot);
}

void COrv7RadioManager::OnFlareReleased() {
  m_situation.flareReleased = 1;
  m_situation.markSlot = static_cast<uint8_t>(m_nFrameSlot);
}

SRadioPilotAsm* COrv7RadioManager::PilotAsm(int32_t nPilot) {
  if (nPilot < 0 || nPilot >= 0xFFFF) return nullptr;
  for (SRadioPilotAsm& r : m_situation.pilotAsm)
    if (r.asmPilotId == nPilot) return &r;
  return nullptr;
}

// asmTime holds the start time while the run lasts, and OnAsmEnd sets it to 0.
void COrv7RadioManager::OnAsmStart(int32_t nPilot, uint32_t uPath) {
  SRadioPilotAsm* r = PilotAsm(nPilot);
  if (!r) return;
  r->asmPath = uPath;
  ++r->asmCount;
  r->asmTime = GetClock();
  r->asmFailed = 0;
}

void COrv7RadioManager::OnAsmEnd(int32_t nPilot, bool bFinished) {
  SRadioPilotAsm* r = PilotAsm(nPilot);
  if (!r) return;
  r->asmTime = 0.0f;
  r->asmFailed = bFinished ? 0 : 1;
}

// Null for a pilot without a record, such as most objects offline, so the callers test the result
// before use.
SRadioPilotDfm* COrv7RadioManager::PilotDfm(int32_t nPilot) {
  if (nPilot < 0 || nPilot >= 0xFFFF) return nullptr;
  for (SRadioPilotDfm& r : m_situation.pilotDfm)
    if (r.pilotId == nPilot) return &r;
  return nullptr;
}

void COrv7RadioManager::OnPursuitLock(int32_t nPilot, int32_t nOpponent) {
  SRadioPilotDfm* r = PilotDfm(nPilot);
  if (!r) return;
  const float fNow = GetClock();
  if (nPilot != COrv7RadioWorld::Get().PlayerId()) {
    // For pilots other than the local player dfmByte counts quick renewals. With a release at
    // 20.0, a lock at 20.6 adds 1, while one at 21.5 sets it back to 0.
    const bool bQuick = r->pursuitEndTime > 0.0f && fNow - r->pursuitEndTime < 1.0f;
    r->dfmByte = bQuick ? static_cast<uint8_t>(r->dfmByte + 1) : 0;
  }
  ++r->pursuitCount;
  // While the pursuit runs this is its start time; OnPursuitRelease turns it into the length. An
  // end time of 0 marks it as running.
  r->pursuitTime = fNow;
  r->pursuitEndTime = 0.0f;
  if (nOpponent >= 0) r->opponentId = nOpponent;
}

void COrv7RadioManager::OnPursuitRelease(int32_t nPilot, int32_t nOpponent) {
  SRadioPilotDfm* r = PilotDfm(nPilot);
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj opponent;
  if (!r || !w.GetObj(nOpponent, &opponent)) return;
  const float fNow = GetClock();
  // From start time to duration: a lock at 12.0 released at 15.5 leaves 3.5. An opponent that
  // cannot be found returns above, before anything has changed.
  r->pursuitTime = fNow - r->pursuitTime;
  r->outcomeA = r->outcomeTargeted = 0;
  r->outcomeSlot = static_cast<uint8_t>(m_nFrameSlot);
  const int32_t nCode = w.DfmResultCode(nPilot);
  auto targeted = [&]() {
    r->outcomeTargeted = 1;
    if (w.DfmOverLimit(nOpponent)) r->outcomeOverLimit = 1;
  };
  // With no aircraft to ask, the opponent's condition decides: still there gives outcome A,
  // destroyed while targeting this pilot gives the targeted outcome. Otherwise the result code
  // decides, and other codes count as targeted if the opponent was aiming at this pilot.
  if (nCode == COrv7RadioWorld::kNoPlayerAircraft) {
    if (opponent.IsDestroyed()) {
      if (opponent.targetId == nPilot) targeted();
    } else {
      r->outcomeA = 1;
    }
  } else if (nCode == 3 || nCode == 5) {
    r->outcomeA = 1;
  } else if (nCode == 4) {
    r->outcomeCode4 = 1;
  } else if (nCode != COrv7RadioWorld::kNoDfmPlayer && opponent.targetId == nPilot) {
    targeted();
  }
  // OnPursuitLock measures its one-second window from here.
  r->pursuitEndTime = fNow;
}

// Escapes use the same two time fields as pursuits: start time while running, duration after
// OnEscapeEnd.
void COrv7RadioManager::OnEscapeStart(int32_t nPilot) {
  SRadioPilotDfm* r = PilotDfm(nPilot);
  if (!r) return;
  ++r->escapeCount;
  r->pursuitTime = GetClock();
  r->pursuitEndTime = 0.0f;
}

void COrv7RadioManager::OnEscapeEnd(int32_t nPilot) {
  SRadioPilotDfm* r = PilotDfm(nPilot);
  if (!r) return;
  const float fNow = GetClock();
  r->pursuitTime = fNow - r->pursuitTime;
  r->pursuitEndTime = fNow;
}

void COrv7RadioManager::SetTargetFlag(int32_t nObject, int32_t nValue) {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj o;
  if (!w.GetObj(nObject, &o)) return;
  SRadioPilotDfm* r = nullptr;
  // Player objects, kind 13 and bots are looked up as pilots themselves. For another object the
  // record belongs to the pilot it targets, or failing that to the first of its four held targets
  // that has one.
  if (o.isPlayer || o.kind == 13 || o.isBot) {
    r = PilotDfm(nObject);
  } else if (o.hasDfm) {
    r = PilotDfm(w.DfmTarget(nObject));
    for (int32_t i = 0; i < 4 && !r; ++i) r = PilotDfm(w.DfmHeldTarget(nObject, i));
  }
  if (!r) return;
  r->targetFlag = nValue;
  // The time is noted when the flag is cleared, not when it is set.
  if (nValue == 0) r->targetFlagTime = GetClock();
}

void COrv7RadioManager::OnPlayerFire(uint32_t uArms, int32_t nShooter, int32_t nTarget, uint32_t uWeapon) {
  const uint8_t uSlot = static_cast<uint8_t>(m_nFrameSlot);
  for (COrv7RadioObjContainer& c : m_containers)
    c.OnShotFired(uArms, nShooter, nTarget, static_cast<uint8_t>(uWeapon), uSlot);
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  // Containers hear of all shots, but the ammunition marks below concern the local player. The
  // test for a negative id keeps an unknown shooter from matching an absent player.
  if (nShooter < 0 || nShooter != w.PlayerId()) return;
  uint32_t uId = 0, uState = 0;
  for (int32_t i = 0; i < 3 && w.SpecialWeapon(i, &uId, &uState); ++i) {
    if (uId != uWeapon) continue;
    // The first special weapon is marked when its state is 0, the other two when theirs is not 0.
    if (i == 0 ? uState == 0 : uState != 0) {
      m_situation.specialAmmoUsed[i] = 1;
      m_situation.specialAmmoSlot[i] = uSlot;
    }
    break;
  }
}

void COrv7RadioManager::OnShotRemoved(uint32_t uArms) {
  for (COrv7RadioObjContainer& c : m_containers) c.OnShotRemoved(uArms);
}

void COrv7RadioManager::OnImpact(int32_t nAttacker, int32_t nVictim, uint32_t uKind) {
  const uint8_t uSlot = static_cast<uint8_t>(m_nFrameSlot);
  for (COrv7RadioObjContainer& c : m_containers) c.OnDamage(nAttacker, nVictim, static_cast<uint8_t>(uKind), uSlot);
}

void COrv7RadioManager::OnOnlineSpecial(int32_t nObject, int32_t nKind) {
  if (COrv7RadioOnlineContainer* p = Online()) p->OnSpecial(nObject, nKind, GetClock());
}
void COrv7RadioManager::OnOnlineObjectEvent(int32_t nObject, int32_t nKind) {
  if (COrv7RadioOnlineContainer* p = Online()) p->OnObjectEvent(nObject, nKind, GetClock());
}
void COrv7RadioManager::OnOnlineTeamEvent(uint32_t uTeam, int32_t nKind) {
  if (COrv7RadioOnlineContainer* p = Online()) p->OnTeamEvent(uTeam, nKind, GetClock());
}
void COrv7RadioManager::OnOnlineSpawn(int32_t nObject) {
  if (COrv7RadioOnlineContainer* p = Online()) p->OnSpawn(nObject, GetClock());
}
void COrv7RadioManager::OnBattleEnd(int32_t nKind) {
  if (COrv7RadioOnlineContainer* p = Online()) p->battleEndKind = nKind;
}

// Runs once in ten frames, in slot 0. RollPilots moves the counts to the Prev fields at the end of
// the cycle, so the Prev fields describe the last complete cycle.
void COrv7RadioManager::SamplePilots() {
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  const bool bCoop = COrv7PlayMode::IsOnlineCoop();
  for (int32_t i = 0; i < (bCoop ? SRadioSituation::kPilots : 1); ++i) {
    const int32_t nPilot = bCoop ? w.MemberSlotObj(i) : w.PlayerId();
    SRadioPilotDfm* r = PilotDfm(nPilot);
    SRadioObj o, h;
    if (!r || !w.GetObj(nPilot, &o) || !o.hasDfm) continue;
    if (o.dfmFlags & 0x4) {
      uint8_t uHeld = 0;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t nHeld = w.DfmHeldTarget(nPilot, k);
        if (nHeld < 0) continue;
        ++uHeld;
        // Counts those held targets that have flag 0x1 set themselves.
        if (w.GetObj(nHeld, &h) && h.hasDfm && (h.dfmFlags & 0x1)) ++r->flaggedHoldCount;
      }
      r->holdCount = uHeld;
      r->armsByte = w.ArmsSampleByte();
    }
    if (o.dfmFlags & 0x2) {
      float fGauge = 1.0f;
      uint8_t uByte = 0;
      // On failure both values are set again, so a half-filled answer cannot get through.
      if (!w.DfmPlayerGauge(nPilot, &fGauge, &uByte)) {
        fGauge = 1.0f;
        uByte = 0;
      }
      r->dfmGauge = fGauge;
      r->dfmByte = uByte;
    }
  }
}

void COrv7RadioManager::RollPilots() {
  for (SRadioPilotDfm& r : m_situation.pilotDfm) {
    // The slot has just wrapped from 9 to 0, ending a cycle.
    if (m_nFrameSlot == 0) {
      r.holdCountPrev = r.holdCount;
      r.armsBytePrev = r.armsByte;
      r.flaggedHoldCountPrev = r.flaggedHoldCount;
      r.holdCount = r.armsByte = r.flaggedHoldCount = 0;
      r.dfmGauge = 0.0f;
    }
    // 255 lies outside the slots 0 to 9, so a cleared stamp matches nothing.
    if (r.outcomeSlot == m_nFrameSlot) {
      r.outcomeA = r.outcomeTargeted = r.outcomeOverLimit = r.outcomeCode4 = 0;
      r.outcomeSlot = 255;
    }
  }
  for (int32_t i = 0; i < 3; ++i) {
    if (m_situation.specialAmmoSlot[i] != m_nFrameSlot) continue;
    m_situation.specialAmmoUsed[i] = 0;
    m_situation.specialAmmoSlot[i] = 255;
  }
}

void COrv7RadioManager::OnOnlineTimesReset() {
  COrv7RadioOnlineContainer* p = Online();
  if (!p) return;
  p->Reset();
  // Spawn times are set after the container's own reset, so that ages count from this moment.
  const float fNow = GetClock();
  for (SRadioOnlineSlot& slot : p->slots) slot.spawnTime = fNow;
}

void COrv7RadioManager::OnSlotAdvanced() {
  SRadioSituation& s = m_situation;
  if (s.focusSlot == m_nFrameSlot) {
    s.focusSucceeded = s.focusFailed = 0;
    s.focusSlot = 255;
  }
  if (s.markSlot == m_nFrameSlot) {
    s.friendlyKill = s.flareReleased = 0;
    s.markSlot = 255;
  }
}

// Rebuilds the 25 flags from nothing; without a player object they all stay 0. Entries 0 to 4 tell
// whether any threat is within each range, the next three groups of five say the same for classes
// 1 to 3, 20 to 23 repeat this for the radar range, and 24 means targetable on screen.
void COrv7RadioManager::ScanThreats() {
  SRadioSituation& s = m_situation;
  for (uint8_t& b : s.missionStatus) b = 0;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  SRadioObj player, o;
  if (!w.GetObj(w.PlayerId(), &player)) return;
  const bool bMissionRules = COrv7PlayMode::IsMissionRules();
  for (int32_t u = 0; u < w.UnitCount(); ++u) {
    if (!w.UnitExists(u) || !w.UnitActive(u)) continue;
    const uint32_t uTeam = w.UnitTeam(u);
    // Mission rules look at team 2 alone; otherwise any team but the player's counts.
    if (bMissionRules ? uTeam != 2 : uTeam == player.team) continue;
    const int32_t nMembers = w.UnitMemberCount(u);
    for (int32_t m = 0; m < nMembers; ++m) {
      if (!w.GetObj(w.UnitMember(u, m), &o) || o.IsDestroyed() || !o.IsActive()) continue;
      if ((o.classFlags & (0x4u | 0x10000000u)) || o.type == 0 || o.type == 11) continue;
      const int32_t nClass = (o.stateFlags & 0x1) ? 1 : (o.stateFlags & 0x2) ? 2 : o.kind == 8 ? 3 : 0;
      const float dx = o.x - player.x, dy = o.y - player.y, dz = o.z - player.z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      for (int32_t r = 0; r < 5; ++r) {
        if (d2 > kThreatRanges[r] * kThreatRanges[r]) continue;
        s.missionStatus[r] = 1;
        // A class 2 object within range index 1 sets entries 1 and 11. Class 0 has no group of its
        // own.
        if (nClass) s.missionStatus[5 * nClass + r] = 1;
      }
      if (d2 <= m_fRadarRange * m_fRadarRange) {
        s.missionStatus[20] = 1;
        if (nClass) s.missionStatus[20 + nClass] = 1;
      }
      // Once the flag is set the on-screen test is skipped for the remaining objects.
      if (d2 <= 4500.0f * 4500.0f && !s.missionStatus[24] && w.IsTargetableOnScreen(o.id)) s.missionStatus[24] = 1;
    }
  }
}

void COrv7RadioManager::ScanArea() {
  COrv7MissionWorld::Player p;
  const COrv7MissionControl* pBase =
      g_pMissionManager != nullptr ? g_pMissionManager->m_state.GetFlightMissionControl() : nullptr;
  if (!pBase || !COrv7MissionWorld::Get().GetPlayer(&p)) return;
  const auto& fc = static_cast<const COrv7FlightMissionControl&>(*pBase);
  SRadioSituation& s = m_situation;
  // The point reached in ten seconds on the present course: at speed 200 it lies 2000 units ahead
  // for level flight. The area margin is taken there, so outsideArea warns before the border is
  // crossed.
  const float fx = p.position.x + p.forward.x * p.fSpeed * 10.0f;
  const float fz = p.position.z + p.forward.z * p.fSpeed * 10.0f;
  s.areaDistance = RadioAreaDistance(fc, fx, fz);
  s.outsideArea = s.areaDistance <= 0.0f ? 1 : 0;
  const COrv7RadioWorld& w = COrv7RadioWorld::Get();
  auto ground = [&](float x, float z) {
    const float g = w.GroundHeight(x, z);
    // A ground height that is not finite counts as 0, which keeps the heights usable in
    // comparisons.
    return std::isfinite(g) ? g : 0.0f;
  };
  s.heightAboveGround = p.position.y - ground(p.position.x, p.position.z);
  // Half a second of flight; the ground is sampled under the predicted point, so rising terrain
  // lowers the result.
  const float f = p.fSpeed * 0.5f;
  s.predictedHeight = p.position.y + p.forward.y * f -
                      ground(p.position.x + p.forward.x * f, p.position.z + p.forward.z * f);
}

float RadioAreaDistance(const COrv7FlightMissionControl& fc, float fX, float fZ) {
  const int32_t n = fc.GetAreaRectCount();
  if (n == 0) {
    const float* b = fc.m_afAreaBounds;
    // The bounds are low x, low z, high x, high z. The result is the distance to the nearest side,
    // negative outside: with bounds 0, 0, 1000, 500 the point (900, 100) gives 100, and (1050,
    // 100) gives -50.
    return std::min(std::min(fX - b[0], b[2] - fX), std::min(fZ - b[1], b[3] - fZ));
  }
  float fBest = 3.4028235e38f;
  for (int32_t i = 0; i < n; ++i) {
    const COrv7FlightMissionControl::AreaRect& r = *fc.GetAreaRect(i);
    const float dx = fX - r.fX, dz = fZ - r.fZ;
    // Turning the offset back by the rectangle's angle lines it up with the sides, so half the
    // size minus the offset is the margin: width 400 and lx = 150 leave 50.
    const float c = std::cos(-r.fAngle), sn = std::sin(-r.fAngle);
    const float lx = dx * c - dz * sn, lz = dx * sn + dz * c;
    fBest = std::min(fBest, std::min(r.fWidth * 0.5f - std::fabs(lx), r.fDepth * 0.5f - std::fabs(lz)));
  }
  return fBest;
}
