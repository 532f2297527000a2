/*
 * Runs one model actor: which slots are drawn, motion clips and matrices, damaged and special
 * variants, texture swaps and level of detail. Bit 0x100 of a slot's flags is its drawn mark, and
 * the matrix steps skip unmarked slots unless one is named or its updated bit is set. A full
 * matrix update goes root matrix, base pose, optional clip advance, clip application, render
 * passes. Level selection projects a bounding sphere to a screen size, which is measured against
 * thresholds built from the number of filled level slots.
 */
#include "engine/model/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effector/ModelEffects.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "render/RenderTexturePool.h"
#include "physics/collision/CollisionWorld.h"

namespace ORV {

namespace {

// Row-vector product v * m: row 3 is the translation and counts only through v.w, so points pass w
// = 1. With a projection matrix the caller divides by r.w itself.
zylib::Vector4 Transform(const zylib::Vector4& v, const zylib::Matrix44& m) {
  zylib::Vector4 r;
  r.x = v.x * m.row[0].x + v.y * m.row[1].x + v.z * m.row[2].x + v.w * m.row[3].x;
  r.y = v.x * m.row[0].y + v.y * m.row[1].y + v.z * m.row[2].y + v.w * m.row[3].y;
  r.z = v.x * m.row[0].z + v.y * m.row[1].z + v.z * m.row[2].z + v.w * m.row[3].z;
  r.w = v.x * m.row[0].w + v.y * m.row[1].w + v.z * m.row[2].w + v.w * m.row[3].w;
  return r;
}

const zylib::Vector4& CameraUp(const COrv7CameraSet& cameras) { return cameras.m_mtxCamera.row[1]; }

SActorDebrisHooks g_debrisHooks;

}  // namespace

void SetActorDebrisHooks(const SActorDebrisHooks& hooks) { g_debrisHooks = hooks; }
const SActorDebrisHooks& GetActorDebrisHooks() { return g_debrisHooks; }

COrv7Actor::COrv7Actor() {
  m_mtxRotation.SetIdentity();
  // Stays zero until UpdateRootMatrix runs, so that call must precede the steps that read the
  // world matrix.
  m_mtxWorld.SetZero();
  m_uFlags |= kSetUp;
  m_pOwnState = new COrv7ActorModelState();
}

COrv7Actor::~COrv7Actor() {
  // Pieces broken off this actor leave the debris world with it.
  if (g_debrisHooks.pfnRemoveActor) g_debrisHooks.pfnRemoveActor(this);
  // No body of the collision world may read this actor's sphere or matrices afterwards.
  for (int32_t i = 0; i < m_nCollisionEntries; ++i)
    if (COrv7CollisionBody* b = m_apCollisionEntries[i]; b && COrv7CollisionWorld::GetInstance()->ReleaseBody(b, 0) == 0)
      b->Deactivate();
  m_nCollisionEntries = 0;
  // The own state is made by every constructor, whatever the flags say later.
  delete m_pOwnState;
  m_pOwnState = nullptr;
  // With kSetUp cleared, the link table, swaps, arrays and parameter block below are left alone.
  if ((m_uFlags & kSetUp) == 0) return;
  m_uFlags &= ~kSetUp;
  if (m_pLinkTable) Effector::ModelEffects::ReleaseInstance(m_pLinkTable);
  m_pLinkTable = nullptr;
  // The memo is restored while the slots and mesh sets still live.
  if (m_pTextureSwaps) {
    if (COrv7ActorModel* p = GetSlot(1); p && p->m_pMeshSet)
      for (int32_t i = 0; i < kTextureSwaps; ++i)
        if (m_pTextureSwaps[i].uFirst != 0)
          p->m_pMeshSet->ReplaceTexture(m_pTextureSwaps[i].uReplacement, m_pTextureSwaps[i].uFirst);
    delete[] m_pTextureSwaps;
    m_pTextureSwaps = nullptr;
  }
  if (m_pSlotArray) {
    // The array has a count header (the mesh-set count) before its first record.
    delete[] m_pSlotArray;
  }
  delete[] m_pMeshSetArray;
  // Bit 0 of byte 15 marks a parameter block the actor has to free; a block without it is left to
  // its owner.
  if (m_pParams && (m_pParams[15] & 1) != 0) delete[] m_pParams;
}

uint32_t COrv7Actor::ParamFlags() const {
  if (!m_pParams) return 0;
  uint32_t v;
  // Copied bytewise because the block is a byte array that promises no alignment. Without a block
  // the flags read as 0.
  std::memcpy(&v, m_pParams + 16, 4);
  return v;
}

COrv7ActorSkeleton* COrv7Actor::GetSlotSkeleton(int32_t nSlot) const {
  const COrv7ActorModel* p = GetSlot(nSlot);
  return p && p->m_pState ? p->m_pState->m_pSkeleton : nullptr;
}

int32_t COrv7Actor::FirstExistingSlot() const {
  for (int32_t i = 0; i < kSlotCount; ++i)
    if (m_apSlots[i]) return i;
  return -1;
}

void COrv7Actor::ClearDrawnFlags() {
  for (uint32_t& f : m_auSlotFlags) f &= ~0x100u;
}

void COrv7Actor::MarkSlotDrawn(int32_t nSlot) {
  // If no slot exists this stays -1 and the range check below returns. A main slot also marks its
  // companion, kMainSlots higher.
  if (nSlot < 0) nSlot = FirstExistingSlot();
  if (nSlot < 0 || nSlot >= kSlotCount) return;
  m_auSlotFlags[nSlot] |= 0x100u;
  if (nSlot < kMainSlots) m_auSlotFlags[nSlot + kMainSlots] |= 0x100u;
}

// The first nonzero field decides, from bits 16-19 to 20-23, then a top nibble of 1, then bits
// 24-27. 0x00040000 gives kind 3, 0x00200000 gives 4, and 0x12000000 gives 5 because the range
// test comes before bits 24-27. If nothing matches, m_nKind keeps its value.
void COrv7Actor::DeriveKind() {
  const uint32_t f = m_uModelListFlags;
  const uint32_t a = (f >> 16) & 0xF, b = (f >> 20) & 0xF;
  if (a == 1 || a == 2) m_nKind = 1;
  else if (a == 4 || a == 10) m_nKind = 3;
  else if (a != 0) m_nKind = 2;
  else if (b != 0) m_nKind = 4;
  else if (f >= 0x10000000u && f <= 0x1FFFFFFFu) m_nKind = 5;
  else if (((f >> 24) & 0xF) != 0) m_nKind = 6;
}

void COrv7Actor::SetDisplayMode(int32_t nMode) {
  m_nDisplayMode = nMode;
  if (m_nKind != 1) return;
  // Cleared before the mode is looked up, so an unlisted mode such as 2 leaves no slot marked and
  // m_nLodEnabled unchanged.
  ClearDrawnFlags();
  static const int32_t k0[] = {0, 4, 5, 11, 15, 16};
  static const int32_t k1[] = {1, 2, 3, 12, 13, 14};
  static const int32_t k3[] = {0, 1, 4, 5, 11, 12, 15, 16};
  const int32_t* p = nullptr;
  int32_t n = 0;
  if (nMode == 0) p = k0, n = 6;
  else if (nMode == 1) p = k1, n = 6;
  else if (nMode == 3 || nMode == 4) p = k3, n = 8;
  else return;
  for (int32_t i = 0; i < n; ++i) m_auSlotFlags[p[i]] |= 0x100u;
  m_nLodEnabled = 0;
}

void COrv7Actor::SetSlotVisible(int32_t nSlot, int32_t nOn, int32_t nWithCompanion) {
  // Switching a slot on makes it the only drawn one, apart from a requested companion; switching
  // it off leaves the other marks alone.
  if (nOn) ClearDrawnFlags();
  SetSlotVisibleOnly(nSlot < 0 ? FirstExistingSlot() : nSlot, nOn, nWithCompanion);
}

void COrv7Actor::SetSlotVisibleOnly(int32_t nSlot, int32_t nOn, int32_t nWithCompanion) {
  if (nSlot < 0) nSlot = FirstExistingSlot();
  if (nSlot < 0 || nSlot >= kSlotCount) return;
  auto set = [&](int32_t s) {
    if (nOn) m_auSlotFlags[s] |= 0x100u;
    else m_auSlotFlags[s] &= ~0x100u;
  };
  set(nSlot);
  if (nWithCompanion && nSlot < kMainSlots) set(nSlot + kMainSlots);
}

void COrv7Actor::AdvanceMotion(float t, int32_t nSlot, int32_t nRelative) {
  // Motion stops only when both flags are set; either one alone lets it run.
  if ((m_uFlags & (kAltGroupRule | kNoAutoClips)) == (kAltGroupRule | kNoAutoClips)) return;
  // A relative step comes in seconds and becomes frames at 30 per second, so 1/30 s is one frame.
  // The two-thirds factor of parameter bit 27 applies to absolute times too.
  if (nRelative) t *= 30.0f;
  if (ParamFlags() & (1u << 27)) t *= 0.6666667f;
  const uint32_t uMask = m_nDamagedShown ? 0x4001u : 0x4000u;
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->AdvanceClips(uMask, t, nRelative != 0);
    return;
  }
  const MotionSet* pLast = nullptr;
  for (int32_t s = 0; s < kSlotCount; ++s) {
    COrv7ActorModel* p = m_apSlots[s];
    if (!p) continue;
    // Relative steps skip slots with neither bit 0x100 nor 0x200. An absolute time reaches every
    // filled slot, so the call in ResetState also resets hidden ones.
    if (nRelative && (m_auSlotFlags[s] & 0x300u) == 0) continue;
    p->AdvanceClips(uMask, t, nRelative != 0, &pLast);
  }
}

// ---- damaged model and special modes ----

namespace {
uint32_t ParamFlagWord(const uint8_t* p) {
  uint32_t v = 0;
  if (p) std::memcpy(&v, p + 16, 4);
  return v;
}
}  // namespace

void COrv7Actor::ShowDamagedModel(int32_t nAnimate) {
  // Slot 5 is preferred, slot 6 is the fallback. With neither, the base slot and drawn marks stay,
  // and only the damaged state and the clip frames change.
  const int32_t nBase = m_apSlots[5] ? 5 : m_apSlots[6] ? 6 : -1;
  if (nBase >= 0) {
    UseDamagedSlot(nBase, nAnimate);
    return;
  }
  m_nDamagedShown = 1;
  SetDamagedFrames(nAnimate);
}

void COrv7Actor::UseDamagedSlot(int32_t nBase, int32_t nAnimate) {
  m_nDamagedShown = 1;
  m_nBaseSlot = nBase;
  ClearDrawnFlags();
  MarkSlotDrawn(nBase);
  // Set 1 goes with the damaged slot; SelectDamageModel returns to set 0 when it brings back the
  // undamaged one.
  m_pOwnState->m_uActiveSet = 1;
  if (!nAnimate) return;
  // Used without a null test, so nBase must name a filled slot; the callers here check that first.
  COrv7ActorModel* p = m_apSlots[nBase];
  p->SetClipFrames(m_fDamagedFrame, 0);
  if (m_fDamagedClipLength > 0.0f) p->SetClipLengths(static_cast<uint32_t>(m_fDamagedClipLength), 0);
}

void COrv7Actor::SetDamagedFrames(int32_t nAnimate) {
  if (!nAnimate) return;
  // A damaged base slot takes the frame alone; otherwise every filled slot gets it.
  if ((m_nBaseSlot == 5 || m_nBaseSlot == 6) && m_apSlots[m_nBaseSlot]) {
    m_apSlots[m_nBaseSlot]->SetClipFrames(m_fDamagedFrame, 0);
    return;
  }
  const MotionSet* pLast = nullptr;
  for (COrv7ActorModel* p : m_apSlots)
    if (p) p->SetClipFrames(m_fDamagedFrame, 0, &pLast);
}

int32_t COrv7Actor::SelectDamageModel(int32_t nKind, int32_t nForce, int32_t nAnimate) {
  m_nDamageModel = nKind;
  if (nKind == kBrokenPairA || nKind == kBrokenPairB) {
    // The broken-pair models have no slots of their own: the damaged model stays.
    m_nDamagedShown = 1;
    // Leaves before the current level and chosen slot are reset, unlike the paths that reach the
    // end.
    return m_nBaseSlot;
  }
  if (nKind == 1) {
    // Already damaged and not forced: the running clips are not set back to the damaged frame.
    if (m_nDamagedShown && !nForce) return m_nBaseSlot;
    ShowDamagedModel(nAnimate);
  } else if (nKind == 2) {
    // Kind 2 goes for slot 6 where kind 1 prefers slot 5. If damage already shows, the slot stays
    // and only frames are set.
    if (m_nDamagedShown) {
      SetDamagedFrames(nAnimate);
    } else if (m_apSlots[6]) {
      UseDamagedSlot(6, nAnimate);
    } else {
      m_nDamagedShown = 1;
      SetDamagedFrames(nAnimate);
    }
  } else {
    m_nDamagedShown = 0;
    // Slot 1 is taken only when slot 0 is empty and slot 1 is filled; with both empty the base is
    // still 0.
    m_nBaseSlot = m_apSlots[0] || !m_apSlots[1] ? 0 : 1;
    ClearDrawnFlags();
    MarkSlotDrawn(m_nBaseSlot);
    m_pOwnState->m_uActiveSet = 0;
  }
  m_nCurrentLevel = 0;
  // Keeps GetActiveSlot on the base slot whether or not level of detail is enabled, until another
  // level is chosen.
  m_nChosenSlot = m_nBaseSlot;
  return m_nBaseSlot;
}

void COrv7Actor::SetSpecialMode(int32_t nMode) {
  m_nSpecialMode = nMode;
  if (nMode == 1) {
    if (m_apSlots[10]) {
      ClearDrawnFlags();
      MarkSlotDrawn(10);
    } else {
      // Mode 1 needs slot 10. Without it both variables change to 4, so the tests below restore
      // the undamaged model instead.
      m_nSpecialMode = nMode = 4;
    }
  }
  if (nMode == 2 || nMode == 4) SelectDamageModel(0, 0, 1);
  else if (nMode == 3) SelectDamageModel(1, 1, 1);
  if (nMode == 1 || nMode == 4) m_nNormalDisplay = 0;
}

int32_t COrv7Actor::GetActiveSlot() const {
  // Under level of detail, a special mode puts slot 10 ahead of the chosen level if that slot is
  // filled. A chosen slot out of range falls back to the base slot.
  if (m_nLodEnabled && m_nChosenSlot >= 0 && m_nChosenSlot < kSlotCount) {
    if (m_nSpecialMode != 0 && m_apSlots[10]) return 10;
    return m_nChosenSlot;
  }
  return m_nBaseSlot;
}

COrv7ActorModel* COrv7Actor::GetActiveModel() const { return GetSlot(GetActiveSlot()); }

bool COrv7Actor::CanCastShadow() const {
  if (m_nChosenSlot < 0 || m_nChosenSlot >= kMainSlots) return false;
  const COrv7ActorModel* p = m_apSlots[m_nChosenSlot];
  if (!p || !p->m_pMeshSet) return false;
  const VisibilityClassTable& t = p->m_pMeshSet->m_visibility;
  // Flag 0x10 forbids the shadow; a mesh set without a visibility table may cast one.
  return !t.pBytes || (t.Flags() & 0x10) == 0;
}

void COrv7Actor::AdjustAfterLoad() {
  m_uFlags |= kAltGroupRule;
  if (m_nLodEnabled) {
    uint16_t w0 = 0;
    if (m_pParams) std::memcpy(&w0, m_pParams + 32, 2);
    // Thresholds that BuildLevelTable took from the parameter block (version 3 or later, first
    // word nonzero) are kept; only the built-in ones are replaced here. BuildLevelTable must
    // therefore have run, as the level count is also read.
    if (ParamVersion() < 3 || w0 == 0) {
      static const int32_t k4[5] = {128, 48, 15, 4, 4}, k5[5] = {128, 64, 32, 15, 4};
      if (m_nLevelCount == 4 && (ParamFlags() & 0xDu) == 0) {
        std::memcpy(m_anThresholds, k4, sizeof(k4));
        m_fRigidMinimum = 6.0f;
      } else if (m_nLevelCount == 5) {
        std::memcpy(m_anThresholds, k5, sizeof(k5));
        m_fRigidMinimum = 6.0f;
      }
    }
  }
  // Together with kAltGroupRule, set above, this makes AdvanceMotion return at once.
  if ((m_uFlags & kTranslateByJob) && !m_pOwnState->HasAutoClips()) m_uFlags |= kNoAutoClips;
}

void COrv7Actor::ResetState(int32_t nAdjust) {
  if (nAdjust) AdjustAfterLoad();
  // Also views the crash pass made, which set no debris flag.
  if (g_debrisHooks.pfnRemoveActor) g_debrisHooks.pfnRemoveActor(this);
  m_uFlags &= ~(kBreakUpStarted | kDebrisMade);
  if (m_nKind == 4 && m_pParams) {
    // The flag later decides in MeshMinimum which minimum size a damaged actor of kind 4 uses.
    if (ParamFlags() & (1u << 18)) m_uFlags &= ~kAlternateMinimum;
    else m_uFlags |= kAlternateMinimum;
  }
  AdvanceMotion(0.0f, -1, 0);
  m_fDamagedFrame = 0.0f;
  const uint32_t uParams = ParamFlagWord(m_pParams);
  // A missing block reaches ResetBreakUp as a null pointer, which keeps it distinct from a block
  // whose flags are 0.
  const uint32_t* pParams = m_pParams ? &uParams : nullptr;
  for (int32_t s = 0; s <= 20; ++s)
    if (COrv7ActorModel* p = m_apSlots[s]; p && p->m_pState) p->m_pState->ResetBreakUp(pParams, m_nParameterKind);
}

void COrv7Actor::SetScale(float s) {
  // Scales between 0.9 and 1.1, and those under 0.1, count as unscaled: 1.05 and 0.05 both store
  // 1, while 0.5 is kept.
  if ((s >= 1.1f || s <= 0.9f) && s >= 0.1f) {
    m_uFlags |= kScaled;
    m_fScale = s;
  } else {
    m_uFlags &= ~kScaled;
    m_fScale = 1.0f;
  }
}

// Also gives 0 when no main slot is drawn, so the result does not prove that slot 0 is.
int32_t COrv7Actor::FindFirstDrawnMainSlot() const {
  for (int32_t i = 0; i < kMainSlots; ++i)
    if (IsSlotDrawn(i)) return i;
  return 0;
}

void COrv7Actor::UpdateRootMatrix(const zylib::Matrix44* pParent) {
  zylib::Matrix44 w = m_mtxRotation;
  w.row[3] = {m_vPosition.x, m_vPosition.y, m_vPosition.z, 1.0f};
  if (pParent) {
    zylib::Matrix44 r;
    // The parent multiplies on the right, so it acts after the actor's own rotation and position.
    for (int i = 0; i < 4; ++i) r.row[i] = Transform(w.row[i], *pParent);
    w = r;
  }
  m_mtxWorld = w;
}

// ---- matrices and motion ----

namespace {
bool IsUpdating(uint32_t uFlags) { return (uFlags & (COrv7ActorModel::kDrawn | COrv7ActorModel::kUpdated)) != 0; }
}  // namespace

void COrv7Actor::UpdateLocalMatrices(int32_t nSlot) {
  // A slot named by number is updated whatever its flags; a negative number covers only the slots
  // marked drawn or updated. The next two methods follow the same rule.
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->UpdateBasePose(m_mtxWorld);
    return;
  }
  for (int32_t s = 0; s < kSlotCount; ++s)
    if (m_apSlots[s] && IsUpdating(m_auSlotFlags[s])) m_apSlots[s]->UpdateBasePose(m_mtxWorld);
}

void COrv7Actor::ApplyAnimationTracks(int32_t nSlot, int32_t nRigid) {
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->ApplyClips(nRigid);
    return;
  }
  for (int32_t s = 0; s < kSlotCount; ++s) {
    COrv7ActorModel* p = m_apSlots[s];
    if (!p || !IsUpdating(m_auSlotFlags[s])) continue;
    // For kind 1 the caller's value is overridden slot by slot: 0 for a skeleton in its bind pose,
    // 1 for another pose or no skeleton.
    int32_t nRigidHere = nRigid;
    if (m_nKind == 1) {
      const COrv7ActorSkeleton* k = GetSlotSkeleton(s);
      nRigidHere = k && k->IsBindPose() ? 0 : 1;
    }
    p->ApplyClips(nRigidHere);
  }
}

void COrv7Actor::UpdateRenderMatrices(int32_t nSlot, uint32_t uPasses) {
  if (nSlot >= 0) {
    if (COrv7ActorModel* p = GetSlot(nSlot)) p->RunPasses(m_mtxWorld, uPasses);
    return;
  }
  const COrv7ActorSkeleton* pLast = nullptr;
  for (int32_t s = 0; s < kSlotCount; ++s) {
    COrv7ActorModel* p = m_apSlots[s];
    if (!p || !IsUpdating(m_auSlotFlags[s])) continue;
    const COrv7ActorSkeleton* k = GetSlotSkeleton(s);
    // Passes for a shared skeleton run once. Only the last updating slot is compared, so sharing
    // is noticed between neighbours, and a missing skeleton never counts as shared.
    if (k && k == pLast) continue;
    pLast = k;
    p->RunPasses(m_mtxWorld, uPasses);
  }
}

void COrv7Actor::UpdateMatricesNow(int32_t nSlot, int32_t nAdvance, const zylib::Matrix44* pParent) {
  constexpr float kFrame = 0.033333335f;
  UpdateRootMatrix(pParent);
  // -2 takes each slot through all steps before the next one, even unmarked slots, whereas -1 runs
  // each step over the marked slots.
  if (nSlot == -2) {
    for (int32_t s = 0; s < kSlotCount; ++s) {
      UpdateLocalMatrices(s);
      if (nAdvance) AdvanceMotion(kFrame, s, 1);
      ApplyAnimationTracks(s, 1);
      UpdateRenderMatrices(s, 15);
    }
    return;
  }
  UpdateLocalMatrices(nSlot);
  if (nAdvance) AdvanceMotion(kFrame, -1, 1);
  ApplyAnimationTracks(nSlot, 1);
  UpdateRenderMatrices(nSlot, 15);
}

zylib::Matrix44* COrv7Actor::GetSlotNodeWorldMatrix(int32_t i, int32_t nSlot) const {
  const COrv7ActorSkeleton* k = GetSlotSkeleton(nSlot);
  return k ? k->GetNodeWorldMatrix(i) : nullptr;
}

void COrv7Actor::SetTexture(int32_t nSlot, uint32_t uTextureId, uint32_t uReplacementId) {
  COrv7ActorModel* p = GetSlot(nSlot);
  if (!p) return;
  // Material sets are not swapped (the render core has no material-set swap yet); the model's
  // own materials are.
  if (p->m_pMeshSet && !p->m_pMeshSet->m_pMaterialSet) p->m_pMeshSet->ReplaceTexture(uTextureId, uReplacementId);
  RecordTextureSwap(uTextureId, uReplacementId);
}

void COrv7Actor::MakeTextureSwapMemo() {
  // RecordTextureSwap does nothing until this has run. The entries start zeroed, and uFirst == 0
  // means a free entry.
  if (!m_pTextureSwaps) m_pTextureSwaps = new TextureSwap[kTextureSwaps]();
}

void COrv7Actor::RecordTextureSwap(uint32_t uTextureId, uint32_t uReplacementId) {
  if (!m_pTextureSwaps || uTextureId == 0) return;
  // Chained swaps fold into one entry: after 5 to 7, a swap of 7 to 9 leaves 5 to 9. The first id
  // survives, which is what the destructor restores.
  for (int32_t i = 0; i < kTextureSwaps; ++i) {
    TextureSwap& e = m_pTextureSwaps[i];
    if (e.uFirst != 0 && e.uReplacement == uTextureId) {
      e.uReplacement = uReplacementId;  // the entries now hold the replacement
      return;
    }
  }
  if (uTextureId == uReplacementId) return;
  for (int32_t i = 0; i < kTextureSwaps; ++i) {
    TextureSwap& e = m_pTextureSwaps[i];
    if (e.uFirst == uTextureId && e.uReplacement == uReplacementId) return;
  }
  // When every entry is taken, the swap goes unrecorded.
  for (int32_t i = 0; i < kTextureSwaps; ++i) {
    if (m_pTextureSwaps[i].uFirst == 0) {
      m_pTextureSwaps[i] = {uTextureId, uReplacementId};
      return;
    }
  }
}

uint32_t COrv7Actor::UpdateLongestClip() {
  uint32_t n = 0;
  for (const COrv7ActorModel* p : m_apSlots)
    if (p) n = std::max(n, p->GetLongestClip());
  // The stored length is cut to 16 bits; the returned one is not.
  m_nLongestClip = static_cast<uint16_t>(n);
  return n;
}

bool COrv7Actor::SetLocalSphereFromSlot(int32_t nSlot, int32_t nWhich) {
  const COrv7ActorModel* p = GetSlot(nSlot);
  // On failure the spheres and radii keep their values, and the caller learns it from the result.
  if (!p || !p->m_pMeshSet || !p->m_pMeshSet->m_pModel) return false;
  (nWhich ? m_vSphereB : m_vSphereA) = p->m_pMeshSet->GetModelSphere();
  m_fLargestRadius = m_fWorldRadius = m_vSphereA.w > m_vSphereB.w ? m_vSphereA.w : m_vSphereB.w;
  return true;
}

// Sphere A comes from the base slot and B from the slot five higher, so base 0 pairs with 5 and 1
// with 6. UpdateLodBySphere uses B while damage is shown; without that slot B repeats A.
void COrv7Actor::SetLocalSpheresFromBaseSlots() {
  SetLocalSphereFromSlot(m_nBaseSlot, 0);
  if (!SetLocalSphereFromSlot(m_nBaseSlot + 5, 1)) m_vSphereB = m_vSphereA;
}

// ---- level of detail ----

float COrv7Actor::ScreenRatio(float fAspect) { return fAspect < 1.7777778f ? 1.7777778f / fAspect : 1.0f; }

// Projects the centre and a point one radius along the camera's up vector, then takes their
// distance in y after the division by w. Multiplied by 648 it is in threshold units: 0.1 gives
// 64.8. The callers here run a frustum test first.
float COrv7Actor::ScreenSize(const zylib::Vector4& s, const zylib::Matrix44& vp, const zylib::Vector4& up) {
  const zylib::Vector4 c = Transform({s.x, s.y, s.z, 1.0f}, vp);
  const zylib::Vector4 p = Transform({s.x + s.w * up.x, s.y + s.w * up.y, s.z + s.w * up.z, 1.0f}, vp);
  return std::fabs(p.y / p.w - c.y / c.w);
}

// The built-in thresholds never rise with the index, so the first hit is the finest level that
// fits: with 128, 64, 32, 10, 3 a size of 50 gives 2, and a size of 2 gives -1.
int32_t COrv7Actor::FirstLevelExceeded() const {
  for (int32_t i = 0; i < m_nLevelCount && i < 5; ++i)
    if (m_fScreenSize > static_cast<float>(m_anThresholds[i])) return i;
  return -1;
}

void COrv7Actor::BuildLevelTable() {
  m_nLevelCount = 0;
  for (int32_t& t : m_anThresholds) t = 0;
  // Values 1 and 6 in bits 16-19 mean a single level with no selection, in slot 0 or slot 10.
  const uint32_t uKind = m_uModelListFlags & 0xF0000u;
  if (uKind == 0x10000u || uKind == 0x60000u) {
    m_nLodEnabled = 0;
    m_nCurrentLevel = 0;
    m_nBaseSlot = m_nChosenSlot = uKind == 0x60000u ? 10 : 0;
    m_nLevelCount = 1;
    return;
  }
  m_nLodEnabled = 1;
  m_nBaseSlot = -1;
  // Only slots 0-4 count as levels; the first filled one becomes the base.
  for (int32_t s = 0; s < 5; ++s) {
    if (!m_apSlots[s]) continue;
    if (m_nBaseSlot < 0) m_nBaseSlot = s;
    ++m_nLevelCount;
  }
  if (m_nBaseSlot < 0) m_nBaseSlot = 0;
  m_nChosenSlot = m_nBaseSlot;
  m_nCurrentLevel = 0;
  // Counts other than 3, 4 and 5 have no table and turn level of detail off. The last level in use
  // is then set to 3, so three levels get 128, 64, 3.
  static const int32_t k3[5] = {128, 64, 10, 10, 10}, k4[5] = {128, 48, 10, 3, 3}, k5[5] = {128, 64, 32, 10, 3};
  const int32_t* p = m_nLevelCount == 3 ? k3 : m_nLevelCount == 4 ? k4 : m_nLevelCount == 5 ? k5 : nullptr;
  if (p) std::memcpy(m_anThresholds, p, sizeof(m_anThresholds));
  else m_nLodEnabled = 0;
  if (m_nLevelCount != 0) m_anThresholds[m_nLevelCount - 1] = 3;
  // Runs last so that the block's five 16-bit words replace the whole table, including the 3 set
  // above. A first word of 0 means the block brings no thresholds.
  if (m_pParams && ParamVersion() >= 3) {
    uint16_t w[5];
    std::memcpy(w, m_pParams + 32, sizeof(w));
    if (w[0] != 0)
      for (int32_t i = 0; i < 5; ++i) m_anThresholds[i] = w[i];
  }
}

void COrv7Actor::UpdateLodBySphere(const zylib::Vector4* pOffset, const zylib::Matrix44* pMatrix, int32_t nFrustum,
                                   const COrv7CameraSet& cameras, float fAspect) {
  const float r = ScreenRatio(fAspect);
  // The minimum is brought down to the raw scale of ScreenSize, while m_fScreenSize is raised to
  // threshold units. At an aspect of 4:3 the ratio is about 1.333, so a raw size of 0.1 becomes
  // about 86.4.
  const float fMinimum = m_fSphereMinimum / 648.0f / r;
  const zylib::Vector4& local = m_nDamagedShown ? m_vSphereB : m_vSphereA;
  zylib::Vector4 c = Transform({local.x, local.y, local.z, 1.0f}, pMatrix ? *pMatrix : m_mtxWorld);
  // Added after the matrix, so the offset is in world space.
  if (pOffset) c = {c.x + pOffset->x, c.y + pOffset->y, c.z + pOffset->z, 1.0f};
  m_vWorldSphere = {c.x, c.y, c.z, local.w};
  float size = 0.0f;
  if (TestSphereInFrustum(cameras, &m_vWorldSphere.x, nFrustum))
    size = ScreenSize(m_vWorldSphere, *cameras.m_pViewProjection, CameraUp(cameras));
  // The size stays 0 when the frustum test fails, so 0 doubles as the culled mark.
  if (size == 0.0f) m_uFlags |= kCulled;
  else m_uFlags &= ~kCulled;
  m_uFlags |= kNoLevel;
  ClearDrawnFlags();
  m_fScreenSize = size * 648.0f * r;
  ChooseLevel(size, fMinimum);
}

void COrv7Actor::ComputeMeshSpheres(COrv7ActorMeshSet& m, const zylib::Matrix44* pNodes, uint32_t nNodes,
                                    const zylib::Vector4* pOffset, float fScale) {
  for (uint32_t i = 0; i < m.GetGroupCount(); ++i) {
    zylib::Vector4 s;
    uint16_t nBone = 0;
    zylib::Vector4& out = m.m_pSpheres[i];
    // A radius of 0 marks a group as dropped, here for a missing sphere or a bone outside the node
    // array. CullMeshes and MeshScreenSizes test and write the same mark, so the spheres must be
    // computed anew before they run again.
    if (m.GetGroupSphere(i, &s, &nBone) && pNodes && nBone < nNodes) {
      const zylib::Vector4 c = Transform({s.x, s.y, s.z, 1.0f}, pNodes[nBone]);
      out = {c.x, c.y, c.z, s.w * fScale};
    } else {
      out.w = 0.0f;
    }
    if (pOffset) {
      out.x += pOffset->x;
      out.y += pOffset->y;
      out.z += pOffset->z;
    }
  }
}

void COrv7Actor::CullMeshes(COrv7ActorMeshSet& m, const COrv7CameraSet& cameras, uint32_t nFirst, int32_t nFrustum) {
  // Groups before nFirst keep their state and radius untouched.
  for (uint32_t i = nFirst; i < m.GetGroupCount(); ++i) {
    int32_t& st = m.m_pStates[i];
    if (m.m_pSpheres[i].w != 0.0f && TestSphereInFrustum(cameras, &m.m_pSpheres[i].x, nFrustum)) {
      // Only bits 4-7 hold the visibility; the rest is preserved. 0x35 becomes 0x15 when visible
      // and 0x05 when culled.
      st = (st & ~0xF0) | 0x10;
    } else {
      st &= ~0xF0;
      m.m_pSpheres[i].w = 0.0f;
    }
  }
}

float COrv7Actor::MeshScreenSizes(COrv7ActorMeshSet& m, const zylib::Vector4& up, const zylib::Matrix44& vp,
                                  float fMinimum, uint32_t nKeep) {
  float fLargest = 0.0f;
  for (uint32_t i = 0; i < m.GetGroupCount(); ++i) {
    float size = 0.0f;
    if (m.m_pSpheres[i].w != 0.0f) {
      size = ScreenSize(m.m_pSpheres[i], vp, up);
      // A group at or below the minimum is dropped only from index nKeep on. Earlier groups stay
      // visible, but their size does not count towards the result.
      if (size > fMinimum) {
        if (size > fLargest) fLargest = size;
      } else if (i >= nKeep) {
        m.m_pStates[i] &= ~0xF0;
        m.m_pSpheres[i].w = 0.0f;
      }
    }
    m.m_pSizes[i] = size;
  }
  return fLargest;
}

void COrv7Actor::MeshMinimum(float* pMinimum, uint32_t* pKeep) const {
  // Such an actor keeps group 0 however small it gets. Dividing by 648 matches the raw scale of
  // ScreenSize: a minimum of 6 becomes about 0.0093.
  const bool bDamagedKind4 = m_nKind == 4 && m_nDamagedShown && (m_uFlags & kAlternateMinimum) != 0;
  *pMinimum = (bDamagedKind4 ? m_fAlternateMinimum : m_fRigidMinimum) / 648.0f;
  *pKeep = bDamagedKind4 ? 1 : 0;
}

}  // namespace ORV
