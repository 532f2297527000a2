/*
 * Fills an object manager with the cast of a cut-scene, read from a packed entry list. Attach
 * bounds the list, GetEntry unpacks one entry, and BuildCutsceneObjects borrows or creates an
 * object for it and registers that in the target manager. Actors come from the mission or, through
 * BuildCinemaEntryActor, from the cinema resource. The kKeptAcrossRebuild bit marks an object
 * borrowed from manager 0, so it is registered once and not destroyed when registration fails.
 */
#include <cstdio>
#include <cstring>

#include "core/NameHash.h"
#include "engine/model/Actor.h"
#include "game/object/CinemaResource.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjManager.h"
#include "win32/misc.h"

namespace ORV {

namespace {
constexpr uint32_t kKeptAcrossRebuild = 0x800000u;
constexpr uint32_t kCarriedIntoCutscene = 0x200u;
constexpr uint32_t kSkinnedCutscene = 0x4000000u;
constexpr uint32_t kActorSkinned = 0x40u;
}  // namespace

bool COrv7Obj_FactoryBase::SCutsceneObjectList::Attach(const void* pBlock, size_t uSize) {
  // Both fields are cleared first, so a refused block leaves an empty list and not the previous
  // one.
  m_pBlock = nullptr;
  m_uCount = 0;
  if (!pBlock || uSize < kHeader) return false;
  m_pBlock = static_cast<const uint8_t*>(pBlock);
  uint32_t uCount;
  std::memcpy(&uCount, m_pBlock, 4);
  // The stored count is cut to the whole entries behind the header: a count of 10 with room for 6
  // gives 6. GetEntry relies on this bound.
  const uint64_t uFit = (uSize - kHeader) / kEntry;
  m_uCount = static_cast<uint32_t>(uCount < uFit ? uCount : uFit);
  return true;
}

COrv7Obj_FactoryBase::SCutsceneObjectList::Entry COrv7Obj_FactoryBase::SCutsceneObjectList::GetEntry(uint32_t i) const {
  Entry e{};
  if (!m_pBlock || i >= m_uCount) return e;
  const uint8_t* p = m_pBlock + kHeader + static_cast<size_t>(i) * kEntry;
  // Copied with memcpy because the block may start at an address that is not aligned for these
  // types.
  std::memcpy(&e.nType, p, 4);
  std::memcpy(&e.nObjectType, p + 4, 4);
  e.uModelSet = p[8];
  e.uVariant = p[9];
  std::memcpy(&e.uId, p + 10, 2);
  std::memcpy(&e.uNameKey, p + 12, 4);
  return e;
}

COrv7Actor* COrv7Obj_FactoryBase::BuildCinemaEntryActor(IOrv7CinemaResource* pCinema, int32_t nModelSet,
                                                        int32_t nVariant, int32_t nId, int32_t nCutIndex,
                                                        uint32_t uTextureIdBase) {
  if (!pCinema || nModelSet < 0 || nModelSet >= IOrv7CinemaResource::kModelSets || nVariant < 0) return nullptr;
  CDplPackage* pModels = nullptr;
  CDplPackage* pTextures = nullptr;
  int32_t nGroup = 0;
  if (pCinema->IsSingleSet()) {
    // A single-set cinema has just one pair of packages, so another model set or variant is
    // refused instead of falling back to it.
    if (nModelSet != 0 || nVariant != 0) return nullptr;
    pModels = pCinema->GetModelResource(0, 0);
    pTextures = pCinema->GetTextureResource(0, 0);
    nGroup = nCutIndex == 1 ? 149 : 0;
  } else {
    pModels = pCinema->GetModelResource(nModelSet, nVariant);
    pTextures = pCinema->GetTextureResource(nModelSet, nVariant);
    nGroup = nCutIndex >= 1 && nCutIndex <= 6 ? pCinema->GetGroupNumber(nCutIndex, nVariant) : 0;
  }
  // Each variant gets its own range of 0x100000 texture ids: variant 0 starts at the base plus
  // 0x200000, variant 1 at the base plus 0x300000.
  const uint32_t uBase = uTextureIdBase + (static_cast<uint32_t>(nVariant) << 20) + 0x200000u;
  return BuildActorFromLibrary(pModels, pTextures, nGroup, nId, uBase);
}

int32_t COrv7Obj_FactoryBase::BuildCutsceneObjects(COrv7ObjManager* pTarget, const void* pList, size_t uSize,
                                                   int32_t nCutIndex, uint32_t uTextureIdBase,
                                                   IOrv7CinemaResource* pCinema) {
  SCutsceneObjectList list;
  if (!pTarget || !list.Attach(pList, uSize)) return 0;
  pTarget->Clear(false);
  COrv7ObjManager* pZero = GetObjManager(0);
  const uint32_t uPlayerKey = CalcCrc32("PLAYER");
  int32_t nRefused = 0;
  for (uint32_t i = 0; i < list.GetCount(); ++i) {
    const SCutsceneObjectList::Entry e = list.GetEntry(i);
    COrv7ObjBase* pObj = nullptr;
    if (e.nType == 2) {
      bool bHasObjects = false;
      for (int32_t n = 0; pZero && n < COrv7ObjManager::kSlots && !bHasObjects; ++n) bHasObjects = pZero->GetObj(n) != nullptr;
      // A player plane is created only when manager 0 is missing or empty and the entry names the
      // player or has id 0. Otherwise the object is looked up by name key first, then by id in
      // manager 0.
      if (bHasObjects || (e.uNameKey != uPlayerKey && e.uId != 0)) {
        pObj = e.uNameKey != 0 ? FindObjByNameHash(e.uNameKey) : nullptr;
        if (!pObj && pZero) pObj = pZero->GetObj(e.uId);
        if (!pObj) continue;
        // Already taken by an earlier entry: one slot only.
        if (pObj->m_attribute.m_uFlags & kKeptAcrossRebuild) continue;
        pObj->m_attribute.m_uFlags |= kKeptAcrossRebuild;
      } else {
        pObj = CreatePlayerPlaneObj(0);
        if (!pObj) continue;
        BuildPlayerActor(pObj);
        pObj->Setup();
      }
    } else {
      // Type 0: the mission actor of the id; other types: the cinema's model set and variant.
      COrv7Actor* pActor = e.nType == 0 ? GetMissionActor(e.uId)
                                        : BuildCinemaEntryActor(pCinema, e.uModelSet, e.uVariant, e.uId, nCutIndex,
                                                                uTextureIdBase);
      const bool bSkinned = pActor && (pActor->m_uFlags & kActorSkinned) != 0;
      if (e.nObjectType == 0) {
        pObj = CreateByUnitKind(0, false);
      } else if (e.nObjectType == 1 || e.nObjectType == 2) {
        // Without an actor bSkinned is false, so the object is still created, with key 9.
        pObj = CreateByKey(bSkinned ? 8 : 9);
        if (pObj && bSkinned) pObj->m_attribute.m_uFlags |= kSkinnedCutscene;
      } else {
        delete pActor;
        char szLine[96];
        std::snprintf(szLine, sizeof szLine, "COrv7Obj_Factory: cut-scene entry %u has unknown object type %d\n", i,
                      static_cast<int>(e.nObjectType));
        OutputDebugStringA(szLine);
        ++nRefused;
        continue;
      }
      if (!pObj) {
        delete pActor;
        continue;
      }
      // Until this point the actor belongs to this function, which is why both failing paths above
      // delete it.
      if (pActor) pObj->m_model.SetActor(pActor);
      pObj->m_nOptionWord = 0;
      pObj->m_attribute.m_uNameKey = e.uNameKey;
      pObj->Setup();
    }
    // When no slot is free, a borrowed object just loses its mark and stays with manager 0, while
    // one created here is destroyed. Such an entry is not counted in nRefused.
    if (pTarget->RegisterObj(pObj, kObjIdAnyFree) < 0) {
      if (pObj->m_attribute.m_uFlags & kKeptAcrossRebuild) pObj->m_attribute.m_uFlags &= ~kKeptAcrossRebuild;
      else DestroyObj(pObj);
    }
  }
  // Manager 0's objects that are carried into cut-scenes.
  for (int32_t n = 0; pZero && pZero != pTarget && n < COrv7ObjManager::kSlots; ++n) {
    COrv7ObjBase* pObj = pZero->GetObj(n);
    if (!pObj || (pObj->m_attribute.m_uFlags & kCarriedIntoCutscene) == 0 ||
        (pObj->m_attribute.m_uFlags & kKeptAcrossRebuild) != 0)
      continue;
    // The mark goes on before registration and is taken back if that fails, so a later build can
    // try the object again.
    pObj->m_attribute.m_uFlags |= kKeptAcrossRebuild;
    if (pTarget->RegisterObj(pObj, kObjIdAnyFree) < 0) {
      pObj->m_attribute.m_uFlags &= ~kKeptAcrossRebuild;
      continue;
    }
    if (!pObj->HasState(COrv7ObjBase::kActivated)) pObj->Activate();
  }
  pTarget->RefreshSnapshot();
  return nRefused;
}

}  // namespace ORV
