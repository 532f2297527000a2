/*
 * Records weapon marks in per-definition rings and draws each ring as instanced quads. AddDecal
 * filters a request, finds or claims the definition's slot and passes it to AddMark, which writes
 * position, axes and birth time into the record buffer. Once a frame QueueDraws copies what a draw
 * needs into the slot's block for the current frame half, and Draw later works from that block
 * alone. Marks are not removed one by one: they stay until overwritten, or until Reset or Forget
 * empties the slot.
 */
#include "effector/DecalSystem.h"

#include <cmath>

#include "core/FrameParity.h"
#include "effector/EffectCurves.h"
#include "effector/EffectDrawSets.h"
#include "effector/EffectGenerator.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "effector/GeneratorWorldHooks.h"
#include "effector/KindHelpers.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

constexpr int32_t kDeclaration = 29;

// Chooses between a slot's two draw blocks, so filling one leaves the block queued under the other
// parity untouched.
uint32_t FrameHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

// Classes 0 to 3 and 5 leave marks.
bool MarksForClass(int32_t n) { return (n >= 0 && n <= 3) || n == 5; }

bool TargetTakesMarks(int32_t nKind) { return nKind == 9 || nKind == 11 || nKind == 17; }

}  // namespace

CDecalSystem::CDecalSystem() {
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  // 300 records for each slot. Without a record buffer the pointer stays null, and AddMark then
  // writes nothing for that slot.
  for (SSlot& s : m_aSlots) s.pMarks = pBuffer ? pBuffer->Alloc(kMarks * kRecordsPerMark) : nullptr;
}

void CDecalSystem::Reset() {
  // The mark blocks stay with their slots, since the constructor is the one place that allocates
  // them. The fade values also survive.
  for (SSlot& s : m_aSlots) {
    s.pDefinition = nullptr;
    s.nCount = 0;
    s.bWrapped = 0;
  }
  m_fTime = 0.0f;
}

void CDecalSystem::Forget(const uint8_t* pBlock, size_t nSize) {
  if (!pBlock) return;
  const uintptr_t a = reinterpret_cast<uintptr_t>(pBlock);
  for (SSlot& s : m_aSlots)
    if (s.pDefinition && reinterpret_cast<uintptr_t>(s.pDefinition) - a < nSize) {
      s.pDefinition = nullptr;
      s.nCount = 0;
      s.bWrapped = 0;
    }
}

const float* CDecalSystem::GetMark(int32_t nSlot, int32_t nMark) const {
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  if (nSlot < 0 || nSlot >= kSlots || nMark < 0 || nMark >= kMarks || !pBuffer || !m_aSlots[nSlot].pMarks)
    return nullptr;
  // Mark 5 starts 15 records into the slot's block. The mark count is not consulted, so a mark not
  // yet written also gives a pointer.
  return static_cast<const float*>(pBuffer->GetElement(m_aSlots[nSlot].pMarks->nOffset + kRecordsPerMark * nMark));
}

void CDecalSystem::AddDecal(const SGeneratorRequest& r) {
  const CNode* pNode = r.pNode;
  if (!pNode || !r.pDefinition) return;
  const void* pObject = pNode->GetOwner();
  const SGeneratorWorldHooks& h = GetGeneratorWorldHooks();
  if (OwnerKindOf(pNode) == kObjectKindWeapon) {
    const void* pTarget = h.pfnTarget ? h.pfnTarget(pObject) : nullptr;
    // A weapon that has a target leaves a mark only in the target mission and on the accepted
    // owner kinds. Without a target this filter does not apply.
    if (pTarget) {
      const SNodeHooks& n = GetNodeHooks();
      const int32_t nMission = h.pfnMissionId ? h.pfnMissionId() : 0;
      const int32_t nKind = n.pfnOwnerKind ? n.pfnOwnerKind(pTarget) : -1;
      if (nMission != kTargetMission || !TargetTakesMarks(nKind)) return;
    }
  }
  // A delayed mark enters the ring at once with a birth time still to come; Draw hands the current
  // time to the shader for comparison.
  const float fBirth = m_fTime + r.fDelay;
  SSlot* pSlot = nullptr;
  // The whole table is searched for the definition before a free slot is claimed, so one
  // definition never spreads over two rings. With all ten slots taken by others, the request is
  // dropped.
  for (SSlot& s : m_aSlots)
    if (s.pDefinition == r.pDefinition) pSlot = &s;
  for (int32_t i = 0; !pSlot && i < kSlots; ++i)
    if (!m_aSlots[i].pDefinition) {
      pSlot = &m_aSlots[i];
      pSlot->pDefinition = r.pDefinition;
    }
  if (pSlot) AddMark(*pSlot, pObject, pNode, fBirth);
}

void CDecalSystem::AddMark(SSlot& slot, const void* pObject, const void* pNodeVoid, float fBirth) {
  const auto* pNode = static_cast<const CNode*>(pNodeVoid);
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  const SGeneratorWorldHooks& h = GetGeneratorWorldHooks();
  if (!slot.pMarks || !pBuffer || !pObject || OwnerKindOf(pNode) != kObjectKindWeapon) return;
  if (!MarksForClass(h.pfnArmsClass ? h.pfnArmsClass(pObject) : 0)) return;
  // Straight up is the fallback normal when the object supplies no finite vector.
  zylib::Vector4 n{0.0f, 1.0f, 0.0f, 0.0f};
  zylib::Vector4 v{};
  if (h.pfnVectorValue && h.pfnVectorValue(pObject, 2, &v) && std::isfinite(v.x) && std::isfinite(v.y) &&
      std::isfinite(v.z))
    n = {v.x, v.y, v.z, 0.0f};
  // The tangent below divides by n.z, so a zero is nudged first. This also rescues a zero vector,
  // which becomes (0, 0, 1).
  if (n.z == 0.0f) {
    n.z = 0.000001f;
    n.Normalize3();
  }
  // Perpendicular to n by construction: n.y * 1 + n.z * (-n.y / n.z) = 0. The upward fallback
  // gives a tangent close to (0, 0, -1) and a cross product close to (-1, 0, 0).
  zylib::Vector4 t{0.0f, 1.0f, -n.y / n.z, 0.0f};
  if (t.Length3() != 0.0f) t.Normalize3();
  zylib::Vector4 b;
  b.Cross(n, t);
  const zylib::Vector4 p = pNode->GetOwnerPosition();
  const uint8_t* d = slot.pDefinition;
  EffectRandom& rnd = EffectRandom::Get();
  const float r0 = static_cast<float>(rnd.NextInt(d[60]));
  const float r1 = static_cast<float>(rnd.NextInt(d[62]));
  auto* m = static_cast<float*>(pBuffer->GetElement(slot.pMarks->nOffset + kRecordsPerMark * slot.nCount));
  // Three records of four floats: position and birth time, tangent and first random value, cross
  // product and second random value. The position is lifted 0.1 along the normal. Draw's streams
  // rely on this layout.
  const float af[12] = {p.x + 0.1f * n.x, p.y + 0.1f * n.y, p.z + 0.1f * n.z, fBirth, t.x, t.y, t.z, r0,
                        b.x,             b.y,             b.z,             r1};
  for (int i = 0; i < 12; ++i) m[i] = af[i];
  // The count is also the index of the next mark. The 100th mark sets it back to 0 and raises the
  // wrapped flag, and the 101st replaces the oldest.
  if (++slot.nCount > kMarks - 1) {
    slot.nCount = 0;
    slot.bWrapped = 1;
  }
}

void CDecalSystem::QueueSlotDraw(int32_t nSlot, float fTime) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  SSlot& s = m_aSlots[nSlot];
  // A count of 0 means empty only while the ring has not wrapped; afterwards all 100 marks are
  // live.
  if (!s.pDefinition || (s.nCount <= 0 && !s.bWrapped)) return;
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack();
  if (!pLayers) return;
  const uint8_t* d = s.pDefinition;
  // The callback receives this address and runs later, so the block must live in the slot and not
  // on the stack.
  SDrawBlock& b = s.aBlocks[FrameHalf()];
  b = SDrawBlock{};
  for (int c = 0; c < 3; ++c) b.afColour[c] = ColourByte(d[68 + c]);
  b.afColour[3] = 1.0f;
  b.afWhite[0] = b.afWhite[1] = b.afWhite[2] = 1.0f;
  b.nValue = ReadI32(d + 72);
  b.pDefinition = d;
  b.pMarks = s.pMarks;
  b.nCount = s.bWrapped ? kMarks : s.nCount;
  b.fTime = fTime;
  b.afFade[0] = m_afFade[0];
  b.afFade[1] = m_afFade[1];
  pLayers->AddCallback(1, &CDecalSystem::Draw, &b);
}

void CDecalSystem::QueueDraws() {
  for (int32_t i = 0; i < kSlots; ++i) QueueSlotDraw(i, m_fTime);
}

void CDecalSystem::Draw(void* pBlock) {
  const auto* b = static_cast<const SDrawBlock*>(pBlock);
  CRecordBuffer* pBuffer = CLibrary::GetRecordBuffer();
  // Leaves before BeginEvent, so the event and the state changes below stay paired with their
  // resets at the end.
  if (!b || !b->pDefinition || !b->pMarks || b->nCount <= 0 || !pBuffer) return;
  const uint8_t* d = b->pDefinition;
  VirtualGPU::BeginEvent("Decal");
  if (CTextureSet* t = CLibrary::GetTextureSet()) t->UseTextureKind(d);
  UseDeclaration(kDeclaration);
  ApplyBlendPreset(d);
  VirtualGPU::SetDepthBias(0.0000001f, 3.0f);
  VirtualGPU::SetShaderVariant(76, 0);
  float afRects[3][4];
  GetAtlasRectA(d + 44, d, afRects[0]);
  GetAtlasRectA(d + 52, d, afRects[1]);
  GetAtlasRectA(d + 32, d, afRects[2]);
  VirtualGPU::SetVertexShaderConstants(34, 4, afRects[0]);
  VirtualGPU::SetVertexShaderConstants(33, 4, afRects[1]);
  VirtualGPU::SetVertexShaderConstants(35, 4, afRects[2]);
  VirtualGPU::SetVertexShaderConstants(37, 4, b->afColour);
  const float afWhite[4] = {b->afWhite[0], b->afWhite[1], b->afWhite[2], static_cast<float>(b->nValue)};
  VirtualGPU::SetVertexShaderConstants(38, 4, afWhite);
  const float afFade[4] = {b->afFade[0], b->afFade[1], b->fTime, 0.0f};
  VirtualGPU::SetVertexShaderConstants(39, 4, afFade);
  const float afLayout[4] = {static_cast<float>(d[64]), static_cast<float>(d[65]), 0.0f, 0.0f};
  VirtualGPU::SetVertexShaderConstants(41, 4, afLayout);
  VirtualGPU::ApplyStatePreset(40);
  BindStaticGeometry(12, 0);
  // Each stream starts at its own record and steps 48 bytes, one whole mark. For mark 2, stream 5
  // reads record 2 * 3 + 1 = 7.
  for (uint32_t k = 0; k < 3; ++k) pBuffer->BindStream(4 + k, b->pMarks, static_cast<int32_t>(k), 48);
  // Four per mark, so 400 for a full ring.
  SetDeclarationInstancing(kDeclaration, 0, static_cast<uint32_t>(b->nCount) * 4);
  DrawIndexedPlain(1, 3, 6);
  VirtualGPU::ApplyStatePreset(41);
  EndDeclaration(kDeclaration);
  VirtualGPU::ResetDepthBias();
  VirtualGPU::EndEvent();
}

}  // namespace Effector
