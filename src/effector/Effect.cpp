/*
 * Routes the static effect calls to a single installed starter, held in a file-level pointer.
 * While that pointer is null, starts answer -1 and stops or position updates do nothing, so
 * callers need no check of their own. The instance side is inert: Exists is false, GetInstance is
 * null and the member functions defined here have empty bodies.
 */
#include "effector/Effect.h"

bool CEffect::Exists() { return false; }
CEffect* CEffect::GetInstance() { return nullptr; }
void CEffect::KickFrameJobs() {}
void CEffect::StopObjectEffects(ORV::COrv7ObjBase*) {}
void CEffect::QueueObjectRemoval(ORV::COrv7ObjBase*) {}
void CEffect::AttachObject(ORV::COrv7ObjBase*) {}

namespace {
CEffectStarter* g_pEffectStarter = nullptr;
}  // namespace

// The pointer is kept as given and not deleted here, so the installer must replace it or set null
// before destroying its starter.
void CEffectStarter::SetInstance(CEffectStarter* pStarter) { g_pEffectStarter = pStarter; }
CEffectStarter* CEffectStarter::GetInstance() { return g_pEffectStarter; }

int32_t CEffect::StartEffect(int32_t nNumber, const void* pObj) {
  return g_pEffectStarter ? g_pEffectStarter->StartEffect(nNumber, pObj) : -1;
}
int32_t CEffect::StartEffect(int32_t nNumber, const void* pObj, float fA, int32_t nB) {
  return g_pEffectStarter ? g_pEffectStarter->StartEffectWith(nNumber, pObj, fA, nB) : -1;
}
int32_t CEffect::StartPointEffect(int32_t nNumber, const void* pObj, float, float, float) {
  return g_pEffectStarter ? g_pEffectStarter->StartPointEffect(nNumber, pObj, false) : -1;
}
int32_t CEffect::StartPointEffectWithSkill(int32_t nNumber, const void* pObj, bool) {
  return g_pEffectStarter ? g_pEffectStarter->StartPointEffect(nNumber, pObj, true) : -1;
}
int32_t CEffect::StartArmsEffect(int32_t nNumber, const void* pObj, float fA, float fB) {
  return g_pEffectStarter ? g_pEffectStarter->StartArmsEffect(nNumber, pObj, fA, fB) : -1;
}
void CEffect::StopEffect(int32_t nHandle) {
  // The result of a failed start can be passed straight back.
  if (g_pEffectStarter && nHandle != -1) g_pEffectStarter->StopEffect(nHandle);
}
void CEffect::SetTrackedPosition(const zylib::Vector4& position) {
  if (g_pEffectStarter) g_pEffectStarter->SetTrackedPosition(position);
}
