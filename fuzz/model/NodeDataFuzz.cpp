// Input: "MNT" node data, copied into a 16-aligned buffer of exactly its size. Refused data is
// never used; accepted data builds a skeleton whose tables, entries and children are read back
// (each must lie in the buffer) and whose passes all run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ProgramHeap.h"
#include "core/math/Matrix.h"
#include "engine/model/ActorSkeleton.h"

namespace {

using ORV::COrv7ActorSkeleton;

volatile uint32_t g_sink;
const uint8_t* g_pBlock;
size_t g_nSize;

// Testing n against g_nSize first keeps the subtraction from wrapping. The XOR into the volatile
// sink forces a real read of each byte.
void Touch(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  if (b < g_pBlock || n > g_nSize || static_cast<size_t>(b - g_pBlock) > g_nSize - n) std::abort();
  uint32_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= b[i];
  g_sink = x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Rounds up to a non-zero multiple of 16: size 0 gives 16, 20 gives 32, 16 gives 32. Touch still
  // measures against size, not this length.
  uint8_t* buf = static_cast<uint8_t*>(std::aligned_alloc(16, (size + 16) & ~size_t{15}));
  if (size) std::memcpy(buf, data, size);
  g_pBlock = buf;
  g_nSize = size;
  uint32_t nSize = 0;
  COrv7ActorSkeleton* s = COrv7ActorSkeleton::Create(buf, size, &nSize);
  if (s == nullptr) {
    // Refusal by Create and a zero size must go together.
    if (COrv7ActorSkeleton::NodeDataSize(buf, size) != 0) std::abort();
    std::free(buf);
    return 0;
  }
  if (nSize != COrv7ActorSkeleton::NodeDataSize(buf, size)) std::abort();
  const int32_t n = s->GetNodeCount();
  Touch(s->GetNodeKeys(), 4u * n);
  Touch(s->GetNodeIndexTable(), 2u * n);
  for (int32_t i = 0; i < n; ++i) {
    const ORV::MntNodeEntry* e = s->GetAttachPoint(i);
    Touch(e, sizeof *e);
    for (int32_t c = 0; c < e->GetChildCount(); ++c) Touch(COrv7ActorSkeleton::NodeEntryAt(buf, e, c), 20);
    const int32_t nNode = s->FindNodeByKey(s->GetNodeKeys()[i]);
    // A negative answer passes; only an index past the last node aborts.
    if (nNode >= n) std::abort();
    // Aborts only when both lookups fail, so an entry sharing its key with an earlier one is
    // accepted.
    if (s->FindAttachPoint(e->GetKey(), i) != i && s->FindAttachPoint(e->GetKey(), 0) > i) std::abort();
    // Unit length, since 4 * 0.25 = 1, yet not the identity.
    s->GetLocalTransform(i)->qRotation = {0.5f, 0.5f, 0.5f, 0.5f};
    s->GetLocalTransform(i)->vTranslation = {float(i), 1.0f, 2.0f, 1.0f};
  }
  zylib::Matrix44 root;
  root.SetIdentity();
  s->LocalPass();
  s->BindPose();
  s->ModelSpacePass();
  s->WorldPass(root);
  s->SkinningPass();
  // An empty skeleton has no node n - 1 or 0 to use.
  if (n > 0) {
    s->DetachNode(n - 1, true);
    s->WorldPass(root);
    s->RestoreParents();
    g_sink = static_cast<uint32_t>(s->GetNodeOffset(n - 1).x + s->GetNodeRotationDelta(0).w);
  }
  s->SaveWorldMatrices();
  ORV::ActorLocalTransform* pose = COrv7ActorSkeleton::AllocatePoseBuffer(s);
  ORV::ActorDataHeap().Free(pose);
  // The skeleton's tables lie in buf, so it goes before the buffer is freed.
  COrv7ActorSkeleton::Destroy(s);
  std::free(buf);
  return 0;
}
