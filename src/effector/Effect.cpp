#include "effector/Effect.h"

bool CEffect::Exists() { return false; }
CEffect* CEffect::GetInstance() { return nullptr; }
void CEffect::KickFrameJobs() {}
void CEffect::StopObjectEffects(ORV::COrv7ObjBase*) {}
void CEffect::QueueObjectRemoval(ORV::COrv7ObjBase*) {}
void CEffect::AttachObject(ORV::COrv7ObjBase*) {}
