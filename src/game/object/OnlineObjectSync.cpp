/*
 * Connects the online mission's packets to the game's objects in both directions. For received
 * records, a table pairs packet types with functions that check the record and its sender before
 * they change a unit, an object or a weapon; what fails goes through Refuse, which counts it. For
 * outgoing state, CGameObjectStateWorld gives the sending side views of aircraft, targets, DFM
 * state and bots. InstallOnlineObjectSync registers both halves and RemoveOnlineObjectSync takes
 * them back. Handles arrive as raw bytes and may name an object that is gone, so they are resolved
 * again at each use.
 */
#include "game/object/OnlineObjectSync.h"

#include <cmath>
#include <cstring>

#include "game/arms/ArmsImpact.h"
#include "game/arms/ArmsManager.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/flight/ObjForecast.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "online/MissionOnline.h"
#include "online/NetGame.h"
#include "online/OnlineArmsPackets.h"
#include "online/OnlineGameInfo.h"
#include "online/packets/ForecastData.h"
#include "online/packets/PacketAuthority.h"

namespace ORV {

namespace {

using namespace OnlineGame;

constexpr int32_t kMembers = 16;
constexpr int32_t kMaxTargets = 12;
int32_t g_nRefused = 0;
CGameObjectStateWorld g_world;

// Lets an applier count and report a refusal within its own return statement.
bool Refuse() {
  ++g_nRefused;
  return RefuseReceivedPacket();
}

int32_t Host() { return COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember; }
bool IsMember(int32_t n) { return n >= 0 && n < kMembers; }

// The low byte comes first: 34 12 reads as 0x1234, and FF FF as -1.
int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }
int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
float GetF32(const uint8_t* p) {
  float f;
  // Copied because p need not be aligned for a float. The bytes are taken in this machine's order,
  // while GetI32 puts them together low byte first on any machine.
  std::memcpy(&f, p, sizeof(f));
  return f;
}

COrv7ObjHandle HandleAt(const uint8_t* p) {
  COrv7ObjHandle h;
  // The handle's layout in memory is also its layout in a record, so a field added to
  // COrv7ObjHandle would change what is read here.
  std::memcpy(&h, p, sizeof(h));
  return h;
}
COrv7ObjBase* Resolve(const uint8_t* p) {
  const COrv7ObjHandle h = HandleAt(p);
  // A negative id names no object and is not looked up.
  return h.m_nId >= 0 ? h.Get() : nullptr;
}
// Gives the handle's raw bytes as a word, without the marker bit the sound world sets, so words of
// the two kinds must not be mixed. A null object gives the bytes of a default handle.
uint32_t HandleOf(const COrv7ObjBase* pObj) {
  COrv7ObjHandle h;
  if (pObj) h.Set(pObj);
  uint32_t u;
  std::memcpy(&u, &h, sizeof(u));
  return u;
}

// A unit of the unit manager (0..308); null for another index.
COrv7Unit* UnitAt(const uint8_t* p) {
  const int32_t n = GetI16(p);
  if (n < 0 || n >= COrv7UnitManager::kUnits) return nullptr;
  return COrv7UnitManager::GetInstance().GetUnit(n);
}

// A unit is its player's when a member is another player's aircraft, else the host's.
bool UnitControlledBy(const COrv7Unit& unit, int32_t nSender) {
  // The first player aircraft found decides for the whole unit, and later members are not asked. A
  // unit without one belongs to the host.
  for (int32_t i = 0; i < unit.GetMemberCount() && i < 64; ++i) {
    if (const COrv7ObjBase* pObj = unit.GetMemberObj(i); pObj && (pObj->IsOtherPlayer() || pObj->IsPlayer()))
      return IsOnlineControlledBy(pObj, nSender);
  }
  return nSender == Host();
}

// Who controls what, as the packet authority table asks it.
class COwnership final : public IPacketOwnership {
public:
  bool OwnsUnit(const uint8_t* p, int32_t nSender) const override {
    const COrv7Unit* pUnit = UnitAt(p);
    // An index that names no unit is owned by nobody.
    return pUnit && UnitControlledBy(*pUnit, nSender);
  }
  bool OwnsObject(const uint8_t* p, int32_t nSender) const override {
    return IsOnlineControlledBy(Resolve(p), nSender);
  }
};
const COwnership g_owners;

// Whether the table lets nSender send this type about the subject at pSubject.
bool Allowed(int32_t nType, const uint8_t* pSubject, int32_t nSender) {
  return IsPacketSenderAccepted(nType, nSender, Host(), pSubject, &g_owners);
}

// The record's subject at its type's offset, when the table lets the sender speak for it.
COrv7Unit* OwnedUnit(int32_t nType, const uint8_t* p, int32_t nSender) {
  // Permission is asked about the same bytes that are resolved afterwards, so the unit returned is
  // the one the sender was cleared for. Callers test the length first, because the subject is read
  // from the record here.
  const uint8_t* pSubject = GetPacketSubject(nType, p);
  return Allowed(nType, pSubject, nSender) ? UnitAt(pSubject) : nullptr;
}

COrv7ObjBase* OwnedObject(int32_t nType, const uint8_t* p, int32_t nSender) {
  const uint8_t* pSubject = GetPacketSubject(nType, p);
  return Allowed(nType, pSubject, nSender) ? Resolve(pSubject) : nullptr;
}

// Types 1 to 5.
bool ApplyUnitOrderAppear(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7Unit* pUnit = n == 6 ? OwnedUnit(1, p, nSender) : nullptr;
  if (!pUnit) return Refuse();
  const int32_t nOrder = p[2];
  // The order number comes from the peer, so it is held against this unit's own list count before
  // it is used.
  if (nOrder >= pUnit->m_mainOrder.GetListCount()) return Refuse();
  // The reset comes first, so a newly started order begins with fresh members. A repeated record
  // for the order already running does not start it again.
  if (p[3] != 0) pUnit->ResetMembers();
  if (pUnit->m_mainOrder.m_nList != nOrder) pUnit->StartOrder(nOrder);
  return true;
}

bool ApplyUnitPositionAppear(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7Unit* pUnit = n == 32 ? OwnedUnit(2, p, nSender) : nullptr;
  if (!pUnit) return Refuse();
  float af[6];
  for (int i = 0; i < 6; ++i) {
    // The six floats at offsets 4 to 24 are read only to test them, as Spawn takes the record
    // itself. One NaN or infinity refuses it before the unit is touched.
    af[i] = GetF32(p + 4 + 4 * i);
    if (!std::isfinite(af[i])) return Refuse();
  }
  // Placed there (its members afresh when the sender's were), its members of the sender's
  // generation, so the handles the sender sends of them hold here.
  pUnit->Spawn(p, 0.0f);
  return true;
}

bool ApplyUnitDisappear(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7Unit* pUnit = n == 4 ? OwnedUnit(3, p, nSender) : nullptr;
  if (!pUnit) return Refuse();
  // A late record about an order the unit has already left is accepted but changes nothing, so it
  // cannot remove a unit that has moved on.
  if (pUnit->m_mainOrder.m_nList == p[2]) pUnit->Disappear();
  return true;
}

bool ApplyUnitOrderUpdate(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  // The host's order positions reach the clients only.
  if (n != 4 || !Allowed(4, p, nSender) || COrv7PlayMode::HasAuthority()) return Refuse();
  COrv7Unit* pUnit = UnitAt(p);
  if (!pUnit) return Refuse();
  // The top byte values are markers and not indices: 0xFF means none for both fields, and 0xFE
  // means no step. Bytes 2 and 0xFE give list 2 without a step.
  const int32_t nList = p[2] == 0xFF ? COrv7Unit_OrderBase::kNone : p[2];
  const int32_t nStep = p[3] == 0xFE ? COrv7Unit_OrderBase::kNoStep : p[3] == 0xFF ? COrv7Unit_OrderBase::kNone : p[3];
  pUnit->m_mainOrder.ApplyOrderUpdate(nList, nStep);
  return true;
}

bool ApplyUnitProperty(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7Unit* pUnit = n == 12 ? OwnedUnit(5, p, nSender) : nullptr;
  const float fSpeed = GetF32(p + 8);
  if (!pUnit || !std::isfinite(fSpeed)) return Refuse();
  pUnit->SetActionFlags(static_cast<uint32_t>(GetI32(p + 4)), fSpeed);
  return true;
}

// The forecast payloads: each is read where it lies in the receive queue straight into the
// mirror's incoming state; the forecast asks the packet table whether the sender steers it.
template <int32_t kType>
bool ApplyForecast(const uint8_t* p, uint32_t n, float fSentTime, int32_t nSender) {
  // The handle fills the first four bytes, so anything shorter is turned away before Resolve reads
  // it. AcceptPayload is given the length for its own use.
  COrv7ObjBase* pObj = n >= 4 ? Resolve(p) : nullptr;
  auto* pForecast = pObj ? static_cast<COrv7Obj_Forecast*>(pObj->GetOnlineForecast()) : nullptr;
  // A state about nothing steerable here is refused by the table's rule for its subject.
  if (!pForecast) return RefusePacket(kType), Refuse();
  if (!pForecast->AcceptPayload(kType, p, n, fSentTime, nSender)) return Refuse();
  // Another player's aircraft blends toward each state over the pace its member's states come at.
  if (pObj->IsOtherPlayer()) pForecast->SetSendInterval(COrv7MissionOnline::GetMemberSendInterval(nSender));
  return true;
}

bool ApplyForecastBatch(const uint8_t* p, uint32_t n, float fSentTime, int32_t nSender) {
  // The batch as a whole is asked about without a subject; each entry then goes through the type
  // 10 path, where its own object is looked up.
  if (n != sizeof(SObjForecastHostAllControlNpc) || !Allowed(11, nullptr, nSender)) return Refuse();
  bool bAny = false;
  for (int32_t i = 0; i < kForecastBatchEntries; ++i) {
    const uint8_t* e = p + i * sizeof(SObjForecastSerialize);
    // An id of -1 marks an unused entry, which is passed over and not counted as refused.
    if (GetI16(e) == -1) continue;
    // The call stands left of the || so that it runs for each used entry. The other way round, the
    // first success would skip the rest of the batch.
    bAny = ApplyForecast<10>(e, sizeof(SObjForecastSerialize), fSentTime, nSender) || bAny;
  }
  // One applied entry is enough for success; a refused entry does not undo or stop the others.
  return bAny;
}

// Type 13: the aircraft's new target; a target that is gone clears it.
bool ApplyObjTarget(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7ObjBase* pObj = n == 8 ? OwnedObject(13, p, nSender) : nullptr;
  if (!pObj) return Refuse();
  pObj->SetTarget(Resolve(p + 4));
  return true;
}

// Type 14: the launch request without its transform; the owner's is taken now.
bool ApplyGeneratorCreate(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  COrv7ObjBase* pOwner = n == 80 ? OwnedObject(14, p, nSender) : nullptr;
  const uint32_t nTargets = n == 80 ? static_cast<uint32_t>(GetI32(p + 20)) : 0;
  // The count was made unsigned, so -1 becomes 4294967295 and fails this test too. Twelve is also
  // what the record can hold: the handles start at byte 32, and 32 + 12 * 4 = 80.
  if (!pArms || !pOwner || nTargets > kMaxTargets) return Refuse();
  SOnlineGeneratorPacket g;
  g.nSender = nSender;
  g.nLauncherKind = GetI32(p);
  g.nWeaponType = GetI32(p + 4);
  g.uLockKind = p[8];
  g.nSerialBase = GetI32(p + 12);
  g.nSalvoBase = p[16];
  g.nTargetCount = static_cast<int32_t>(nTargets);
  g.nPacketValue = GetI32(p + 24);
  const COrv7ObjHandle owner = HandleAt(p + 28);
  g.nOwnerId = owner.m_nId;
  g.uOwnerGeneration = owner.m_uGeneration;
  for (uint32_t i = 0; i < nTargets; ++i) {
    const COrv7ObjHandle t = HandleAt(p + 32 + 4 * i);
    // Target handles are passed on as id and generation without being resolved here, so a target
    // that is gone does not refuse the launch at this point.
    g.anTargetId[i] = t.m_nId;
    g.auTargetGeneration[i] = t.m_uGeneration;
  }
  const zylib::Vector4& v = pOwner->GetPosition();
  g.afPosition[0] = v.x, g.afPosition[1] = v.y, g.afPosition[2] = v.z;
  const zylib::Matrix34& m = pOwner->m_current.GetMatrix();
  for (int r = 0; r < 3; ++r) {
    g.aafRotation[r][0] = m.row[r].x, g.aafRotation[r][1] = m.row[r].y, g.aafRotation[r][2] = m.row[r].z;
  }
  g.afVelocity[0] = pOwner->m_vVelocity.x, g.afVelocity[1] = pOwner->m_vVelocity.y, g.afVelocity[2] = pOwner->m_vVelocity.z;
  return pArms->CreateGeneratorFromPacket(g) ? true : Refuse();
}

bool ApplyGeneratorDestroy(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  SArmsGeneratorEvent e;
  // The order matters: the decoder gets the length and has to accept the record before OwnedObject
  // reads the subject out of it.
  if (!pArms || !ArmsRecord::DecodeGeneratorEvent(p, n, &e) || !OwnedObject(15, p, nSender)) return Refuse();
  pArms->StopGenerator(e, nSender);
  return true;
}

bool ApplyArmsDestroy(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  SArmsHitEvent e;
  if (!pArms || !ArmsRecord::DecodeHitEvent(p, n, &e) || !OwnedObject(16, p, nSender)) return Refuse();
  // The floats of the event are tested before ApplyRemoteHit, so a NaN cannot get into the hit
  // handling from here.
  for (float f : e.afPosition)
    if (!std::isfinite(f)) return Refuse();
  if (!std::isfinite(e.fValue)) return Refuse();
  pArms->ApplyRemoteHit(e, nSender);
  return true;
}

// Type 17: an impact of what the sender controls; the target's damage step checks who may decide
// its result.
bool ApplyArmsImpact(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  SArmsImpactData d;
  if (!pArms || !IsMember(nSender) || !ArmsRecord::DecodeImpact(p, n, &d)) return Refuse();
  if (!std::isfinite(d.fX) || !std::isfinite(d.fY) || !std::isfinite(d.fZ)) return Refuse();
  // An impact needs a target that still resolves on this machine; the attacker may be gone, as the
  // branch below allows.
  if (d.target.m_nId < 0 || !d.target.Get()) return Refuse();
  if (d.uFlags & SArmsImpactData::kQueued) {
    // A death sent on from the impact queue: the member that flies the object that died speaks
    // for it, whoever the attacker was.
    if (!Allowed(17, p + 28, nSender)) return Refuse();
  } else {
    // A member speaks for the hits of what it controls; an attacker that is gone is left to the
    // target's own check.
    const COrv7ObjBase* pAttacker = d.attacker.m_nId >= 0 ? d.attacker.Get() : nullptr;
    uint8_t abAttacker[4];
    // The authority table takes its subject as record bytes, so the decoded handle is turned back
    // into that form.
    std::memcpy(abAttacker, &d.attacker, sizeof(abAttacker));
    if (pAttacker && !Allowed(17, abAttacker, nSender)) return Refuse();
  }
  // What came from a peer is decided there and is not sent on again from here.
  d.uFlags |= SArmsImpactData::kRemote;
  pArms->ApplyImpact(d, 1, nSender);
  return true;
}

// Type 20: an air-strike-mode record of the sender's own aircraft.
bool ApplyAsm(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7ObjBase* pObj = n == 16 ? OwnedObject(20, p, nSender) : nullptr;
  // A record of the wrong length gets kind -1 without bytes 4 to 7 being read. Kinds 0 to 6 are
  // passed on.
  const int32_t nKind = n == 16 ? GetI32(p + 4) : -1;
  if (!pObj || nKind < 0 || nKind > 6) return Refuse();
  pObj->OnRemoteDfmPacket(p);
  return true;
}

// Type 41: the host's blend level of a live aircraft.
bool ApplyBlendLevel(const uint8_t* p, uint32_t n, float, int32_t nSender) {
  COrv7ObjBase* pObj = n == 6 && Allowed(41, p, nSender) ? Resolve(p) : nullptr;
  // The aircraft flown on this machine does not take its blend level from a packet.
  if (!pObj || pObj->IsPlayer()) return Refuse();
  if (pObj->m_life.m_uFlags & COrv7Obj_Life::kDeadMask) return Refuse();
  pObj->SetRemoteState(p[4]);
  return true;
}

struct SApplier {
  int32_t nType;
  COrv7MissionOnline::PacketApply pApply;
};

// Install and Remove both walk this table, so one new row is enough to have a type registered and
// taken back. A type without a row is left alone by both.
constexpr SApplier kAppliers[] = {
    {1, ApplyUnitOrderAppear},     {2, ApplyUnitPositionAppear}, {3, ApplyUnitDisappear},
    {4, ApplyUnitOrderUpdate},     {5, ApplyUnitProperty},       {6, ApplyForecast<6>},
    {7, ApplyForecast<7>},         {8, ApplyForecast<8>},        {9, ApplyForecast<9>},
    {10, ApplyForecast<10>},       {11, ApplyForecastBatch},     {13, ApplyObjTarget},
    {14, ApplyGeneratorCreate},    {15, ApplyGeneratorDestroy},  {16, ApplyArmsDestroy},
    {17, ApplyArmsImpact},         {20, ApplyAsm},               {41, ApplyBlendLevel},
};

// Not dead is not enough: the object must also be active. Fill reports this to the sending side,
// and CollectBots filters by it.
bool IsUsable(const COrv7ObjBase& o) {
  return !o.m_life.IsDead() && o.HasState(COrv7ObjBase::kActive);
}

void Fill(const COrv7ObjBase* pObj, SSyncObjectView* pOut) {
  *pOut = SSyncObjectView();
  // The view was reset just before, so a null object leaves the default values and nothing from an
  // earlier use.
  if (!pObj) return;
  pOut->uHandle = HandleOf(pObj);
  pOut->bUsable = IsUsable(*pObj);
  pOut->bVisible = !pObj->HasState(COrv7ObjBase::kHiddenByPath);
  pOut->bOtherPlayerAircraft = pObj->IsOtherPlayer();
  // True only for an object that has an online part and whose part is not marked as left.
  pOut->bSyncActive = pObj->m_pOnline && !(pObj->m_pOnline->m_uFlags & COrv7Obj_Online::kLeft);
  pOut->bHeli = pObj->GetCategory() == 5;
  const zylib::Vector4& v = pObj->GetPosition();
  pOut->afPosition[0] = v.x, pOut->afPosition[1] = v.y, pOut->afPosition[2] = v.z;
  pOut->fSpeed = pObj->GetSpeed();
}

// The sign is kept, so a word ending in FFFF gives slot -1. The timer methods test for that before
// they index their array.
int32_t SlotOf(uint32_t uHandle) { return static_cast<int16_t>(uHandle & 0xFFFFu); }

// The reverse of HandleOf: the word goes back to bytes and through the same lookup as a received
// handle, with null for an object that is gone.
COrv7ObjBase* ByHandle(uint32_t uHandle) {
  uint8_t ab[4];
  std::memcpy(ab, &uHandle, 4);
  return Resolve(ab);
}

}  // namespace

bool IsOnlineControlledBy(const COrv7ObjBase* pObj, int32_t nSender) {
  // This machine's own aircraft is flown here and by nobody else.
  return IsMember(nSender) && GetOnlineController(pObj) == nSender;
}

void ReadForecastAircraft(const COrv7ObjBase& obj, SForecastAircraft* pOut, bool bDogfightPart) {
  // Built in a local and copied out at the end, so no old field of the caller's record is left
  // behind.
  SForecastAircraft a;
  a.uHandle = HandleOf(&obj);
  const zylib::Vector4& v = obj.GetPosition();
  a.afPosition[0] = v.x, a.afPosition[1] = v.y, a.afPosition[2] = v.z;
  const zylib::Matrix34& m = obj.m_current.GetMatrix();
  for (int r = 0; r < 3; ++r) {
    a.aafRotation[r][0] = m.row[r].x, a.aafRotation[r][1] = m.row[r].y, a.aafRotation[r][2] = m.row[r].z;
  }
  a.afVelocity[0] = obj.m_vVelocity.x, a.afVelocity[1] = obj.m_vVelocity.y, a.afVelocity[2] = obj.m_vVelocity.z;
  SForecastSituation s;
  s.bToggle = bDogfightPart;
  s.bPlayer = obj.IsPlayer();
  COrv7ObjBase& o = const_cast<COrv7ObjBase&>(obj);
  const COrv7Obj_Dfm* pDfm = o.GetDfm();
  // Either of the two low bits is enough here, but only for the player. For the player, flags 0x2
  // set both this and bDfmFlag1, while flags 0x1 set this one alone.
  s.bPlayerDfmActive = s.bPlayer && pDfm && (pDfm->m_uFlags & 0x3u);
  s.bBotOrRole = obj.IsBotOrAutoPilot();
  s.bDfmFlag1 = pDfm && (pDfm->m_uFlags & 0x2u);
  s.bRulesOnlinePathEntry = COrv7PlayMode::IsOnlineCoop() && o.IsOnPathEntry();
  ChooseStateKind(s, &a.nStateKind, &a.nTailSelector);
  // An object without an online part sends a timer of 0.
  a.fSyncTimer = obj.m_pOnline ? obj.m_pOnline->m_protection.GetTime() : 0.0f;
  *pOut = a;
}

void InstallOnlineObjectSync() {
  for (const SApplier& a : kAppliers) COrv7MissionOnline::SetPacketApply(a.nType, a.pApply);
  // Timer marks of an earlier session are dropped before the world is handed over.
  g_world.Clear();
  COrv7MissionOnline::SetObjectStateWorld(&g_world);
}

// Takes back only what is still this module's own. A handler or a world that somebody else
// registered since then stays in place.
void RemoveOnlineObjectSync() {
  for (const SApplier& a : kAppliers)
    if (COrv7MissionOnline::GetPacketApply(a.nType) == a.pApply) COrv7MissionOnline::SetPacketApply(a.nType, nullptr);
  if (COrv7MissionOnline::GetObjectStateWorld() == &g_world) COrv7MissionOnline::SetObjectStateWorld(nullptr);
}

int32_t GetRefusedOnlineRecords() { return g_nRefused; }
void ResetRefusedOnlineRecords() { g_nRefused = 0; }

void CGameObjectStateWorld::Clear() {
  std::memset(m_auStarted, 0, sizeof(m_auStarted));
  m_nDogfightMarker = 0;
}

bool CGameObjectStateWorld::IsSendingHeld() const { return COrv7NetGame::GetResultState() != 0; }

float CGameObjectStateWorld::GetMissionTime() const {
  return g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
}

bool CGameObjectStateWorld::IsHost() const { return COrv7PlayMode::HasAuthority(); }
bool CGameObjectStateWorld::IsCoop() const { return COrv7PlayMode::IsOnlineCoop(); }

bool CGameObjectStateWorld::GetLocalAircraft(SSyncObjectView* pOut) const {
  const COrv7ObjManager* m = CurrentObjManager();
  // Fill also runs for a missing player, so the view is reset even when the result is false.
  Fill(m ? m->GetPlayerObj() : nullptr, pOut);
  return m && m->GetPlayerObj();
}

bool CGameObjectStateWorld::GetPlayerObject(int32_t n, SSyncObjectView* pOut) const {
  const COrv7ObjManager* m = CurrentObjManager();
  const COrv7ObjBase* pObj = m && IsMember(n) ? m->GetMemberSlotObj(n) : nullptr;
  // This machine's own aircraft does not count as another member's; it is read through
  // GetLocalAircraft.
  if (pObj && pObj == m->GetPlayerObj()) pObj = nullptr;
  Fill(pObj, pOut);
  return pObj != nullptr;
}

bool CGameObjectStateWorld::IsPlayingWithoutAircraft(int32_t n) const {
  const COrv7ObjManager* m = CurrentObjManager();
  if (!m || !IsMember(n) || n == COrv7OnlineGameInfo::GetInstance().m_nOwnMember) return false;
  if (COrv7NetGame::GetMemberGameState(n) != 6) return false;
  const COrv7ObjBase* pObj = m->GetMemberSlotObj(n);
  // Also true when the member's slot holds an object that is neither this machine's aircraft nor
  // another player's.
  return pObj == nullptr || (pObj != m->GetPlayerObj() && !pObj->IsOtherPlayer());
}

bool CGameObjectStateWorld::GetLocalDfm(SSyncDfmView* pOut) const {
  *pOut = SSyncDfmView();
  const COrv7ObjManager* m = CurrentObjManager();
  COrv7ObjBase* pPlayer = m ? m->GetPlayerObj() : nullptr;
  COrv7Obj_Dfm* pDfm = pPlayer ? pPlayer->GetDfm() : nullptr;
  if (!pDfm) return false;
  pOut->bPresent = true;
  pOut->uFlags = pDfm->m_uFlags;
  for (int i = 0; i < 4; ++i) {
    // The raw handle is reported even when its object is gone. Only a pursuer that still resolves
    // can set bBotPursuer.
    std::memcpy(&pOut->auPursuers[i], &pDfm->m_hPursuer[i], 4);
    const COrv7ObjBase* pP = pDfm->m_hPursuer[i].m_nId >= 0 ? pDfm->m_hPursuer[i].Get() : nullptr;
    if (pP && pP->IsBotOrAutoPilot()) pOut->bBotPursuer = true;
  }
  std::memcpy(&pOut->uTarget, &pDfm->m_hChaseTarget, 4);
  return true;
}

int32_t CGameObjectStateWorld::CollectBots(uint32_t* puHandles, int32_t nCapacity) const {
  const COrv7ObjManager* m = CurrentObjManager();
  if (!m) return 0;
  int32_t nOut = 0;
  const int32_t nBound = m->GetUsedSlotBound();
  // Slots are taken in rising order, and once the caller's array is full the bots after that are
  // left out of this call.
  for (int32_t i = 0; i < nBound && i < COrv7ObjManager::kSlots && nOut < nCapacity; ++i) {
    const COrv7ObjBase* pObj = m->GetObj(i);
    // Mirrors show objects that are steered elsewhere, so sending them back from here would make
    // two sources for one bot.
    if (!pObj || !pObj->IsBot() || pObj->IsOnlineMirror() || !IsUsable(*pObj)) continue;
    // One of the state bits 11 to 13 is enough to leave the bot out.
    if (pObj->m_uState & 0x3800u) continue;
    if (!pObj->IsLocallyControlled()) continue;
    puHandles[nOut++] = HandleOf(pObj);
  }
  return nOut;
}

float CGameObjectStateWorld::GetActionTimer(uint32_t uBot, int32_t n) const {
  const int32_t nSlot = SlotOf(uBot);
  if (nSlot < 0 || nSlot >= kSlots || !IsMember(n)) return 0.0f;
  // Member n is bit n of the slot's word, so member 3 is mask 0x0008. Until StartActionTimer has
  // set that bit, the timer reads 3600 and the object is not asked.
  if (!(m_auStarted[nSlot] & (1u << n))) return 3600.0f;
  COrv7ObjBase* pObj = ByHandle(uBot);
  return pObj ? pObj->GetActionTimer(n) : 0.0f;
}

void CGameObjectStateWorld::StartActionTimer(uint32_t uBot, int32_t n) {
  const int32_t nSlot = SlotOf(uBot);
  COrv7ObjBase* pObj = ByHandle(uBot);
  if (!pObj || nSlot < 0 || nSlot >= kSlots || !IsMember(n)) return;
  // The mark has to be set together with the object's timer, or GetActionTimer would go on
  // answering 3600. Sixteen members fill the 16-bit word exactly.
  m_auStarted[nSlot] = static_cast<uint16_t>(m_auStarted[nSlot] | (1u << n));
  pObj->StartActionTimer(static_cast<float>(n));
}

uint32_t CGameObjectStateWorld::GetPlayerTarget(int32_t n) const {
  const COrv7ObjManager* m = CurrentObjManager();
  COrv7ObjBase* pObj = m && IsMember(n) ? m->GetMemberSlotObj(n) : nullptr;
  COrv7ObjBase* pTarget = pObj ? pObj->GetTarget() : nullptr;
  // 0xFFFF is the word for no target: its slot id reads as -1, which Resolve turns into null.
  return pTarget ? HandleOf(pTarget) : 0xFFFFu;
}

bool CGameObjectStateWorld::ReadAircraft(uint32_t uHandle, SForecastAircraft* pOut, bool bDogfightPart) {
  COrv7ObjBase* pObj = ByHandle(uHandle);
  // A handle whose object is gone leaves the caller's record unchanged.
  if (!pObj) return false;
  ReadForecastAircraft(*pObj, pOut, bDogfightPart);
  return true;
}

}  // namespace ORV
