#include "effector/Effect.h"

bool CEffect::Exists() { return false; }
CEffect* CEffect::GetInstance() { return nullptr; }
void CEffect::KickFrameJobs() {}
