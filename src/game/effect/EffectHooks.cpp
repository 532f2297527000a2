// What the effect library reads of the game: the objects its nodes follow, the camera manager's
// view mode and the sort distance scale of the zoomed cameras (the camera's through the game's
// calls, EffectGameCalls.h).
#include "game/effect/EffectHooks.h"

#include "game/effect/EffectGameCalls.h"
#include "game/effect/GeneratorHooks.h"

#include <cstring>

#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/Worker.h"
#include "engine/model/ActorEffectHooks.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjProxies.h"

namespace {

const ORV::COrv7Obj* Obj(const void* p) { return static_cast<const ORV::COrv7Obj*>(p); }

int32_t OwnerKind(const void* p) { return Obj(p)->GetKind(); }

// A gunner's gun (kind 23) gives the pose of its muzzle; other owners their own locator.
bool GunPose(const ORV::COrv7Obj* o, zylib::Matrix44* pOut) {
  return o->GetKind() == Effector::CNode::kOwnerKindGunnerGun && EffectGame().pfnGunPose(o, pOut);
}

zylib::Vector4 OwnerPosition(const void* p) {
  zylib::Matrix44 m;
  zylib::Vector4 v = GunPose(Obj(p), &m) ? m.row[3] : Obj(p)->m_current.m_vPosition;
  v.w = 1.0f;
  return v;
}

void OwnerPose(const void* p, bool /*bElement*/, zylib::Matrix44* pOut) {
  const ORV::COrv7Obj* o = Obj(p);
  if (GunPose(o, pOut)) return;
  pOut->SetRotationTranslationV(o->m_current.GetMatrix(), o->m_current.m_vPosition);
}

// A weapon object's reuse number is its serial: a reused slot takes a new one.
uint32_t ReuseNumber(const void* p) { return static_cast<uint32_t>(Obj(p)->m_nSerial); }

bool IsGameObject(const void* p) { return ORV::IsGameObjKind(Obj(p)); }

bool IsPlayer(const void* p) {
  return ORV::IsGameObjKind(Obj(p)) && static_cast<const ORV::COrv7ObjBase*>(Obj(p))->IsPlayer();
}

int32_t FarUpdateCounter(const void* p) {
  if (!ORV::IsGameObjKind(Obj(p))) return 0;
  // The counter query is not const on the objects; it reads only.
  return const_cast<ORV::COrv7ObjBase*>(static_cast<const ORV::COrv7ObjBase*>(Obj(p)))->GetFarUpdateCounter();
}

int32_t ViewMode() { return EffectGame().pfnViewMode(); }

int32_t ViewFlag() { return 0; }

float DistanceScale() { return EffectGame().pfnDistanceScale(); }

// A model point is an entry of the owner actor's effect attachment block (88 bytes).
bool ReadAttachment(const void* pModelPoint, Effector::SNodeAttachment* pOut) {
  const uint8_t* e = static_cast<const uint8_t*>(pModelPoint);
  std::memcpy(&pOut->nBone, e + 32, 2);
  std::memcpy(&pOut->nDrawBone, e + 34, 2);
  std::memcpy(&pOut->nPartSlot, e + 40, 4);
  int16_t nKind;
  std::memcpy(&nKind, e + 48, 2);
  pOut->nKind = nKind;
  std::memcpy(&pOut->nPriority, e + 56, 2);
  std::memcpy(pOut->afOffset, e + 60, 12);
  std::memcpy(&pOut->uPackedRotation, e + 72, 4);
  std::memcpy(&pOut->nPointCount, e + 80, 4);
  std::memcpy(&pOut->nVertexSlot, e + 84, 4);
  pOut->nNumber = pOut->nBone;
  return true;
}

uint32_t ObjectSerial(const void* p) { return static_cast<uint32_t>(Obj(p)->m_nSerial); }

}  // namespace

void InstallEffectHooks() {
  Effector::SNodeHooks h;
  h.pfnOwnerKind = &OwnerKind;
  h.pfnOwnerPosition = &OwnerPosition;
  h.pfnOwnerPose = &OwnerPose;
  h.pfnReuseNumber = &ReuseNumber;
  h.pfnIsGameObject = &IsGameObject;
  h.pfnIsPlayer = &IsPlayer;
  h.pfnFarUpdateCounter = &FarUpdateCounter;
  h.pfnReadAttachment = &ReadAttachment;
  ORV::FillActorNodeHooks(&h);
  Effector::SetNodeHooks(h);
  Effector::SViewModeHooks v;
  v.pfnViewMode = &ViewMode;
  v.pfnViewFlag = &ViewFlag;
  Effector::SetViewModeHooks(v);
  Effector::CWorker::SetDistanceScaleSource(&DistanceScale);
  Effector::SetObjectSerialSource(&ObjectSerial);
  InstallGeneratorObjectHooks();
  InstallGeneratorWorldHooks();
}

void RemoveEffectHooks() {
  Effector::SetNodeHooks({});
  Effector::SetViewModeHooks({});
  Effector::CWorker::SetDistanceScaleSource(nullptr);
  Effector::SetObjectSerialSource(nullptr);
  RemoveGeneratorObjectHooks();
  RemoveGeneratorWorldHooks();
}
