/*
 * Tells the generators what object a node follows, what the installed game hooks answer for it,
 * and which shader and variant bits an entry draws with. FollowsGameObject and OwnerLevel build on
 * OwnerKindOf, and each owner query has a fixed answer when the node, owner or hook is absent.
 */
#include "effector/GeneratorKinds.h"

#include <cmath>

#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"

namespace Effector {

namespace {
SGeneratorOwnerHooks g_ownerHooks;
}

void SetGeneratorOwnerHooks(const SGeneratorOwnerHooks& hooks) { g_ownerHooks = hooks; }
const SGeneratorOwnerHooks& GetGeneratorOwnerHooks() { return g_ownerHooks; }

int32_t OwnerKindOf(const CNode* pNode) {
  const void* pOwner = pNode ? pNode->GetOwner() : nullptr;
  const SNodeHooks& h = GetNodeHooks();
  return pOwner && h.pfnOwnerKind ? h.pfnOwnerKind(pOwner) : -1;
}

float OwnerFloatValue(const CNode* pNode, int32_t nKey) {
  const void* pOwner = pNode ? pNode->GetOwner() : nullptr;
  return pOwner && g_ownerHooks.pfnFloatValue ? g_ownerHooks.pfnFloatValue(pOwner, nKey) : 0.0f;
}

bool FollowsGameObject(const CNode* pNode) {
  const int32_t n = OwnerKindOf(pNode);
  return n >= 1 && n <= 31;
}

// A NaN or infinite answer becomes 0, while a missing hook gives 1.
float OwnerLevel(const CNode* pNode, float (*pfnLevel)(const void* pOwner)) {
  if (!pfnLevel || !FollowsGameObject(pNode)) return 1.0f;
  const float f = pfnLevel(pNode->GetOwner());
  if (!std::isfinite(f)) return 0.0f;
  return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// The soft-particle byte is signed: 130 reads as -126 and sets no bit.
uint32_t DrawVariantBits(const uint8_t* d, uint32_t nAnimation) {
  if (!d) return 0;
  uint32_t v = 0;
  if (d[2] == 0) v |= 1;
  if (static_cast<int8_t>(d[5]) > 0) v |= 2;
  if (d[nAnimation + 17] != 0 || d[nAnimation + 19] != 0) v |= 4;
  return v;
}

// Without a common parameter the pass counts as not alpha testing.
uint32_t ShaderOfPair(const uint8_t* d, uint32_t nX, uint32_t nY) {
  const CCommonParameter* p = CLibrary::GetCommonParameter();
  const bool bPassAlpha = p && p->GetLayerState().bAlphaTest != 0;
  return d && d[7] == 0 && !bPassAlpha ? nX : nY;
}

bool PositiveFinite(float f) { return std::isfinite(f) && f > 0.0f; }

}  // namespace Effector
