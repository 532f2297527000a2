/*
 * Builds a drawable actor out of package items and derives the state that depends on all of them.
 * CreateActorFromSet and CreateActorFromModelSets only pick the packages; CreateActor then
 * allocates the slots, runs LoadModelPieces in three passes and ends with FinishActor. Each
 * package's last item is a descriptor table that gives every other item a kind and a slot, and
 * LoadPiece dispatches on them. Slots must exist before their pieces, and skeletons before the
 * clips bound to them. Many pieces are kept as plain pointers to item data, so that data has to
 * stay valid as long as the actor uses it.
 */
#include "engine/model/ActorBuilder.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/math/Matrix.h"
#include "effector/ModelEffects.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/SkinTopology.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorModelIds.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ModelTextureManager.h"
#include "engine/motion/MotionSet.h"
#include "file/dpl/DplPackage.h"
#include "physics/collision/CollisionModel.h"

namespace ORV {

namespace {

// Copies the bytes rather than casting the pointer, so the address need not be aligned.
uint32_t R32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t R16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Descriptor i lies at 16 + 16 * i and describes package item i: byte 0 is the kind, byte 1 the
// slot. The header's word at offset 4 holds the model-list flags.
constexpr size_t kTableHeader = 16;
constexpr size_t kDescriptorSize = 16;

// The descriptor table (the last item) and its size; null when the package has none.
const uint8_t* DescriptorTable(const CDplPackage& pkg, uint32_t* pSize) {
  const uint32_t n = pkg.GetItemCount();
  // This exit leaves *pSize unwritten, which is why the callers start it at 0.
  if (n == 0) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(pkg.GetItemData(n - 1));
  *pSize = pkg.GetItemSize(n - 1);
  return p && *pSize >= kTableHeader ? p : nullptr;
}

// Binds every clip of a set to the skeleton's nodes by key.
void BindClips(MotionSet* pSet, const COrv7ActorSkeleton* pSkeleton) {
  if (!pSet || !pSkeleton) return;
  // The mode must match the skeleton: 0 for a bind-pose skeleton, 1 for any other.
  const int32_t nMode = pSkeleton->IsBindPose() ? 0 : 1;
  for (uint32_t i = 0; i < MotionSet::GetCount(pSet); ++i)
    if (MotionClip* c = MotionSet::GetClip(pSet, i))
      MotionClip::BindTracks(c, pSkeleton->GetNodeCount(), pSkeleton->GetNodeKeys(), pSkeleton->GetNodeIndexTable(),
                             nMode);
}

void LoadSkeleton(COrv7ActorModelState* pState, void* pData, uint32_t nSize) {
  // The first skeleton wins; a later item for the same state is ignored. Slots that share the
  // actor's own state therefore share one skeleton too.
  if (!pState || pState->m_pSkeleton) return;
  pState->m_pSkeleton = COrv7ActorSkeleton::Create(pData, nSize, &pState->m_uSkeletonSize);
}

void LoadMotionSet(COrv7ActorModelState* pState, int32_t n, void* pData, uint32_t nSize) {
  if (!pState) return;
  MotionSet* pSet = MotionSet::Prepare(pData, nSize);
  if (!pSet) return;
  pState->SetMotionSet(n, pSet);
  // Binding does nothing while the state has no skeleton, so the skeleton item has to come first
  // for the clips to find their nodes.
  BindClips(pSet, pState->m_pSkeleton);
}

void LoadCollision(COrv7ActorModelState* pState, void* pData, uint32_t nSize) {
  if (!pState) return;
  COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(pData, nSize);
  // A list without parts is not attached, so the m_pCollisionParts test in FinishActor does not
  // start break-up schedules for empty lists.
  if (pModel && pModel->GetPartCount() != 0) pState->SetCollisionParts(pModel);
}

// Tested in order of priority: flags 0xC have bits 2 and 3 set and give 1, not 2. Flags with none
// of the three bits give 0.
uint8_t ParameterKindOf(uint32_t uFlags) {
  if (uFlags & (1u << 2)) return 1;
  if (uFlags & (1u << 3)) return 2;
  if (uFlags & (1u << 21)) return 6;
  return 0;
}

}  // namespace

COrv7ActorBuilder& COrv7ActorBuilder::GetInstance() {
  static COrv7ActorBuilder s_builder;
  return s_builder;
}

// The key is kept for every later CreateActorFromSet, and the model sets are read again on each of
// those calls, so they must still be valid then.
void COrv7ActorBuilder::SetModelSets(CDplPackage* pSets, CDplPackage* pTextures, int32_t nKey) {
  m_pModelSets = pSets;
  m_pTextures = pTextures;
  m_nTextureKey = nKey;
  if (COrv7ModelTextureManager* m = COrv7ModelTextureManager::GetInstance()) m->RegisterAndCreate(pTextures, nKey);
}

// Applies the same limits as CreateActorFromSet: with a count word of 10, index 9 is held and 10
// is not, and 255 or more is refused whatever the count. The size test comes before the count word
// is read.
bool COrv7ActorBuilder::HoldsSet(CDplPackage* pSets, int32_t nIndex) {
  if (!pSets || pSets->GetItemCount() == 0 || nIndex < 0 || nIndex >= 255) return false;
  const uint8_t* pIndex = static_cast<const uint8_t*>(pSets->GetItemData(0));
  return pIndex && pSets->GetItemSize(0) >= 4 && nIndex < R16(pIndex);
}

bool COrv7ActorBuilder::CreateActorFromSet(COrv7Actor** ppOut, int32_t nIndex) {
  if (!m_pModelSets || m_pModelSets->GetItemCount() == 0) return false;
  CDplPackage* apPieces[3] = {nullptr, nullptr, nullptr};
  const uint8_t* pIndex = static_cast<const uint8_t*>(m_pModelSets->GetItemData(0));
  const uint32_t nIndexSize = m_pModelSets->GetItemSize(0);
  // When this test fails the pieces stay null and CreateActor still makes an actor, one without
  // slots. HoldsSet tells the two cases apart beforehand.
  if (pIndex && nIndexSize >= 4 && nIndex >= 0 && nIndex < 255 && nIndex < R16(pIndex)) {
    const uint16_t uRowWord = R16(pIndex + 2);
    const uint32_t nRow = uRowWord ? uRowWord : 4;
    // The header takes up the first row, hence index + 1. With a row word of 6, index 2 starts at
    // byte 18 and has words at 18, 20 and 22. A row word of 0 means rows of 4 bytes with two
    // words, so index 2 starts at byte 12.
    const uint64_t at = static_cast<uint64_t>(nRow) * (static_cast<uint32_t>(nIndex) + 1);
    const int32_t nWords = uRowWord ? 3 : 2;
    for (int32_t w = 0; w < nWords; ++w)
      if (at + 2 * w + 2 <= nIndexSize && static_cast<uint32_t>(2 * w + 2) <= nRow)
        apPieces[w] = m_pModelSets->GetSubPackage(R16(pIndex + at + 2 * w));
  }
  // Word 0: the second model package, word 1: the first, word 2: the extra package.
  return CreateActor(ppOut, nullptr, apPieces[1], apPieces[2], nullptr, apPieces[0], nullptr, m_nTextureKey);
}

// A failed build shows as a null *ppOut; the returned value is true either way.
bool COrv7ActorBuilder::CreateActorFromModelSets(COrv7Actor** ppOut, CDplPackage* pSetA, CDplPackage* pSetB,
                                                 CDplPackage* pSetC, int32_t nKey) {
  // A missing set yields null pieces, which CreateActor treats as absent.
  auto sub = [](CDplPackage* p, uint32_t i) { return p ? p->GetSubPackage(i) : nullptr; };
  CreateActor(ppOut, sub(pSetA, 0), sub(pSetA, 1), sub(pSetA, 2), sub(pSetB, 0), sub(pSetB, 1), sub(pSetC, 0), nKey);
  return true;
}

bool COrv7ActorBuilder::CreateActor(COrv7Actor** ppOut, CDplPackage* pTextures0, CDplPackage* pModelA,
                                    CDplPackage* pExtra, CDplPackage* pTextures1, CDplPackage* pModelB,
                                    CDplPackage* pTextures2, int32_t nKey) {
  COrv7Actor* pActor = new COrv7Actor();
  *ppOut = pActor;
  // Only model A's table decides which slots exist. This has to come before the passes, because
  // LoadPiece drops slot pieces whose slot is empty; model B's pieces land in the slots made here.
  if (pModelA) AllocateSlots(pActor, pModelA);
  if (COrv7ModelTextureManager* m = COrv7ModelTextureManager::GetInstance()) {
    if (pTextures1) m->Register(pTextures1, &pActor->m_auTextureKeys[1], 1);
    if (pTextures2) m->Register(pTextures2, &pActor->m_auTextureKeys[2], 1);
    if (pTextures0) m->Register(pTextures0, nullptr, 0);
  }
  // The textures of kinds 2 and 7 form a pass of their own, so that CreatePendingTextures runs
  // before any model is handed to the render core.
  static const uint8_t k1[] = {2, 7};
  // The order within this list has no effect: pieces load in the order of the package's table. The
  // count passed with the list must match its length.
  static const uint8_t k2[] = {1, 3, 4, 9, 12, 13, 14, 15, 65, 70, 66, 67, 68, 69, 20};
  static const uint8_t k3[] = {5};
  // B goes before A in every pass. Where the first item wins, such as skeletons and the own motion
  // sets, B's is kept; where the last one wins, such as the name, the parameter record and the
  // model-list flags, A's is kept.
  bool bOk = LoadModelPieces(pActor, pModelB, nKey, k1, 2) && LoadModelPieces(pActor, pModelA, nKey, k1, 2);
  if (bOk) {
    if (COrv7ModelTextureManager* m = COrv7ModelTextureManager::GetInstance()) m->CreatePendingTextures(nKey);
    bOk = LoadModelPieces(pActor, pModelB, nKey, k2, 15) && LoadModelPieces(pActor, pModelA, nKey, k2, 15) &&
          LoadModelPieces(pActor, pModelB, nKey, k3, 1) && LoadModelPieces(pActor, pModelA, nKey, k3, 1);
  }
  // Reached only when a non-empty package has no readable descriptor table; a single item that is
  // refused does not fail the build.
  if (!bOk) {
    delete pActor;
    *ppOut = nullptr;
    return false;
  }
  if (pExtra && pExtra->GetItemCount() > 1 && pExtra->GetItemData(1)) {
    // Item 1 has one of two uses: bit 0x200 is tested first, and otherwise the group field must
    // equal 0x60000 exactly.
    if (pActor->m_uModelListFlags & 0x200u) pActor->m_pCollisionAttributes = pExtra->GetItemData(1);
    else if ((pActor->m_uModelListFlags & 0xF0000u) == 0x60000u) pActor->m_pSpecialAttachment = pExtra->GetItemData(1);
  }
  FinishActor(pActor);
  // Comes after FinishActor because compaction there can renumber slots, and the link table is
  // bound to skeletons by slot index.
  if ((pActor->m_uModelListFlags & 0x100u) && pExtra && pExtra->GetItemData(0))
    SetLinkTable(pActor, pExtra->GetItemData(0), pExtra->GetItemSize(0));
  return true;
}

bool COrv7ActorBuilder::SetLinkTable(COrv7Actor* a, void* pData, uint32_t nSize) {
  // A link table is bound at most once per actor; a second one is refused.
  if (!a || !pData || a->m_pLinkTable) return false;
  using Effector::ModelEffects;
  // The skeleton records and remap tables are locals, so they serve BindInstance only for the
  // length of the call.
  Effector::SModelEffectSkeleton aSkeletons[ModelEffects::kSlots];
  const Effector::SModelEffectSkeleton* apSkeletons[ModelEffects::kSlots] = {};
  // Group 56 draws at a bone's parent (the bone itself for a root or a detached bone).
  std::vector<int16_t> aRemap[ModelEffects::kSlots];
  for (int32_t s = 0; s < ModelEffects::kSlots; ++s) {
    const COrv7ActorSkeleton* k = a->GetSlotSkeleton(s);
    // A slot without nodes keeps its null entry in apSkeletons.
    if (!k || k->GetNodeCount() == 0) continue;
    const int32_t n = k->GetNodeCount();
    aRemap[s].assign(static_cast<size_t>(n), -1);
    // Parents at or above the node count keep -1. For three nodes with parents 0xFFFF, 0, 1 the
    // remap is -1, 0, 1. Without a parent table every entry stays -1.
    if (const uint16_t* pParents = k->GetParentTable())
      for (int32_t i = 0; i < n; ++i)
        if (pParents[i] < n) aRemap[s][static_cast<size_t>(i)] = static_cast<int16_t>(pParents[i]);
    aSkeletons[s] = {k->GetNodeKeys(), k->GetNodeIndexTable(), n, aRemap[s].data(), n};
    apSkeletons[s] = &aSkeletons[s];
  }
  if (!ModelEffects::BindInstance(pData, nSize, apSkeletons)) return false;
  // Stored only after binding succeeded, so a refused table leaves the actor free to take another.
  a->m_pLinkTable = pData;
  a->m_nLinkTableSize = nSize;
  return true;
}

bool COrv7ActorBuilder::LoadModelPieces(COrv7Actor* pActor, CDplPackage* pPackage, int32_t nKey, const uint8_t* pKinds,
                                        int32_t nKinds) {
  // An absent or empty package counts as success; only a non-empty one must have a table.
  if (!pPackage || pPackage->GetItemCount() == 0) return true;
  uint32_t nTableSize = 0;
  const uint8_t* pTable = DescriptorTable(*pPackage, &nTableSize);
  if (!pTable) return false;
  // Overwritten by each package loaded, so the flags FinishActor sees come from the last one.
  pActor->m_uModelListFlags = R32(pTable + 4);
  // The last item is the table itself and is not a piece.
  const uint32_t n = pPackage->GetItemCount() - 1;
  for (uint32_t i = 0; i < n; ++i) {
    // Items without a whole descriptor are ignored: a 48-byte table covers items 0 and 1, and the
    // loop stops at item 2.
    if (kTableHeader + kDescriptorSize * (static_cast<size_t>(i) + 1) > nTableSize) break;
    const uint8_t* d = pTable + kTableHeader + kDescriptorSize * i;
    const uint8_t nKind = d[0];
    // Kinds outside this pass are left for another one.
    if (std::find(pKinds, pKinds + nKinds, nKind) == pKinds + nKinds) continue;
    CDplPackage* pNested = pPackage->GetSubPackage(i);
    void* pData = pPackage->GetItemData(i);
    if (!pNested && !pData) continue;
    LoadPiece(pActor, nKind, d[1], pData, pPackage->GetItemSize(i), pNested, nKey);
  }
  return true;
}

void COrv7ActorBuilder::LoadPiece(COrv7Actor* a, uint8_t nKind, int32_t nSlot, void* pData, uint32_t nSize,
                                  CDplPackage* pNested, int32_t nKey) {
  // The first switch handles kinds that belong to the actor as a whole and returns; kinds that
  // need a slot fall through to the second.
  COrv7ActorModelState* pOwn = a->m_pOwnState;
  // Own-state kinds take no slot.
  switch (nKind) {
    case 65:
    case 70:
      if (pData) LoadSkeleton(pOwn, pData, nSize);
      return;
    case 66:
    case 67: {
      const int32_t n = nKind - 66;
      // Kind 66 fills set 0 and kind 67 set 1. Without an own skeleton the set is not loaded at
      // all, and a set already present is kept.
      if (pData && pOwn->m_pSkeleton && !pOwn->m_apMotionSets[n]) LoadMotionSet(pOwn, n, pData, nSize);
      return;
    }
    case 68:
      if (pData) LoadCollision(pOwn, pData, nSize);
      return;
    case 69:
      if (pData) pOwn->SetBreakUpTable(pData, nSize);
      return;
    case 2:
      if (pData) QxTextureCreateFromPack(pData, nSize, 0, 0, static_cast<uint32_t>(nKey));
      return;
    case 7:
      if (pNested)
        if (COrv7ModelTextureManager* m = COrv7ModelTextureManager::GetInstance()) m->Register(pNested, nullptr, 0);
      return;
    case 8:
      if (pData) SetLinkTable(a, pData, nSize);
      return;
    case 12:
      a->m_pName = static_cast<const char*>(pData);
      a->m_nNameSize = nSize;
      return;
    case 14:
      if (pData && nSize >= COrv7ActorParams::kSize) {
        // The record is edited in place, inside the item's data: byte 1 receives the kind derived
        // from the flag word at offset 16, so flags 0x8 store 2. Clearing bit 0 of byte 15 tells
        // it from the record FinishActor allocates, which has that bit set.
        uint8_t* p = static_cast<uint8_t*>(pData);
        p[1] = ParameterKindOf(R32(p + 16));
        p[15] &= static_cast<uint8_t>(~1u);  // not the builder's
        a->m_pParams = p;
      }
      return;
    case 20:
      // Only an item holding the whole 96 bytes is copied.
      if (pData && nSize >= 96) {
        std::memset(a->m_afReflection, 0, sizeof(a->m_afReflection));
        std::memcpy(a->m_afReflection, pData, 96);
        a->m_pReflectionItem = pData;
      }
      return;
    default:
      break;
  }
  COrv7ActorModel* pSlot = a->GetSlot(nSlot);
  // Pieces for a slot index above 21, or for a slot AllocateSlots did not create, are dropped
  // here.
  if (!pSlot) return;
  COrv7ActorModelState* pState = pSlot->m_pState;
  COrv7ActorMeshSet* pMesh = pSlot->m_pMeshSet;
  switch (nKind) {
    case 1:
      if (pMesh && pData && pMesh->SetModel(pData, nSize)) {
        // The render core draws the item under an id of its address; a model it refuses keeps
        // no id and is not drawn.
        if (pMesh->m_nModelId < 0) {
          const uint32_t uId = AcquireActorModelId(pData);
          if (QxModelCreate(pData, nSize, uId, 5) == 1) {
            pMesh->m_nModelId = static_cast<int32_t>(uId);
            pMesh->SetNeverCulled();
          } else {
            ReleaseActorModelId(uId);
          }
        }
        const zylib::Vector4 s = pMesh->GetModelSphere();
        // Each model overwrites sphere A, so until FinishActor runs it holds the sphere of the
        // last one loaded.
        a->m_vSphereA = s;
        pMesh->AllocateFlags();
      }
      break;
    case 3:
      if (pData) LoadSkeleton(pState, pData, nSize);
      break;
    case 4:
      if (pData) LoadMotionSet(pState, 0, pData, nSize);
      break;
    case 5:
      if (pMesh) pMesh->m_pMaterialSet = pData;
      break;
    case 9:
      if (pData) LoadCollision(pState, pData, nSize);
      break;
    case 13:
      // A table without room for its 16-byte header is not kept.
      if (pMesh && pData && nSize >= 16) pMesh->m_visibility = {static_cast<const uint8_t*>(pData), nSize};
      break;
    case 15:
      // Kept only when the render core accepts its relocation.
      if (pMesh && pData && QX::Draw::Geometry::RelocateSkinTopology(pData, nSize)) pMesh->m_pSkinTopology = pData;
      break;
    default:
      break;
  }
}

// Works in two passes over the table: the first counts the distinct model slots, so that both
// arrays can be allocated at their exact size, and the second wires them up.
void COrv7ActorBuilder::AllocateSlots(COrv7Actor* a, CDplPackage* pPackage) {
  uint32_t nTableSize = 0;
  const uint8_t* pTable = pPackage ? DescriptorTable(*pPackage, &nTableSize) : nullptr;
  if (!pTable) return;
  bool abMarked[COrv7Actor::kSlotCount] = {};
  bool bShared = false;
  int32_t nModels = 0;
  const uint32_t n = pPackage->GetItemCount() - 1;
  for (uint32_t i = 0; i < n; ++i) {
    if (kTableHeader + kDescriptorSize * (static_cast<size_t>(i) + 1) > nTableSize) break;
    const uint8_t* d = pTable + kTableHeader + kDescriptorSize * i;
    // One item of kind 65 anywhere in the table makes all slots share the actor's own state.
    if (d[0] == 65) bShared = true;
    // A slot named by several model items counts once, and slot numbers above 21 are ignored.
    if (d[0] == 1 && d[1] < COrv7Actor::kSlotCount && !abMarked[d[1]]) {
      abMarked[d[1]] = true;
      ++nModels;
    }
  }
  if (nModels == 0) return;
  a->m_pMeshSetArray = new COrv7ActorMeshSet[nModels];
  a->m_pSlotArray = new COrv7ActorModel[nModels];
  a->m_nMeshSetCount = nModels;
  int32_t k = 0;
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
    if (!abMarked[s]) continue;
    // The arrays are dense while slot numbers may have gaps: slots 0, 2 and 11 use elements 0, 1
    // and 2.
    COrv7ActorModel* p = &a->m_pSlotArray[k];
    p->m_pMeshSet = &a->m_pMeshSetArray[k];
    p->m_nSlot = static_cast<uint8_t>(s);
    if (bShared) {
      p->m_pState = a->m_pOwnState;
      // Marks the state as the actor's, not this slot's; in the other branch every slot gets a
      // state of its own.
      p->m_uFlags |= COrv7ActorModel::kOwnState;
    } else {
      p->m_pState = new COrv7ActorModelState();
    }
    a->m_apSlots[s] = p;
    ++k;
  }
  if (bShared) {
    a->m_uFlags |= COrv7Actor::kTranslateByJob;
    a->m_pOwnState->m_uShared = 1;
  }
}

void COrv7ActorBuilder::FinishActor(COrv7Actor* a) {
  const uint32_t f = a->m_uModelListFlags;
  // Keeps only the lowest non-zero group of four bits from bit 16 up: 0x130000 gives 0x30000, and
  // 0x100200 gives 0x100000. Flags up to 0xFFFF have group 0.
  uint32_t uGroup = 0;
  if (f > 0xFFFFu) {
    if (f & 0xF0000u) uGroup = f & 0xF0000u;
    else if (f & 0xF00000u) uGroup = f & 0xF00000u;
    else if (f & 0xF000000u) uGroup = f & 0xF000000u;
    else if (f > 0xFFFFFFFu) uGroup = f & 0xF0000000u;
  }
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s)
    if (a->m_apSlots[s]) a->MarkSlotDrawn(s);
  a->DeriveKind();
  for (COrv7ActorModel* p : a->m_apSlots)
    if (p) p->InitBindPose();
  a->m_nLodEnabled = 1;
  if (m_bCompact && a->m_nKind != 1) {
    // The bases of four runs of five slots; slots 10 and 21 belong to none. A run with an empty
    // base moves down by one place, once: models in 1 and 2 end up in 0 and 1, while a lone model
    // in 2 moves to 1 and the base stays empty.
    for (int32_t nBase : {0, 5, 11, 16}) {
      if (a->m_apSlots[nBase]) continue;
      for (int32_t s = nBase; s < nBase + 4; ++s) {
        a->m_apSlots[s] = a->m_apSlots[s + 1];
        // The model carries its own slot number, which has to follow the move.
        if (a->m_apSlots[s]) a->m_apSlots[s]->m_nSlot = static_cast<uint8_t>(s);
      }
      a->m_apSlots[nBase + 4] = nullptr;
    }
  }
  // The levels and spheres are taken from the slots, so both steps wait until compaction has
  // settled them.
  a->BuildLevelTable();
  a->SetLocalSpheresFromBaseSlots();
  bool bAnyMesh = false, bAllSkinned = true, bAnyMain = false;
  for (int32_t s = 0; s < COrv7Actor::kSlotCount; ++s) {
    COrv7ActorModel* p = a->m_apSlots[s];
    if (!p) continue;
    p->PrepareVisibilityClasses();
    if (!p->m_pMeshSet) continue;
    bAnyMesh = true;
    // Companion slots have no say in whether the actor is all skinned. bAnyMain keeps an actor
    // without a main mesh from passing, since bAllSkinned starts out true.
    if (s < COrv7Actor::kMainSlots) {
      bAnyMain = true;
      if (!p->m_pMeshSet->HasSkinSource()) bAllSkinned = false;
    }
  }
  if (bAnyMain && bAllSkinned) a->m_uFlags |= COrv7Actor::kAllSkinned;
  if (bAnyMesh) {
    a->m_uFlags |= COrv7Actor::kMeshSetReady;
    // HasBoundingData reads this second flag word, so the bit is needed in both.
    a->m_uMeshSetFlags |= COrv7Actor::kMeshSetReady;
  }
  a->m_uTextureIdBase = QxTextureGetIdBase();
  if (a->m_pParams) {
    a->m_nParameterKind = a->m_pParams[1];
  } else {
    // A zeroed record of version 3, with bit 0 of byte 15 marking it as the builder's. From here
    // on m_pParams is not null, which the reads at offsets 24 and 28 below rely on.
    uint8_t* p = new uint8_t[COrv7ActorParams::kSize]();
    p[0] = 3;
    p[15] = 1;
    a->m_pParams = p;
  }
  const uint32_t uParams = a->ParamFlags();
  float fScale = 1.0f;
  if (uParams & (1u << 19)) {
    int32_t nPercent;
    std::memcpy(&nPercent, a->m_pParams + 24, 4);
    // The value is a percentage: 150 gives a scale of 1.5, and 2000 would give 20 but is held at
    // 16.
    fScale = std::min(static_cast<float>(nPercent) * 0.01f, 16.0f);
  }
  a->m_fParamScale = a->m_fMeshSphereScale = fScale;
  a->m_fWorldRadius = a->m_fLargestRadius * fScale;
  for (int32_t s = COrv7Actor::kMainSlots; s < COrv7Actor::kSlotCount; ++s)
    if (a->m_apSlots[s]) a->m_uFlags |= COrv7Actor::kCompanions;
  a->SetSlotVisible(-1, 1, 1);
  const uint32_t uParamWord = a->ParamFlags();
  const int32_t nParamKind = a->m_nParameterKind;
  // Slots first..last with collision parts get their break-up schedule.
  auto resetBreakUp = [&](int32_t nFirst, int32_t nLast) {
    for (int32_t s = nFirst; s <= nLast; ++s) {
      COrv7ActorModel* p = a->m_apSlots[s];
      if (p && p->m_pState && p->m_pState->m_pCollisionParts) p->m_pState->ResetBreakUp(&uParamWord, nParamKind);
    }
  };
  if (uGroup == 0x10000u || uGroup == 0x20000u) {
    a->m_nCollisionSource = 0;
    a->SetDisplayMode(0);
    resetBreakUp(0, COrv7Actor::kMainSlots - 1);
    a->MakeTextureSwapMemo();
  } else {
    // Slots 5 to 9 hold the damaged model; one of them is enough to set the flag.
    for (int32_t s = 5; s <= 9; ++s)
      if (a->m_apSlots[s]) a->m_nHasDamagedSlots = 1;
    const bool bStatic = uGroup == 0x30000u || uGroup == 0x50000u || uGroup == 0x70000u || uGroup == 0x90000u;
    if (bStatic) a->m_uFlags |= 0x80u;
    if (bStatic || uGroup == 0x400000u) {
      // The size test covers bytes 16 and 17 before they are read; a shorter name simply does not
      // match.
      if (a->m_pName && a->m_nNameSize >= 18 && a->m_pName[16] == 's' && a->m_pName[17] == '_') {
        a->m_uFlags |= COrv7Actor::kStaticName;
        if (uParamWord & 0x10u) a->m_uFlags |= COrv7Actor::kStaticNameShield;
      }
      resetBreakUp(0, 9);
    }
    if (uGroup == 0x100000u || uGroup == 0x200000u || uGroup == 0x500000u) {
      a->m_nCollisionSource = 1;
      resetBreakUp(0, 9);
      int32_t nAlt;
      std::memcpy(&nAlt, a->m_pParams + 28, 4);
      // A stored 24 gives a minimum of 24.0, and 0 stands for the default of 16.
      a->m_fAlternateMinimum = nAlt != 0 ? static_cast<float>(nAlt) : 16.0f;
    }
  }
  for (int32_t s = 0; s <= 10; ++s) {
    COrv7ActorModel* p = a->m_apSlots[s];
    if (p && p->m_pMeshSet) {
      // The first main slot with a mesh supplies the node, which GrowSpheresToReferenceNode needs
      // at the end.
      a->m_uReferenceNode = p->m_pMeshSet->GetReferenceBone();
      break;
    }
  }
  // Material defaults of the models (material sets are only kept, not relocated: untouched).
  for (int32_t s = 0; a->m_pMeshSetArray && s < a->m_nMeshSetCount; ++s) {
    a->m_pMeshSetArray[s].SetMaterialDefaults(8, 4);
    a->m_pMeshSetArray[s].SetSamplerDefaults(3, 3, 2, 3);
  }
  // Evaluates every updating slot once without a parent, so that the model-space matrix read by
  // the next call is filled in.
  a->UpdateMatricesNow(-1, 0, nullptr);
  GrowSpheresToReferenceNode(a);
}

void COrv7ActorBuilder::GrowSpheresToReferenceNode(COrv7Actor* a) {
  const COrv7ActorModel* p = a->m_apSlots[0];
  if (!p || !p->m_pMeshSet || !p->m_pMeshSet->HasSkinSource()) return;
  const COrv7ActorSkeleton* k = p->m_pState ? p->m_pState->m_pSkeleton : nullptr;
  if (!k || a->m_uReferenceNode >= k->GetNodeCount()) return;
  // Row 3 of the matrix is the node's translation, its position in model space.
  const zylib::Vector4& n = k->GetModelSpaceMatrix(static_cast<int32_t>(a->m_uReferenceNode))->row[3];
  for (zylib::Vector4* s : {&a->m_vSphereA, &a->m_vSphereB}) {
    const float dx = n.x - s->x, dy = n.y - s->y, dz = n.z - s->z;
    // Widens the radius by the distance from centre to node and leaves the centre alone, so a
    // sphere of the new radius placed at the node still encloses the old one. A radius of 5 at the
    // origin with the node at (3, 4, 0) becomes 10.
    s->w += std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  a->m_fLargestRadius = a->m_fWorldRadius = std::max(a->m_vSphereA.w, a->m_vSphereB.w);
}

}  // namespace ORV
