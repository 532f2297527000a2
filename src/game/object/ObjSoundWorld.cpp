/*
 * Answers the sound code's questions about weapons, objects, the player, the camera and the
 * mission sound through the ISoundWorld interface. Objects are passed as 32-bit handle words
 * instead of pointers: HandleOf packs one, and a method that takes a word resolves it afresh,
 * giving an empty result when nothing is found. InstallSoundWorld registers one static instance,
 * whose only state is the piece buffer that GetDebrisPieces refills. The free functions at the end
 * give the rest of the game the same handle words and pass explosions on to the mission sound.
 */
#include "game/object/ObjSoundWorld.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorSkeleton.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsBehavior.h"
#include "game/arms/ArmsBehaviorState.h"
#include "game/arms/classes/ArmsBehavior_Bomb.h"
#include "game/camera/CameraManager.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "physics/debris/Breakup.h"
#include "physics/manager/DebrisManager.h"
#include "physics/rigid/Primitives.h"
#include "physics/rigid/RigidBody.h"
#include "sound/DebrisSound.h"
#include "sound/SoundWorld.h"

namespace ORV {
namespace {

// A handle word: slot id in the low 16 bits, generation above, bit 24 set (0 names none).
uint32_t Pack(const COrv7ObjHandle& h) {
  if (h.m_nId < 0) return 0;
  // Bit 24 keeps a real handle apart from 0: slot 0 of generation 0 packs to 0x01000000, and slot
  // 5 of generation 3 to 0x01030005.
  return static_cast<uint32_t>(static_cast<uint16_t>(h.m_nId)) | static_cast<uint32_t>(h.m_uGeneration) << 16 | 1u << 24;
}

COrv7ObjBase* Unpack(uint32_t u) {
  if ((u & (1u << 24)) == 0) return nullptr;
  COrv7ObjHandle h;
  h.m_nId = static_cast<int16_t>(u & 0xFFFFu);
  // The cast drops bit 24 with the rest of the upper byte: 0x01030005 shifted is 0x0103, which
  // leaves generation 3.
  h.m_uGeneration = static_cast<uint8_t>(u >> 16);
  return h.Get();
}

COrv7ObjBase* Player() {
  COrv7ObjManager* m = CurrentObjManager();
  return m ? m->GetPlayerObj() : nullptr;
}

// The world is registered by const pointer, so its methods are const, and the piece buffer is
// mutable for that reason.
class CGameSoundWorld final : public ISoundWorld {
public:
  bool ReadArms(const void* pWeapon, SSoundArms* pOut) const override {
    const auto* a = static_cast<const COrv7Arms*>(pWeapon);
    if (!a || !pOut) return false;
    pOut->position = a->m_current.m_vPosition;
    pOut->velocity = a->m_vVelocity;
    pOut->nSoundKind = a->m_nSoundKind;
    pOut->nTypeId = a->m_nTypeId;
    pOut->uOwner = HandleOf(a->m_pOwner);
    pOut->uLauncher = HandleOf(a->m_pShooter);
    pOut->uTarget = HandleOf(a->m_pTarget);
    pOut->fFallTime = 0.0f;
    // The fall time stays 0 unless the weapon is a template weapon with bomb behavior and that
    // behavior has a view to read.
    if (auto* t = dynamic_cast<COrv7ArmsTemplate*>(const_cast<COrv7Arms*>(a)))
      if (auto* b = dynamic_cast<COrv7ArmsBehavior_Bomb*>(t->GetBehaviorBase()))
        if (const SArmsBombView* v = b->View()) pOut->fFallTime = v->fFallTime;
    return true;
  }
  uint32_t HandleOf(const void* pObject) const override {
    if (!pObject) return 0;
    COrv7ObjHandle h;
    // The untyped pointer must have come from a COrv7ObjBase pointer. This cast cannot adjust the
    // address of a class that has another base in front.
    h.Set(static_cast<const COrv7ObjBase*>(pObject));
    return Pack(h);
  }
  bool ReadObject(uint32_t uHandle, SSoundObj* pOut) const override {
    COrv7ObjBase* o = Unpack(uHandle);
    if (!o || !pOut) return false;
    pOut->position = o->m_current.m_vPosition;
    const zylib::Vector4& n = o->m_next.m_vPosition;
    // The move still pending between the current and the next pose: x 10 now and 12.5 next gives
    // 2.5. It is zero once both agree.
    pOut->displacement = {n.x - o->m_current.m_vPosition.x, n.y - o->m_current.m_vPosition.y,
                          n.z - o->m_current.m_vPosition.z, 0.0f};
    pOut->velocity = o->m_vVelocity;
    for (int i = 0; i < 3; ++i) pOut->rows[i] = o->m_current.m_mtxRotation.row[i];
    pOut->forward = o->m_current.m_mtxRotation.row[2];
    pOut->nTypeCode = o->m_nObjInfoValue;
    pOut->nClassCode = o->m_nAircraftClass;
    pOut->nCategory = o->m_nCategory;
    pOut->nVariant = 0;
    pOut->uStateFlags = o->m_attribute.m_uFlags;
    pOut->uStateWord = o->m_life.m_uFlags;
    pOut->uActivity = (o->m_uState & COrv7ObjBase::kActivated) ? 0x2 : 0x0;
    // Either test is enough: the object's own answer, or being the object the manager holds as the
    // player's.
    pOut->bIsPlayer = o->IsPlayer() || o == Player();
    const COrv7Actor* pActor = o->GetActor();
    // An object without an actor reads false here, not true.
    pOut->bActorLacks400 = pActor && (pActor->m_uMeshSetFlags & 0x400u) == 0;
    pOut->bChasingPlayer = false;
    // The pursuer handles count only while flag 0x4 is set, and one of the four naming the player
    // is enough.
    if (COrv7Obj_Dfm* d = o->GetDfm(); d && (d->m_uFlags & 0x4u) != 0) {
      const COrv7ObjBase* pPlayer = Player();
      for (uint32_t i = 0; i < 4 && pPlayer; ++i)
        if (const COrv7ObjHandle* h = d->GetPursuerHandle(i); h && h->IsObject(pPlayer)) pOut->bChasingPlayer = true;
    }
    pOut->uTarget = HandleOf(o->m_target.Resolve());
    // Without an actor the radius is 0, and the read still succeeds.
    pOut->fBoundingRadius = pActor ? pActor->GetBoundingRadius(0) : 0.0f;
    return true;
  }
  uint32_t GetPlayerHandle() const override { return HandleOf(Player()); }
  // The loop sound is kept in the object's second sound slot, so the sound code can find it again
  // from the handle word alone.
  COrv7SoundObjectBase* GetLoopSound(uint32_t uHandle) const override {
    COrv7ObjBase* o = Unpack(uHandle);
    return o ? o->GetSecondSound() : nullptr;
  }
  void SetLoopSound(uint32_t uHandle, COrv7SoundObjectBase* pSound) const override {
    // A word that no longer resolves is ignored, and the sound is then not stored anywhere by this
    // call.
    if (COrv7ObjBase* o = Unpack(uHandle)) o->SetSecondSound(pSound);
  }
  bool GetCameraPosition(zylib::Vector4* pOut) const override {
    const COrv7CameraManager* c = COrv7CameraManager::GetInstance();
    if (!c || !pOut) return false;
    *pOut = c->GetView().GetWorldPosition();
    return true;
  }
  int32_t GetViewMode() const override { return 0; }
  bool GetCameraTest() const override { return false; }
  bool IsMissionSoundReady() const override { return COrv7MissionSound::Get().IsRunning(); }
  int32_t GetSoundMode() const override { return COrv7MissionSound::Get().m_nSoundKind; }
  bool IsAlertActive() const override { return COrv7MissionSound::Get().IsAlertActive(); }
  int32_t GetPlayerCategory() const override { return COrv7MissionSound::Get().m_nPlayerCategory; }
  COrv7PlayerSoundBase* GetPlayerSound() const override { return COrv7MissionSound::Get().GetPlayerSound(); }
  bool IsOnline() const override { return COrv7PlayMode::IsOnline(); }
  int32_t GetMissionId() const override { return COrv7PlayMode::GetCurrentMissionId(); }
  int32_t GetMissionStateValue() const override { return 0; }
  // The pieces of the object's break-up: each part's world position and the largest full extent
  // of its box.
  size_t GetDebrisPieces(uint32_t uHandle, const SSoundDebrisPiece** ppPieces) const override {
    *ppPieces = nullptr;
    // Cleared ahead of the early returns, so a query that finds nothing keeps no pieces of the one
    // before. The array handed out earlier is no longer valid from here on.
    m_pieces.clear();
    COrv7ObjBase* o = Unpack(uHandle);
    COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
    const COrv7Actor* pActor = o ? o->GetActor() : nullptr;
    // The way runs from the object to its actor, to the debris manager's view of that actor, to
    // the break-up entry. A gap at any step gives zero pieces.
    const breakup::BreakupActor* pView = pDebris && pActor ? pDebris->FindActorView(pActor) : nullptr;
    const breakup::BreakupEntry* pEntry = pView ? pDebris->FindEntry(pView) : nullptr;
    if (!pEntry) return 0;
    for (const breakup::BreakupPart* p : pEntry->parts) {
      // Parts without a box have no size and are left out, so the count can be lower than the
      // number of parts.
      if (!p || !p->box) continue;
      const physics::Vector3& h = p->box->halfSize;
      // Half sizes of 1, 3 and 2 give a size of 6.
      const float fSize = 2.0f * std::max(h.x, std::max(h.y, h.z));
      // The piece's world place is its box's body (the part's pose is its local place until
      // the debris step first writes it back).
      const physics::Vector3 at = p->box->body ? p->box->body->getPosition() : p->pose.row[3];
      m_pieces.push_back({at.x, at.y, at.z, fSize});
    }
    *ppPieces = m_pieces.empty() ? nullptr : m_pieces.data();
    return m_pieces.size();
  }
  bool GetPlayerAttachPoint(uint32_t uPoint, zylib::Vector4* pOut) const override {
    COrv7ObjBase* p = Player();
    COrv7Actor* a = p ? p->GetActor() : nullptr;
    if (!a || !pOut) return false;
    // Slot 0 is asked first, and slot 5 only if slot 0 has no skeleton, no such attach point or no
    // matrix for it.
    for (int32_t nSlot : {0, 5}) {
      const COrv7ActorSkeleton* k = a->GetSlotSkeleton(nSlot);
      const int32_t i = k ? k->FindAttachPoint(uPoint, 0) : -1;
      const zylib::Matrix44* m = i >= 0 ? k->GetNodeWorldMatrix(i) : nullptr;
      if (!m) continue;
      *pOut = {m->row[3].x, m->row[3].y, m->row[3].z, 1.0f};
      return true;
    }
    return false;
  }
  void CountDebrisPiece(int32_t nCounter) const override {
    if (g_pMissionManager) g_pMissionManager->CountDebrisPiece(nCounter);
  }
  uint32_t FindObjectByName(const char* pszName) const override {
    COrv7ObjManager* m = CurrentObjManager();
    return m ? HandleOf(m->FindObjByName(pszName)) : 0;
  }
  // The trail the DFM recorder keeps of the object (it records the player's target, pursuers and
  // members).
  float GetTrailAge(uint32_t uHandle, float fDistance) const override {
    const COrv7DFM_Recorder* r = COrv7DFM_Recorder::GetInstance();
    COrv7ObjBase* o = Unpack(uHandle);
    // Without a recorder or an object the answer is -9999, which a caller has to test for before
    // using the result as an age.
    return r && o ? r->GetRecordAge(o, fDistance) : -9999.0f;
  }
  bool GetTrailPosition(uint32_t uHandle, float fSeconds, zylib::Vector4* pOut) const override {
    const COrv7DFM_Recorder* r = COrv7DFM_Recorder::GetInstance();
    const COrv7ObjBase* o = Unpack(uHandle);
    // The state is read into a local, so the caller's position is untouched when the trail has no
    // answer.
    COrv7DFM_Recorder::SData state;
    if (!r || !o || !pOut || !r->GetStateAgo(&state, o, fSeconds)) return false;
    *pOut = state.vPos;
    return true;
  }

private:
  // The pieces of the last query (game thread only; read at once by the caller).
  mutable std::vector<SSoundDebrisPiece> m_pieces;
};

}  // namespace

uint32_t SoundHandleOf(const COrv7ObjBase* pObj) {
  if (!pObj) return 0;
  // Packs as the class's HandleOf does, for callers that cannot reach the class. The two have to
  // keep agreeing, or words from one would not match words from the other.
  COrv7ObjHandle h;
  h.Set(pObj);
  return Pack(h);
}

SMissionSoundObject MissionSoundObjectOf(const COrv7ObjBase& obj) {
  SMissionSoundObject o;
  o.nKind = obj.GetKind();
  o.nClass = obj.m_nAircraftClass;
  o.uFlags = obj.m_life.m_uFlags;
  o.position = obj.GetPosition();
  const int32_t c = obj.GetCategory();
  o.uState = c == kObjCategoryAircraft || c == kObjCategoryHeli ? 1u : 2u;
  return o;
}

void PlayMissionExplosion(const COrv7ObjBase* pObj, int32_t nVariant) {
  if (pObj) COrv7MissionSound::Get().PlayExplosion(MissionSoundObjectOf(*pObj), nVariant);
}

void InstallSoundWorld() {
  // The instance is a static local, so the registered pointer stays good after this returns, and a
  // repeated call passes the same address.
  static const CGameSoundWorld s_world;
  SetSoundWorld(&s_world);
}

}  // namespace ORV
