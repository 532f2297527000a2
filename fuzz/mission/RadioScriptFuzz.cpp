// Radio script sets and talker tables from the mission pack (items 21 to 25): the input is cut
// into a set blob, a talker table, a world of objects and units with container events, and op
// records; a set that loads has every line evaluated and checked for exclusions, every record of
// its tables read to its checked size, every op run with fuzzed operands over the fuzzed world
// and container states, the set played by the manager's line players for four seconds of frames
// with fuzzed requests, and its states reset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <cstring>
#include <map>

#include "common/FuzzInput.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScript.h"
#include "game/mission/radio/RadioWorld.h"

namespace {
void Check(bool b) {
  if (!b) std::abort();
}
// Smallest span in bytes that RecordSpan must report for a record, indexed by table number. The
// loop that uses it starts at table 1, so entry 0 only keeps the numbering aligned.
constexpr size_t kMinRecord[9] = {0, 4, 4, 8, 48, 24, 12, 12, 4};

// Objects of 24 bytes each: id (2), flags, team, class, category, target, position; units of
// members named by the bytes that follow.
struct FuzzWorld : COrv7RadioWorld {
  // Keyed by the masked id from the input, so a later object with the same id replaces the earlier
  // one.
  std::map<int32_t, SRadioObj> objs;
  std::vector<std::vector<int32_t>> units;
  int32_t player = -1;
  // Sixteen signed input bytes serving two purposes: MemberSlotObj returns them as object numbers,
  // and the score, domination and weapon queries below take their values from the same entries.
  int32_t slots[16] = {};
  int32_t ObjSlotCount() const override { return 2048; }
  bool GetObj(int32_t n, SRadioObj* p) const override {
    auto it = objs.find(n);
    if (it == objs.end()) return false;
    *p = it->second;
    return true;
  }
  int32_t PlayerId() const override { return player; }
  int32_t MemberSlotObj(int32_t n) const override { return n >= 0 && n < 16 ? slots[n] : -1; }
  int32_t UnitCount() const override { return static_cast<int32_t>(units.size()); }
  bool UnitExists(int32_t n) const override { return n >= 0 && n < UnitCount(); }
  bool UnitActive(int32_t n) const override { return UnitExists(n); }
  uint32_t UnitTeam(int32_t n) const override { return static_cast<uint32_t>(n & 3); }
  uint32_t UnitTalkerKey(int32_t n) const override { return static_cast<uint32_t>(n); }
  // Gives 0 for a missing unit. UnitMember relies on this: its bound test then fails before
  // units[n] is indexed.
  int32_t UnitMemberCount(int32_t n) const override { return UnitExists(n) ? static_cast<int32_t>(units[n].size()) : 0; }
  int32_t UnitMember(int32_t n, int32_t i) const override {
    return i >= 0 && i < UnitMemberCount(n) ? units[n][i] : -1;
  }
  bool UnitPosition(int32_t n, float* p) const override {
    if (!UnitExists(n)) return false;
    p[0] = p[1] = p[2] = static_cast<float>(n);
    return true;
  }
  int32_t PointLimit() const override { return slots[1] & 15; }
  // Wraps to 0..15. With slots[2] at 3, player 2 has (14 + 3) & 15 = 1 point.
  int32_t Point(int32_t n) const override { return (n * 7 + slots[2]) & 15; }
  int32_t Rank(int32_t n) const override { return (n + slots[3]) & 3; }
  // Deliberately leaves the valid slot range on both sides: rank 1 gives -8 to 23, so callers must
  // bound the answer before using it as one of 16 slots.
  int32_t FindPlayerByRank(int32_t r) const override { return r - 1 + (slots[4] & 31) - 8; }
  // Ranges from -1 to 6, so a negative count and an empty list both occur.
  int32_t DominationBaseCount() const override { return (slots[5] & 7) - 1; }
  int32_t DominationBaseUnit(int32_t n) const override { return n * 3 - (slots[6] & 3); }
  int32_t ArmsClass(uint32_t u) const override { return static_cast<int32_t>(u & 3); }
  bool IsArmsLive(uint32_t u) const override { return (u & 4) != 0; }
  // DFM components, weapon sets, lock-ons and texts read from the objects' fuzzed fields.
  const SRadioObj* Find(int32_t n) const {
    auto it = objs.find(n);
    return it == objs.end() ? nullptr : &it->second;
  }
  // Bits 4 to 7 of dfmFlags stand for held targets 0 to 3. With dfmFlags 0x20 only i = 1 answers,
  // with targetId + 1. Bit 4 also drives IsManeuverPlaying, so the two answers are linked.
  int32_t DfmHeldTarget(int32_t n, int32_t i) const override {
    const SRadioObj* o = Find(n);
    return o && i >= 0 && i < 4 && (o->dfmFlags >> (4 + i)) & 1 ? o->targetId + i : -1;
  }
  int32_t DfmTarget(int32_t n) const override { return Find(n) ? Find(n)->targetId : -1; }
  bool DfmMarker(int32_t n) const override { return Find(n) && (Find(n)->controlFlags & 2); }
  bool DfmOverLimit(int32_t n) const override { return Find(n) && (Find(n)->controlFlags & 4); }
  // Yields -2 to 5 for an object that exists, and the separate kNoPlayerAircraft code for one that
  // does not.
  int32_t DfmResultCode(int32_t n) const override { return Find(n) ? (Find(n)->kind & 7) - 2 : kNoPlayerAircraft; }
  // On false the outputs are left unwritten. damagePercent is a raw byte, so the gauge can reach
  // 2.55 rather than stopping at 1.
  bool DfmPlayerGauge(int32_t n, float* pGauge, uint8_t* pByte) const override {
    const SRadioObj* o = Find(n);
    if (!o || !(o->stateFlags & 4)) return false;
    *pGauge = o->damagePercent / 100.0f;
    *pByte = static_cast<uint8_t>(o->category);
    return true;
  }
  uint8_t ArmsSampleByte() const override { return static_cast<uint8_t>(slots[7]); }
  void NpcStates(int32_t n, uint32_t* pA, uint32_t* pB) const override {
    const SRadioObj* o = Find(n);
    *pA = o ? o->dfmFlags : 0;
    *pB = o ? static_cast<uint32_t>(o->kind) : 0;
  }
  // Uses slots 8 to 10 for the weapons and 11 to 13 for their states. A negative slot byte turns
  // into a very large unsigned weapon number.
  bool SpecialWeapon(int32_t i, uint32_t* pWeapon, uint32_t* pState) const override {
    if (i < 0 || i >= 3) return false;
    *pWeapon = static_cast<uint32_t>(slots[8 + i]);
    *pState = static_cast<uint32_t>(slots[11 + i]) & 1;
    return true;
  }
  // Answers only for player objects and slots 0 to 3. The remaining count goes up to 31 but the
  // capacity only to 15, so a slot may hold more than its capacity.
  bool WeaponSlot(int32_t n, int32_t i, SRadioWeaponSlot* pOut) const override {
    const SRadioObj* o = Find(n);
    if (!o || !o->isPlayer || i < 0 || i > 3) return false;
    pOut->kind = i;
    pOut->ready = o->stateFlags & 1;
    pOut->selected = (o->stateFlags >> 1) & 1;
    pOut->gauge = o->damagePercent / 100.0f;
    pOut->remaining = static_cast<uint32_t>(o->category);
    pOut->capacity = static_cast<uint32_t>(o->aircraftClass);
    pOut->weaponCode = static_cast<uint32_t>(o->aircraftClass + 6);
    return true;
  }
  bool IsFiring(int32_t n) const override { return Find(n) && (Find(n)->controlFlags & 1); }
  // Has three outcomes: -1 when n is not a player object, otherwise 0 or 1. A negative t asks
  // whether there is a lock at all (bit 0 of dfmFlags), any other t whether that object is the
  // target.
  int32_t LockOnHolds(int32_t n, int32_t t) const override {
    const SRadioObj* o = Find(n);
    if (!o || !o->isPlayer) return -1;
    return t < 0 ? (o->dfmFlags & 1) : t == o->targetId;
  }
  int32_t LockCandidate(int32_t n, int32_t i) const override {
    const SRadioObj* o = Find(n);
    return o && o->isPlayer && i >= 0 && i < 3 ? o->targetId + i : -1;
  }
  bool DfmAsmCondition(int32_t n) const override { return Find(n) && (Find(n)->dfmFlags & 8); }
  bool IsManeuverPlaying(int32_t n) const override { return Find(n) && (Find(n)->dfmFlags & 16); }
  // The modulo and the subtraction give -1 to 0xF8FE, so the negative answer is covered too.
  int32_t LineTextLead(uint32_t u) const override { return static_cast<int32_t>(u % 0xF900u) - 1; }
  void PlayVibration(uint32_t u) override { fuzzinput::g_uSink = fuzzinput::g_uSink + u; }
};

// Fills the world from one item by moving a cursor through it. When the bytes run out it returns
// and keeps what was built so far, so a short item gives a smaller world, not a failure.
void BuildWorld(FuzzWorld& w, const std::vector<uint8_t>& b) {
  size_t i = 0;
  // Hands out the next n bytes, or null without moving the cursor, so a smaller request can still
  // succeed after a larger one was refused.
  auto take = [&](size_t n) -> const uint8_t* {
    if (i + n > b.size()) return nullptr;
    const uint8_t* p = b.data() + i;
    i += n;
    return p;
  };
  // Byte 0 is the player, 1 to 16 the slots, 17 and 18 the object and unit counts. Without a whole
  // head the world keeps its defaults: no player, no objects, no units.
  const uint8_t* head = take(20);
  if (!head) return;
  w.player = static_cast<int8_t>(head[0]);
  for (int k = 0; k < 16; ++k) w.slots[k] = static_cast<int8_t>(head[1 + k]);
  const uint8_t nObjs = head[17] & 63, nUnits = head[18] & 15;
  for (uint8_t k = 0; k < nObjs; ++k) {
    const uint8_t* p = take(24);
    if (!p) return;
    SRadioObj o;
    // Eleven bits keep the id below the 2048 that ObjSlotCount reports.
    const int32_t id = RadioLoad16(p) & 0x7FF;
    o.id = static_cast<uint16_t>(id);
    o.stateFlags = p[2];
    o.lifeFlags = p[3] & 0x81;
    // The byte is placed in both the top and the bottom eight bits, so 0x05 becomes 0x05000005 and
    // flags at either end get exercised.
    o.controlFlags = static_cast<uint32_t>(p[4]) << 24 | p[4];
    o.activeFlags = p[5];
    o.team = p[6] & 3;
    o.aircraftClass = p[7] & 15;
    o.category = p[8] & 31;
    o.kind = p[9] & 15;
    // Left unmasked, so it may be negative or name an object that is not in the world.
    o.targetId = static_cast<int16_t>(RadioLoad16(p + 10));
    o.attackerId = static_cast<int8_t>(p[16]);
    o.isPlayer = p[12] & 1;
    o.inDfm = p[12] & 2;
    o.hasDfm = p[12] & 4;
    o.dfmFlags = p[13];
    o.unitIndex = static_cast<int8_t>(p[14]);
    o.onlineSlot = static_cast<int8_t>(p[15]);
    o.talkerName = p[16];
    // The four bytes are copied as a bit pattern, so x can be any float, including infinities and
    // NaN.
    uint32_t u = RadioLoad32(p + 17);
    std::memcpy(&o.x, &u, 4);
    o.y = static_cast<float>(p[21]) * 10.0f;
    o.z = static_cast<float>(static_cast<int8_t>(p[22])) * 100.0f;
    o.damagePercent = static_cast<float>(p[23]);
    // A last byte of 255 makes the ground height NaN; all other values put the ground at 0.
    o.groundHeight = p[23] == 255 ? __builtin_nanf("") : 0.0f;
    w.objs[id] = o;
  }
  for (uint8_t k = 0; k < nUnits; ++k) {
    const uint8_t* p = take(1);
    if (!p) return;
    std::vector<int32_t> members;
    // Members are arbitrary signed ids and need not exist in objs. If the bytes run out, the unit
    // simply has fewer members than its byte asked for.
    for (uint8_t m = 0; m < (p[0] & 7); ++m)
      if (const uint8_t* q = take(2)) members.push_back(static_cast<int16_t>(RadioLoad16(q)));
    w.units.push_back(members);
  }
}

// Container and online events, then every op with fuzzed operands.
void RunOps(COrv7RadioManager& radio, COrv7RadioScriptSet& set, const COrv7RadioTalkerTable* pTalkers,
            const std::vector<uint8_t>& world, const std::vector<uint8_t>& ops) {
  // Container 1 goes with the local set, which is also number 1. The caller releases the container
  // afterwards, since the manager outlives that set.
  COrv7RadioObjContainer& box = radio.m_containers[1];
  box.Bind(set);
  // Reads the item that built the world a second time, from its start, as up to 64 events of 8
  // bytes: a kind, two signed object numbers and three parameter bytes.
  for (size_t i = 0; i + 8 <= world.size() && i < 8 * 64; i += 8) {
    const uint8_t* p = world.data() + i;
    const int32_t a = static_cast<int16_t>(RadioLoad16(p + 1)), b = static_cast<int16_t>(RadioLoad16(p + 3));
    switch (p[0] & 31) {
      case 0: box.OnShotFired(RadioLoad16(p + 5), a, b, p[7], p[7] % 10); break;
      case 1: box.OnShotRemoved(RadioLoad16(p + 5)); break;
      case 2: box.OnDamage(a, b, p[5], p[7] % 10); break;
      case 3: radio.OnObjDestroyed(a, b, p[5]); break;
      case 4: radio.OnTargetChanged(a, b); break;
      case 5: radio.OnObjAppear(a); radio.OnUnitGone(b); break;
      case 6: radio.OnUnitAppear(a); radio.OnObjGone(b); break;
      case 7: box.Step(p[5] % 10); break;
      case 8: radio.ShiftTalker(p[5], a); break;
      case 9:
        radio.OnFocusResult(a, p[5] & 1);
        radio.m_situation.pilotAsm[p[6] % 3].asmPilotId = static_cast<uint16_t>(b);
        radio.OnAsmStart(b, p[7]);
        if (p[5] & 2) radio.OnFlareReleased();
        break;
      case 10: {
        // Stays on for the remaining events and all the ops; the entry point turns it off again
        // for the next input.
        radio.m_bOnlineContainer = true;
        SRadioOnlineSlot* s = radio.m_online.Slot(a);
        if (s) {
          s->killTime = static_cast<float>(p[5]);
          s->deathTime = static_cast<float>(p[6]);
          s->scoreSeen = p[7];
        }
        radio.m_online.battleEndKind = p[7] & 7;
        break;
      }
      case 11: radio.m_situation.missionEndCode = p[5] & 7; radio.m_situation.missionStatus[p[6] % 25] = 1; break;
      case 12: radio.m_uQuerySlot = p[5]; radio.m_uQueryKind = p[6]; radio.m_uStatusSlot = p[7]; break;
      case 13: radio.SetExtraTalker(p[5], p[6] & 1); break;
      case 14: radio.ScanThreats(); break;
      case 16: radio.OnPursuitLock(a, b); break;
      case 17: radio.OnPursuitRelease(a, b); break;
      case 18: radio.OnEscapeStart(a); radio.OnEscapeEnd(b); break;
      case 19: radio.SetTargetFlag(a, p[5] & 1); break;
      case 20: radio.OnAsmEnd(a, p[5] & 1); break;
      case 21: radio.OnPlayerFire(RadioLoad16(p + 5), a, b, p[7]); break;
      case 22: radio.OnImpact(a, b, p[5]); radio.OnShotRemoved(p[6]); break;
      case 23: radio.m_situation.pilotDfm[p[6] % 3].pilotId = static_cast<uint16_t>(b); break;
      case 24:
        radio.m_nFrameSlot = p[5] % 10;
        radio.SamplePilots();
        radio.RollPilots();
        break;
      case 25:
        radio.m_bOnlineContainer = true;
        radio.OnOnlineSpecial(a, p[5] % 4);
        radio.OnOnlineObjectEvent(b, p[6] % 4);
        radio.OnOnlineTeamEvent(p[7] & 1 ? COrv7RadioOnlineContainer::kTeamA : p[7], p[5] & 3);
        radio.OnOnlineSpawn(a);
        radio.OnBattleEnd(p[6]);
        break;
      // Kinds 15 and 26 to 31 land here and change the play mode under which later events and ops
      // run. The entry point saved the mode words and puts them back.
      default: COrv7PlayMode::Set(p[5] & 1, (p[5] & 2) == 0, (p[5] & 4) != 0); break;
    }
  }
  // Shared by all ops below: kind and variantClass are rewritten for each op, while the state is
  // carried from one op to the next.
  SRadioLine line;
  SRadioLineState state;
  // Up to 512 records of 14 bytes: the op, three 32-bit operands and a byte describing the line.
  for (size_t i = 0; i + 14 <= ops.size() && i < 14 * 512; i += 14) {
    const uint8_t* p = ops.data() + i;
    SRadioCondition c;
    c.op = p[0] % 61;
    c.a = RadioLoad32(p + 1);
    c.b = RadioLoad32(p + 5);
    c.c = RadioLoad32(p + 9);
    // One byte supplies both fields: 0x85 is 133, so kind is 133 % 7 = 0 and variantClass is its
    // top bit, 1.
    line.kind = p[13] % 7;
    line.variantClass = p[13] >> 7;
    // A new context per op, so Result reflects this op alone. EvaluateOne takes just the
    // condition, which is why the line, state and talkers are set by hand.
    COrv7RadioCondition ctx(&radio, &box, &set);
    ctx.m_uLineKind = line.kind;
    ctx.m_pLine = &line;
    ctx.m_pState = &state;
    ctx.m_pTalkers = pTalkers;
    ctx.EvaluateOne(c);
    Check(ctx.Result() == 0 || ctx.Result() == 1);
  }
  box.ResetTracking();
}

uint32_t g_uDraw = 0;
// Stands in for the manager's random source with a running counter: from 0, Draw(3) gives 0, 1, 2,
// 0. The test for n avoids a modulo by zero.
uint32_t Draw(uint32_t n) { return n ? g_uDraw++ % n : 0; }

// The set loaded as sets 1 and 2 of the manager, then four seconds of frames with the players,
// each frame one request or change named by a byte of the ops.
void RunPlayers(COrv7RadioManager& radio, const std::vector<uint8_t>& blob, const std::vector<uint8_t>& ops) {
  // Returns before the global mission manager is swapped, so there is nothing to restore on this
  // path.
  if (!radio.LoadScriptSet(blob.data(), blob.size(), 1)) return;
  radio.LoadScriptSet(blob.data(), blob.size(), 2);
  // One mission object serves all inputs, so phase and time are set anew below. The global pointer
  // is saved here and must be restored after the frames.
  static COrv7MissionManager* s_pMission = new COrv7MissionManager();
  COrv7MissionManager* pSaved = g_pMissionManager;
  g_pMissionManager = s_pMission;
  s_pMission->m_state.m_nPhase = 2;
  s_pMission->m_fMissionTime = 0.0f;
  radio.m_pfnRandom = Draw;
  radio.BindObjects();
  const uint32_t n = radio.Set(1).LineCount();
  for (size_t f = 0; f < 240; ++f) {
    // The ops are reused cyclically when shorter than 240 bytes. The following byte is the
    // argument, so each byte serves as argument in one frame and as request in the next.
    const uint8_t b = ops.empty() ? 0 : ops[f % ops.size()];
    const uint8_t c = ops.size() > 1 ? ops[(f + 1) % ops.size()] : 0;
    // Null for a set without lines, which also avoids a modulo by zero; the requests that need a
    // line are then skipped.
    const SRadioLine* pLine = n ? radio.Set(1).Line(c % n) : nullptr;
    switch (b % 10) {
      case 0: if (pLine) radio.PlayLineByName(pLine->name, b & 0x10 ? 0 : 1); break;
      // The line number c is not reduced to the line count, so RequestLine also gets numbers past
      // the end. With b = 141 the request goes to set 2 with 8 as the last argument.
      case 1: radio.RequestLine(1 + (b >> 7), c, b >> 4); break;
      case 2: radio.ReplayLine(1, c); break;
      case 3: if (pLine) radio.StopTalker(pLine->talker); break;
      case 4: if (pLine) radio.ClearLineState(pLine->name); break;
      case 5: radio.StopAll(); break;
      case 6: s_pMission->m_state.m_nPhase = c % 9; break;
      case 7:
        // Bytes 250 to 255 are sent as 0xFFFF, a value a single byte could not otherwise reach.
        radio.RequestOnlineMessage(c % 17, b >> 4, static_cast<uint16_t>(c < 250 ? c : 0xFFFF));
        radio.FindOnlineMessageLine(b >> 4, c % 16);
        break;
      case 8: radio.m_nLastTagCode = c; break;
      default: if (pLine) radio.SetPlayerTalkerName(pLine->talker, (c & 1) != 0); break;
    }
    radio.Update(1.0f / 60.0f);
    for (int32_t k = 0; k < COrv7RadioManager::kPlayers; ++k) {
      const COrv7RadioPlayBase& p = radio.Player(k);
      // A player in any phase but 0 must hold both a line and its state; this is checked after
      // each update, whatever the request did.
      Check(p.phase <= 8 && (p.phase == 0 || (p.line != nullptr && p.state != nullptr)));
    }
    s_pMission->m_fMissionTime += 1.0f / 60.0f;
  }
  radio.ReleaseSets();
  // Releasing the sets must also stop the players, as their line and state pointers would
  // otherwise refer to released sets.
  for (int32_t k = 0; k < COrv7RadioManager::kPlayers; ++k) Check(!radio.Player(k).IsBusy());
  g_pMissionManager = pSaved;
}
}  // namespace

// Item 0 is the set blob, 1 the talker table, 2 the world and its events, 3 the op records. The
// blob is loaded into a local set for the direct checks and again into the manager by RunPlayers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<std::vector<uint8_t>> items = fuzzinput::Split(pData, nSize, 4);
  COrv7RadioTalkerTable talkers;
  const bool bTalkers = talkers.Bind(items[1].data(), items[1].size());
  // Four bytes are enough for Bind to accept a table, whatever they contain.
  Check(bTalkers == (items[1].size() >= 4));
  // Goes one row past the last on purpose, so Find is also asked for a row that does not exist,
  // even when the table was refused.
  for (uint32_t uRow = 0; uRow <= talkers.RowCount(); ++uRow) {
    for (uint32_t uColumn = 0; uColumn < 17; ++uColumn) {
      SRadioTalkerEntry e;
      for (uint32_t uVariant = 0; uVariant < 3; ++uVariant)
        if (talkers.Find(uRow, uColumn, uVariant == 2 ? 0 : 0x12345678u, uVariant, e))
          fuzzinput::g_uSink = fuzzinput::g_uSink + e.nameCallCue;
    }
  }

  COrv7RadioScriptSet set(1);
  // A refused blob must leave the set unloaded and without lines, not half filled.
  if (!set.Load(items[0].data(), items[0].size())) {
    Check(!set.IsLoaded() && set.LineCount() == 0);
    return 0;
  }
  for (uint32_t i = 0; i < set.LineCount(); ++i) {
    const SRadioLine* pLine = set.Line(i);
    SRadioLineState* pState = set.State(i);
    Check(pLine != nullptr && pState != nullptr && pState->setNumber == 1);
    Check(!pLine->conditions.empty() && pLine->conditions.size() == pLine->conditionCount);
    // Evaluated with neither manager nor container, so the conditions must reach a verdict without
    // them.
    COrv7RadioCondition eval(nullptr, nullptr, &set);
    const bool bVerdict = eval.Evaluate(*pLine, *pState, bTalkers ? &talkers : nullptr);
    Check(eval.Result() == (bVerdict ? 1 : 0));
    COrv7RadioCondition excl(nullptr, nullptr, &set);
    excl.CheckExclusions(*pLine, *pState, bTalkers ? &talkers : nullptr);
    pState->phase = static_cast<uint8_t>(i);
  }
  {
    const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
    FuzzWorld world;
    BuildWorld(world, items[2]);
    COrv7RadioWorld::SetInstance(&world);
    // Kept across inputs, so Reset and the assignments after it clear what the events of an
    // earlier input changed.
    static COrv7RadioManager* s_pRadio = new COrv7RadioManager();
    COrv7RadioManager& radio = *s_pRadio;
    radio.Reset(-1);
    radio.m_situation = SRadioSituation();
    radio.m_nFrameSlot = 0;
    radio.m_bOnlineContainer = false;
    radio.m_online = COrv7RadioOnlineContainer();
    RunOps(radio, set, bTalkers ? &talkers : nullptr, items[2], items[3]);
    radio.m_containers[1].Release();
    RunPlayers(radio, items[0], items[3]);
    // The world lives on this block's stack, so the global pointer has to be cleared before the
    // block ends.
    COrv7RadioWorld::SetInstance(nullptr);
    COrv7PlayMode::SetWords(uMission, uOnline);
  }
  for (int32_t t = 1; t < COrv7RadioScriptSet::kTables; ++t) {
    for (uint32_t i = 0; i < set.TableCount(t); ++i) {
      const uint8_t* p = set.Record(t, i);
      Check(p != nullptr && set.RecordSpan(p) >= kMinRecord[t]);
      fuzzinput::TouchBytes(p, kMinRecord[t]);
    }
    // The index equal to the count is the first invalid one and must give null.
    Check(set.Record(t, set.TableCount(t)) == nullptr);
  }
  for (uint32_t g = 0; g < set.Header().groupCount; ++g)
    for (uint16_t m : set.GroupMembers(g)) Check(set.Line(m) != nullptr);
  set.ResetStates(2);
  set.Release();
  return 0;
}
