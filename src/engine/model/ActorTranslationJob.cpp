#include "engine/model/ActorTranslationJob.h"

#include "engine/model/Actor.h"

namespace ORV {

void COrv7ActorTranslationJob::Run() {
  if (!m_pShift) return;
  for (uint64_t i = 0; i < m_nCount; ++i) TranslateItem(*m_pShift, m_pItems[i]);
}

void COrv7ActorTranslationJob::TranslateItem(const zylib::Vector4& v, const SActorTranslationItem& item) {
  if (item.pActor) item.pActor->Translate(v);
}

}  // namespace ORV
