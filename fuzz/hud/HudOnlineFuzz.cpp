// Input: four peer player records (raw record bytes), a room member name, then control bytes
// (rule, communication event and status, member numbers, two capital ratios, domination scores
// and bases). The records feed the target markers over a squad mate and another player, the
// online part with its rule state, scoreboards and leader markers, and the strategy log's pushes;
// the name is pushed as a join from a room. Every text the markers, callouts and scoreboards draw
// and every stored log name is read back up to its zero.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "core/math/Matrix.h"
#include "game/hud/HudContainer.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudOnline.h"
#include "game/mission/DominationControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjCapitalBits.h"
#include "game/object/core/ObjManager.h"
#include "net/KelvRoomParam.h"
#include "online/OnlineGameInfo.h"
#include "online/SimpleCommunication.h"
#include "render/RenderTexturePool.h"
#include "save/BattleRoyalPoint.h"

namespace {

// Takes the place of the real drawing while the HUD runs: strings are read up to their zero, a few
// numbers are folded into the global sink so the reads count as used, and the rest is dropped.
class TextSink : public COrv7HudFlightDraw {
public:
  void Object(uint32_t, const Vec2&, uint32_t, int32_t, float, float, bool) override {}
  void Number(int32_t, int32_t, int32_t, uint32_t, const Vec2&, uint32_t, int32_t, bool) override {}
  void SpriteItem(uint32_t uObject, uint32_t uItem, const Vec2&, uint32_t, int32_t, bool) override {
    fuzzinput::g_uSink = fuzzinput::g_uSink + uObject + uItem;
  }
  void Text(const char16_t* psz, uint32_t, const Vec2&, uint32_t, int32_t, bool) override { Touch(psz); }
  void String(const char16_t* psz, uint32_t, const Vec2&, uint32_t, int32_t) override { Touch(psz); }
  void LabelText(uint32_t, const char16_t* pszA, const char16_t* pszB, const Vec2&, uint32_t, int32_t) override {
    Touch(pszA);
    Touch(pszB);
  }
  void Lines(const Vec2*, int32_t, uint32_t, int32_t, bool, bool) override {}
  void BarH(uint32_t, float fRatio, const Vec2&, uint32_t, int32_t) override {
    fuzzinput::g_uSink = fuzzinput::g_uSink + static_cast<uint32_t>(fRatio * 100.0f);
  }
  // Both corners are written because the caller gets its box only through these pointers; the
  // label measures as empty.
  void MeasureLabel(uint32_t, Vec2* pTopLeft, Vec2* pBottomRight, float, float) override {
    *pTopLeft = {0.0f, 0.0f};
    *pBottomRight = {0.0f, 0.0f};
  }

private:
  // Null counts as an empty string. The scan has no upper bound on purpose: a text without its
  // zero is read past its buffer, which a memory checker then reports.
  static void Touch(const char16_t* psz) {
    size_t n = 0;
    while (psz && psz[n] != 0) ++n;
    fuzzinput::TouchBytes(psz, n * sizeof(char16_t));
  }
};

// An aircraft of another player, whose key serves both as the object's online key and as the
// member index of its online part. It points into itself through m_pOnline, so a copy would still
// refer to the online part of the object it was copied from; keep it in place.
class Peer : public ORV::COrv7ObjBase {
public:
  Peer(int32_t nKey, int32_t nSide, float x) {
    m_nKind = ORV::kObjKindOtherPlayerPlane;
    m_nCategory = ORV::kObjCategoryAircraft;
    m_nSide = nSide;
    m_nOnlineKey = nKey;
    m_uState |= kActive | kActivated | kOnRadar | kCloseRange | kLockOnAllowed;
    m_attribute.m_uFlags |= 0x40u;
    m_nOptionWord = 0;
    m_current.m_mtxRotation.SetIdentity();
    m_current.m_vPosition = {x, 0.0f, 1000.0f, 1.0f};
    online.m_nMemberIndex = nKey;
    m_pOnline = &online;
  }
  bool IsOtherPlayer() const override { return true; }
  ORV::COrv7Obj_Online online;
};

// Runs from 0 to 1.275, so ratios above full are tried too: 200 gives 1.0 and 255 gives 1.275.
float Ratio(uint8_t b) { return static_cast<float>(b) / 200.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Items 0 to 3 are the player records, item 4 is the member name and item 5 the control bytes.
  const auto items = fuzzinput::Split(data, size, 6);
  const std::vector<uint8_t>& control = items[5];
  // Control bytes past the end read as 0, so a short input still runs the whole path.
  auto at = [&](size_t i) -> uint8_t { return i < control.size() ? control[i] : 0; };

  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  info.Clear();
  for (int32_t i = 0; i < 4; ++i) {
    // A short item overwrites just the front of its record and the rest keeps what Clear left; a
    // long one is cut to the record's size. The present mark is set after the copy, so the input
    // can't switch a record off.
    SOrv7OnlinePlayerRecord* pRecord = info.GetRecord(i);
    if (!items[i].empty())
      std::memcpy(pRecord, items[i].data(), items[i].size() < sizeof(*pRecord) ? items[i].size() : sizeof(*pRecord));
    pRecord->nPresent = 1;
  }
  info.m_nRule = at(0) % 5;
  COrv7SimpleCommunication& comm = COrv7SimpleCommunication::GetInstance();
  comm.m_nEvent = at(1) % 10;
  comm.m_nStatus = at(2) % 4;
  COrv7BattleRoyalPoint::Clear();
  for (int32_t i = 0; i < 4; ++i) COrv7BattleRoyalPoint::SetPoint(i, at(3 + i));
  COrv7PlayMode::Set(false, false, true);

  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Matrix44 identity;
  identity.SetIdentity();
  // The camera set is shared by the whole process and is about to point at a matrix on this stack
  // frame, so the old values are kept and put back at the end.
  const zylib::Matrix44 savedTransform = set.m_mtxTransform;
  const zylib::Matrix44* pSavedVp = set.m_pViewProjection;
  set.m_mtxTransform = identity;
  set.m_pViewProjection = &identity;

  TextSink sink;
  COrv7HudFlightDraw::SetInstance(&sink);
  ORV::COrv7ObjBase player;
  player.m_uState |= ORV::COrv7ObjBase::kActivated;
  // The second peer's key runs from -8 to 247, which covers negative keys and keys beyond the four
  // records filled above; the other two keep the valid keys 1 and 2.
  Peer mate(1, 0, 0.0f), other(static_cast<int32_t>(at(7)) - 8, 1, 100.0f), far(2, 0, 900.0f);
  ORV::SetCurrentObjManager(ORV::GetObjManager(0));
  ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
  pManager->SetPlayer(&player);
  for (ORV::COrv7ObjBase* p : {static_cast<ORV::COrv7ObjBase*>(&player), static_cast<ORV::COrv7ObjBase*>(&mate),
                               static_cast<ORV::COrv7ObjBase*>(&other), static_cast<ORV::COrv7ObjBase*>(&far)})
    pManager->AddObj(p);
  // Two bits for each peer out of one byte: 6 (binary 0110) gives mate 2 and other 1.
  ORV::SetCapitalBits(&mate, at(15) & 3u);
  ORV::SetCapitalBits(&other, (at(15) >> 2) & 3u);
  pManager->RefreshSnapshot();
  player.SetTarget(&other);
  COrv7DominationControl domination;
  domination.m_anScore[0] = at(16);
  domination.m_anScore[1] = at(17);
  domination.m_nScoreUnit = at(18) % 4;
  // Each base takes one byte from each of four runs that start three apart, so base 1 reads bytes
  // 20, 23, 26 and 29. Strength may exceed its maximum, the maximum may be 0, and progress runs
  // from -128 to 127.
  for (int32_t i = 0; i < COrv7DominationControl::kBases; ++i) {
    domination.m_aBases[i].uOwnerTeam = (at(19 + i) & 1) ? 0x40000000u : 0x20000000u;
    domination.m_aBases[i].fStrength = static_cast<float>(at(22 + i));
    domination.m_aBases[i].fMaxStrength = static_cast<float>(at(25 + i));
    domination.m_aBases[i].fProgress = static_cast<float>(at(28 + i)) - 128.0f;
  }
  // The base runs from -1 to 3 and the capture index from -1 to 2, so the value below the first
  // index is tried for both.
  domination.m_nCurrentBase = static_cast<int32_t>(at(31) % 5) - 1;
  domination.m_nCaptureIndex = static_cast<int32_t>(at(32) % 4) - 1;
  CreateMissionManager();
  g_pMissionManager->m_state.m_pDomination = &domination;

  COrv7HudContainer container;
  container.Update(0.016f);
  container.DrawTargetMarkers();

  COrv7HudOnline online;
  // Both run from -8 to 247, so the log is also given member numbers that have no record.
  const int32_t a = static_cast<int32_t>(at(8)) - 8, b = static_cast<int32_t>(at(9)) - 8;
  online.GetLog().PushShootDown(a, b);
  online.GetLog().PushTeamAssist(b, a);
  online.GetLog().PushNotice(at(10), a);
  KELV::CKelvSteamRoomParam room;
  room.m_nState = 2 + (at(11) & 1);
  // Runs from -2 to 17. A number outside the room's slots skips the member set-up but is still
  // pushed below, so the log has to cope with it.
  const int32_t nMember = static_cast<int32_t>(at(12) % 20) - 2;
  if (nMember >= 0 && nMember < KELV::kRoomSlots) {
    auto* pMember = static_cast<KELV::CKelvSteamRoomMember*>(room.GetMember(nMember));
    pMember->m_nStatus = 11;
    char* pName = pMember->User().GetName();
    // A name of kNameSize bytes or more fills the field to its last byte and leaves no closing
    // zero, so whoever reads it must stop at the field's size. Shorter names are followed by
    // zeros.
    const size_t n = items[4].size() < KELV::CKelvSteamUserParam::kNameSize ? items[4].size()
                                                                            : KELV::CKelvSteamUserParam::kNameSize;
    std::memset(pName, 0, KELV::CKelvSteamUserParam::kNameSize);
    if (n != 0) std::memcpy(pName, items[4].data(), n);
  }
  online.GetLog().PushJoinFrom(&room, nMember);
  online.GetLog().PushMemberNoticeFrom(&room, nMember);
  online.m_capital.ApplyRatios(Ratio(at(13)), Ratio(at(14)), &online.GetLog());
  // Eight steps of 0.25 s make two seconds, so timed parts move on before anything is drawn.
  for (int32_t i = 0; i < 8; ++i) online.Update(0.25f);
  online.Draw();
  fuzzinput::g_uSink = fuzzinput::g_uSink + static_cast<uint32_t>(online.RespawnCalloutSlot()) +
                       static_cast<uint32_t>(online.IsOwnCapitalCritical()) +
                       static_cast<uint32_t>(online.m_royal.m_nOwnRank);
  // Here the scan is bounded, because a slot without a zero within kNameLength is itself the
  // failure and traps.
  for (int32_t i = 0; i < COrv7HudStrategyLog::kNameSlots; ++i) {
    const char16_t* psz = online.GetLog().GetName(i);
    size_t n = 0;
    while (n < COrv7HudStrategyLog::kNameLength && psz[n] != 0) ++n;
    if (n >= COrv7HudStrategyLog::kNameLength) __builtin_trap();
    fuzzinput::TouchBytes(psz, n * sizeof(char16_t));
  }

  online.DrawLogAndScoreboard();
  // The domination control lives on this stack frame, so the manager lets go of it while both
  // still exist.
  g_pMissionManager->m_state.m_pDomination = nullptr;
  DeleteMissionManager();
  ORV::ClearCapitalBits();
  // The objects are locals but the manager is not, so each one is taken out, and the player
  // pointer cleared, before they are destroyed. Otherwise the next input would meet dangling
  // pointers.
  for (ORV::COrv7ObjBase* p : {static_cast<ORV::COrv7ObjBase*>(&player), static_cast<ORV::COrv7ObjBase*>(&mate),
                               static_cast<ORV::COrv7ObjBase*>(&other), static_cast<ORV::COrv7ObjBase*>(&far)})
    pManager->UnregisterObj(p, p->m_nObjId);
  pManager->SetPlayer(nullptr);
  ORV::SetCurrentObjManager(nullptr);
  COrv7HudFlightDraw::SetInstance(nullptr);
  set.m_mtxTransform = savedTransform;
  set.m_pViewProjection = pSavedVp;
  return 0;
}
