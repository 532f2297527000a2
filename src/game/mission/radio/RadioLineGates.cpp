/*
 * Decides whether a radio line may be committed, kept waiting or swapped for a variant, and
 * applies its effects on commit, start and end. The line's state carries the steps: Commit stamps
 * commitTime, from which StillValid measures the wait, and OnPlayed sets endTime, which OnEnd
 * hands to the group leader, so OnPlayed must run before OnEnd. Grouped lines use their first
 * member's state for repeat counts and, for kind 1, the gap after an end. Mutes and chance
 * percentages live in the manager and so affect later lines too.
 */
#include "game/mission/radio/RadioLineGates.h"

#include <cfloat>

#include "core/NameHash.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventParts.h"
#include "game/mission/radio/RadioWorld.h"
#include "sound/SoundDirector.h"

namespace {
int32_t RadioMissionPhase() {
  const COrv7MissionControl* p = g_pMissionManager ? g_pMissionManager->m_state.GetMissionControl() : nullptr;
  return p ? p->GetPhase() : -1;
}
bool IsGrouped(const SRadioLine& line) {
  return (line.kind == 1 || line.kind == 2 || line.kind == 5) && line.group != SRadioLine::kNoGroup;
}

// The state of the line's group leader; the line's own state when it has no group.
SRadioLineState& LeaderState(COrv7RadioScriptSet& set, const SRadioLine& line, SRadioLineState& state) {
  // The leader is simply the first member, so reordering a group would move its shared counters to
  // another line.
  const std::vector<uint16_t>& members = set.GroupMembers(line.group);
  if (!IsGrouped(line) || members.empty()) return state;
  SRadioLineState* p = set.State(members[0]);
  return p != nullptr ? *p : state;
}

void MuteAll(COrv7RadioManager& radio, bool bMute) {
  for (int32_t k = 0; k < COrv7RadioManager::kKinds; ++k) radio.m_anKindMuted[k] = bMute ? 1 : 0;
  // Kind 3 stays muted even when the call opens all the others.
  radio.m_anKindMuted[3] = 1;
}

// 1 mutes, 2 opens, and other values leave the kind as it is. The order matters: with
// muteKinds1and2 at 1 and muteKind2 at 2, kind 1 ends muted and kind 2 open.
void MuteSwitches(COrv7RadioManager& radio, const SRadioLine& line) {
  if (line.muteKind0 == 1 || line.muteKind0 == 2) radio.m_anKindMuted[0] = line.muteKind0 == 1;
  if (line.muteKinds1and2 == 1 || line.muteKinds1and2 == 2)
    radio.m_anKindMuted[1] = radio.m_anKindMuted[2] = line.muteKinds1and2 == 1;
  if (line.muteKind2 == 1 || line.muteKind2 == 2) radio.m_anKindMuted[2] = line.muteKind2 == 1;
}

// The stop modes: 1 always, 2 offline, 3 online, 4 in online co-op.
void StopByMode(COrv7RadioManager& radio, uint8_t uMode) {
  const bool bOnline = COrv7PlayMode::IsOnline();
  if (uMode == 1 || (uMode == 2 && !bOnline) || (uMode == 3 && bOnline) || (uMode == 4 && COrv7PlayMode::IsOnlineCoop()))
    radio.EndConversationsAndClear();
}

// The mission flags of that name key take the value.
void SetFlags(uint32_t uKey, int16_t nValue) {
  if (COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent()) p->SetMissionFlag(uKey, nValue);
}

void StartStatus(COrv7RadioManager& radio, const SRadioLine& line, const SRadioLineState& state) {
  if (line.statusCode == -1) return;
  radio.m_nStatusCode = line.statusCode;
  radio.m_uStatusSlot = state.senderSlot;
  radio.m_fStatusUntil = radio.GetClock() + static_cast<float>(line.statusSeconds);
}
}  // namespace

// Both id ranges lead to one set of classes, so 9 and 203 are both class 5. Unlisted ids share
// class 0. Results run from 0 to 14, and RadioLineMissionMask uses them as a bit number.
int32_t RadioMissionClass(int32_t nId) {
  static constexpr int8_t kClassOf3To19[17] = {1, 2, 0, 3, 4, 0, 5, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14};
  static constexpr int8_t kClassOf200To209[10] = {1, 2, 4, 5, 6, 8, 9, 10, 12, 14};
  if (nId >= 3 && nId <= 19) return kClassOf3To19[nId - 3];
  if (nId >= 200 && nId <= 209) return kClassOf200To209[nId - 200];
  return 0;
}

// gateTime is stamped on a pass alone, so refused tries do not push the next one back: after a
// pass at 10 s with an interval of 5, the gate opens again at 15 s. Kind 1 takes its end time from
// the group leader and has its play limit tested in RadioLineCommit instead.
bool RadioLineTimingGate(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                         SRadioLineState& state) {
  if (state.queuedCount != 0 || state.playing != 0) return false;
  const float fNow = radio.GetClock();
  if (line.retryInterval > 0.0f && fNow - state.gateTime < line.retryInterval) return false;
  if (line.minGapAfterEnd > 0.0f) {
    const SRadioLineState& s = line.kind == 1 ? LeaderState(set, line, state) : state;
    if (s.endTime > 0.0f && fNow < s.endTime + line.minGapAfterEnd) return false;
  }
  if (line.kind != 1 && line.maxPlays != 0 && state.playCount >= line.maxPlays) return false;
  state.gateTime = fNow;
  return true;
}

bool RadioLineMissionMask(const COrv7RadioScriptSet& set, const SRadioLine& line) {
  if (set.SetIndex() == 1) return true;
  const int32_t nClass = RadioMissionClass(COrv7PlayMode::GetCurrentMissionId());
  return ((line.missionMask >> nClass) & 1u) != 0;
}

// The repeat is counted before the roll, so a line refused by chance or by a later test has still
// used one up; 255 means no limit. RadioLineOnDropped sets the count back to 0.
bool RadioLineCommit(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                     SRadioLineState& state) {
  if (line.maxRepeats != 255) {
    if (IsGrouped(line)) state.repeatCount = LeaderState(set, line, state).repeatCount;
    if (state.repeatCount >= line.maxRepeats) return false;
    ++state.repeatCount;
  }
  const float fRoll = static_cast<float>(radio.RandomBelow(100)) * 0.01f;
  float fChance = static_cast<float>(line.chance) * 0.01f;
  // For kind 2 the three percentages are added up as a factor: 40, 10 and 0 give 0.5, which turns
  // a chance of 80 into 0.4. A sum above 100 raises the chance.
  if (line.kind == 2) {
    const uint8_t* p = radio.m_auChancePercent;
    fChance *= static_cast<float>(p[0]) * 0.01f + static_cast<float>(p[1]) * 0.01f + static_cast<float>(p[2]) * 0.01f;
  }
  if (fRoll > fChance) return false;
  static const uint32_t kMs08Line = CalcCrc32("ms08_2181");
  if (set.SetIndex() == 0 && line.kind != 3 && !radio.IsTalkerAvailable(0, line)) return false;
  if (set.SetIndex() == 1 && COrv7PlayMode::IsOnlineCoop() && COrv7PlayMode::GetCurrentMissionId() == 203 &&
      RadioMissionPhase() == 3 && line.name == kMs08Line && !radio.IsTalkerAvailable(1, line))
    return false;
  // The limit is read from the line's own state, as the state passed in can belong to another
  // line.
  if (line.kind == 1 && line.maxPlays != 0) {
    const SRadioLineState* pOwn = set.State(line.index);
    if (pOwn != nullptr && pOwn->playCount >= line.maxPlays) return false;
  }
  // The last point of refusal. From ClearQueue on, other lines are cancelled, stopped or muted, so
  // a test added further down could silence them for a line that is then refused.
  if (line.queueMode == 3)
    radio.ClearQueue();
  else if (line.queueMode != 2 && line.kind != 5 && !radio.IsKindAllowed(line, state))
    return false;
  if (line.cancelLine != SRadioLine::kNoLine) {
    if (SRadioLineState* p = set.State(line.cancelLine)) radio.CancelLine(*p);
  }
  if (line.cancelGroup != SRadioLine::kNoLine) {
    for (uint16_t m : set.GroupMembers(line.cancelGroup))
      if (SRadioLineState* p = set.State(m)) radio.CancelLine(*p);
  }
  StopByMode(radio, line.stopMode);
  if (line.important != 0 && !(COrv7PlayMode::IsOnlineCoop() && line.important == 2 && line.kind != 0)) {
    MuteAll(radio, true);
    radio.EndOwnLinesAndClear();
  }
  // Runs after MuteAll so that an important line can reopen single kinds it has just muted.
  MuteSwitches(radio, line);
  if (state.requestMode == 0 && line.startFlagKey != 0 && COrv7PlayMode::IsPilotMission())
    SetFlags(line.startFlagKey, line.startFlagValue);
  if (COrv7PlayMode::IsMissionRules()) state.phase = static_cast<uint8_t>(RadioMissionPhase());
  state.commitTime = radio.GetClock();
  return true;
}

// Has the queue, stop and mute effects of a commit but no test that can refuse. It neither sets
// flags nor stamps commitTime, and an important line mutes the rest even in co-op.
void RadioLineOnForced(COrv7RadioManager& radio, const SRadioLine& line, SRadioLineState& state) {
  if (line.queueMode == 3) radio.ClearQueue();
  StopByMode(radio, line.stopMode);
  if (line.important != 0) {
    MuteAll(radio, true);
    radio.EndOwnLinesAndClear();
  }
  MuteSwitches(radio, line);
  StartStatus(radio, line, state);
}

// Forced requests, with a nonzero requestMode, pass untested. A maxWait of FLT_MAX means no limit;
// with 5 and a commit at 20 s, the line still holds at 25 s and fails after that.
bool RadioLineStillValid(COrv7RadioManager& radio, const SRadioLine& line, const SRadioLineState& state) {
  if (state.requestMode != 0) return true;
  if (line.ownTalkerMode == 2 && radio.GetLocalTalker() != line.talker) return false;
  if (line.maxWait != FLT_MAX && radio.GetClock() - state.commitTime > line.maxWait) return false;
  if (line.skipTalkerChecks == 0 && line.important == 0 && (!radio.IsVoiceFresh(line) || !radio.CheckTalkerRepeat(line)))
    return false;
  return true;
}

void RadioLineOnDropped(COrv7RadioScriptSet& set, const SRadioLine& line, SRadioLineState& state) {
  if (state.skipDropOnce != 0) {
    state.skipDropOnce = 0;
    return;
  }
  if (line.maxRepeats == 255) return;
  state.repeatCount = 0;
  // The leader's count must be cleared too, because the next commit of a grouped line copies it
  // over the line's own.
  if (IsGrouped(line)) LeaderState(set, line, state).repeatCount = 0;
}

// Rolls a variant class, then draws evenly among the bag's lines of that class. The bag is filled
// again when it holds none of the class, and RadioLineOnPlayed takes lines out, which holds off
// repeats. If no line fits, the requested one is returned; an ungrouped line gives kNoLine.
uint16_t RadioLineChooseVariant(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                                SRadioLineState& state) {
  std::vector<uint16_t>* pBag = set.Candidates(line.group);
  if (!IsGrouped(line) || pBag == nullptr) return SRadioLine::kNoLine;
  const uint32_t r = radio.RandomBelow(100);
  const uint8_t* p = radio.m_auChancePercent;
  const uint32_t uSum = static_cast<uint32_t>(p[0]) + p[1] + p[2];
  // Percentages 60, 30 and 30 give t = 6000 / 120 = 50, so rolls 0 to 50 choose class 0. A zero
  // sum is caught before the division.
  const uint32_t t = uSum == 0 ? 0 : p[0] * 100u / uSum;
  const uint8_t uClass = r <= t ? 0 : 1;
  auto lineOf = [&](uint16_t i) -> const SRadioLine& { return *set.Line(i); };
  bool bAny = false;
  for (uint16_t i : *pBag) bAny = bAny || lineOf(i).variantClass == uClass;
  if (!bAny) {
    for (uint16_t m : set.GroupMembers(line.group)) {
      if (pBag->size() >= COrv7RadioScriptSet::kMaxCandidates) break;
      const SRadioLine& member = lineOf(m);
      if (member.kind == 2 && (!radio.IsTalkerAvailable(set.SetIndex(), member) || !RadioLineMissionMask(set, member)))
        continue;
      if (member.ownTalkerMode == 2 && radio.GetLocalTalker() != member.talker) continue;
      if (member.kind == 1 && member.maxPlays != 0 && set.State(m)->playCount >= member.maxPlays) continue;
      pBag->push_back(m);
    }
  }
  uint16_t auPick[COrv7RadioScriptSet::kMaxCandidates];
  uint32_t n = 0;
  for (uint16_t i : *pBag) {
    if (n >= COrv7RadioScriptSet::kMaxCandidates) break;
    const uint8_t c = lineOf(i).variantClass;
    // Class 255 fits either roll, though it does not count above as a reason to leave the bag
    // unfilled.
    if (c == uClass || c == 255) auPick[n++] = i;
  }
  if (n == 0) return line.index;
  const uint16_t uChosen = auPick[radio.RandomBelow(n)];
  // RadioLineOnStart reads setNumber to decide whether the host reports the line, so the chosen
  // variant has to carry it.
  if (SRadioLineState* p = set.State(uChosen)) p->setNumber = state.setNumber;
  return uChosen;
}

bool RadioLineOnStart(COrv7RadioManager& radio, const SRadioLine& line, SRadioLineState& state) {
  // The host tells the members which line of the mission's set it plays.
  if (COrv7PlayMode::IsOnlineCoop() && COrv7PlayMode::HasAuthority() && state.setNumber == 1 && line.queueMode != 4)
    COrv7MissionOnlineEvent::SendRadioPlayData(line.index, 1, COrv7RadioWorld::Get().LocalSlot());
  if (line.musicAtStart != 255) COrv7SoundDirector::GetInstance().OnMusicEvent(line.musicAtStart);
  if (line.vibration != 255) COrv7RadioWorld::Get().PlayVibration(line.vibration);
  StartStatus(radio, line, state);
  return true;
}

// A kind 1 line may have played on another line's state, so its details are copied to its own
// state, which is the one marked finished. endTime goes to the state passed in.
void RadioLineOnPlayed(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                       SRadioLineState& state) {
  state.playing = 0;
  SRadioLineState* pOwn = line.kind == 1 ? set.State(line.index) : &state;
  if (pOwn != nullptr && pOwn != &state) {
    pOwn->setNumber = state.setNumber;
    pOwn->phase = state.phase;
    pOwn->talkerText = state.talkerText;
    pOwn->preCue = state.preCue;
  }
  if (pOwn != nullptr) pOwn->finished = 1;
  const float fNow = radio.GetClock();
  state.endTime = fNow;
  state.playerKind = COrv7RadioManager::kNoNode;
  if (IsGrouped(line)) {
    if (std::vector<uint16_t>* pBag = set.Candidates(line.group)) {
      for (auto it = pBag->begin(); it != pBag->end(); ++it) {
        if (set.Line(*it)->name != line.name) continue;
        // erase invalidates the iterator, so the loop must end here; one entry of that name is
        // removed per play.
        pBag->erase(it);
        break;
      }
    }
  }
  if (line.kind <= 2) {
    radio.m_nLastTagCode = line.tag;
    radio.m_fLastTagTime = fNow;
  }
}

void RadioLineOnEnd(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const SRadioLine& line,
                    SRadioLineState& state) {
  if (state.requestMode == 0 && line.endFlagKey != 0 && COrv7PlayMode::IsPilotMission() &&
      COrv7PlayMode::HasAuthority())
    SetFlags(line.endFlagKey, line.endFlagValue);
  for (int32_t i = 0; i < 3; ++i)
    if (line.newChance[i] != 255) radio.m_auChancePercent[i] = line.newChance[i];
  if (!(COrv7PlayMode::IsOnlineCoop() && line.kind == 2)) {
    if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) {
      if (line.important == 1) pHub->Raise(22);
      if (line.important == 2) pHub->Raise(23);
    }
  }
  if (line.muteAllAtEnd == 1 || line.muteAllAtEnd == 2) MuteAll(radio, line.muteAllAtEnd == 1);
  if (line.resetLine != SRadioLine::kNoLine) {
    if (SRadioLineState* p = set.State(line.resetLine)) p->PlayReset();
  }
  if (line.musicAtEnd != 255) COrv7SoundDirector::GetInstance().OnMusicEvent(line.musicAtEnd);
  // The timing gate reads the leader's endTime for kind 1, so without this copy the gap would not
  // hold across the group.
  if (IsGrouped(line)) LeaderState(set, line, state).endTime = state.endTime;
  // The status time starts afresh: 4 seconds begun at 50 s would end at 54 s, but a line ending at
  // 53 s extends it to 57 s.
  StartStatus(radio, line, state);
}
