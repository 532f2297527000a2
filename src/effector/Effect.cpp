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

void CEffectStarter::SetInstance(CEffectStarter* pStarter) { g_pEffectStarter = pStarter; }
CEffectStarter* CEffectStarter::GetInstance() { return g_pEffectStarter; }

int32_t CEffect::StartEffect(int32_t nNumber, const void* pObj) {
  return g_pEffectStarter ? g_pEffectStarter->StartEffect(nNumber, pObj) : -1;
}
