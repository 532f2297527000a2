// A job that moves actors by one shift vector: one item per model slot, the actor set in the
// first item of each actor and null in the items of its further slots.
#pragma once
#include <cstdint>

#include "core/JobManager.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace ORV {

class COrv7Actor;
class COrv7ActorSkeleton;

struct SActorTranslationItem {
  COrv7Actor* pActor;
  uint32_t uTransferSize;  // 528 with an actor, else 0
  const void* pNodeData;
  uint32_t uBlockSize;
  COrv7ActorSkeleton* pSkeleton;
  int32_t nStateValue;
  uint32_t auUnused[2];
};

class COrv7ActorTranslationJob : public COrv7Job<0, 2, 0, 1> {
public:
  COrv7ActorTranslationJob() = default;
  virtual ~COrv7ActorTranslationJob() = default;
  void Set(const zylib::Vector4* pShift, SActorTranslationItem* pItems, uint64_t nCount) {
    m_pShift = pShift;
    m_uShiftSize = 16;
    m_pItems = pItems;
    m_uItemBytes = nCount * sizeof(SActorTranslationItem);
    m_nCount = nCount;
  }
  void Run() override;
  // pParent: the matrix the further slots of the last actor item hang from; pDamaged: whether
  // that actor shows its damaged model. Both carried from item to item. An actor item without
  // a skeleton moves the whole actor (every slot).
  static void TranslateItem(const zylib::Vector4& v, const SActorTranslationItem& item, zylib::Matrix44* pParent,
                            bool* pDamaged);
  static void TranslateSkeletonNodes(COrv7ActorSkeleton* pSkeleton, const zylib::Vector4& v);

  uint64_t m_uShiftSize = 0;
  const zylib::Vector4* m_pShift = nullptr;
  uint64_t m_uItemBytes = 0;
  SActorTranslationItem* m_pItems = nullptr;
  uint64_t m_nCount = 0;
};

}  // namespace ORV
