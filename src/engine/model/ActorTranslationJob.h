// A job that moves actors by one shift vector: one item per model slot, the actor set in the
// first item of each actor. No skeleton exists yet, so an item moves its actor's position only.
#pragma once
#include <cstdint>

#include "core/JobManager.h"
#include "core/math/Vector.h"

namespace ORV {

class COrv7Actor;

struct SActorTranslationItem {
  COrv7Actor* pActor;
  uint32_t uTransferSize;  // 528 with an actor, else 0
  const void* pNodeData;
  uint32_t uBlockSize;
  void* pSkeleton;
  int32_t nStateValue;
  uint32_t auUnused[2];
};

class COrv7ActorTranslationJob : public COrv7Job<0, 2, 0, 1> {
public:
  COrv7ActorTranslationJob() = default;
  virtual ~COrv7ActorTranslationJob() = default;
  void Set(const zylib::Vector4* pShift, SActorTranslationItem* pItems, uint64_t nCount) {
    m_pShift = pShift;
    m_pItems = pItems;
    m_nCount = nCount;
  }
  void Run() override;
  static void TranslateItem(const zylib::Vector4& v, const SActorTranslationItem& item);

  const zylib::Vector4* m_pShift = nullptr;
  SActorTranslationItem* m_pItems = nullptr;
  uint64_t m_nCount = 0;
};

}  // namespace ORV
