// The actor builder: makes actors from model packages (DPL packages whose last item is the
// descriptor table of the pieces) in three load passes, then finishes them (kinds, level table,
// spheres, flags, parameters).
#pragma once
#include <cstddef>
#include <cstdint>

class CDplPackage;

namespace ORV {

class COrv7Actor;
class COrv7Resource;
class COrv7ResourceManager;

// The parameter record of an actor (48 bytes read; byte offsets in the accessors).
struct COrv7ActorParams {
  static constexpr size_t kSize = 48;
  uint8_t m_abBytes[kSize];
};

class COrv7ActorBuilder {
public:
  static COrv7ActorBuilder& GetInstance();

  void SetModelSets(CDplPackage* pSets, CDplPackage* pTextures, int32_t nKey);
  bool CreateActorFromSet(COrv7Actor** ppOut, int32_t nIndex);
  // The model-set package lists the set (any other index builds an actor without slots).
  static bool HoldsSet(CDplPackage* pSets, int32_t nIndex);
  bool CreateActorFromModelSets(COrv7Actor** ppOut, CDplPackage* pSetA, CDplPackage* pSetB, CDplPackage* pSetC,
                                int32_t nKey);
  bool CreateActor(COrv7Actor** ppOut, CDplPackage* pTextures0, CDplPackage* pModelA, CDplPackage* pExtra,
                   CDplPackage* pTextures1, CDplPackage* pModelB, CDplPackage* pTextures2, int32_t nKey);
  // One pass over a package for the listed part kinds: true for a null or empty package, false
  // without a descriptor table.
  bool LoadModelPieces(COrv7Actor* pActor, CDplPackage* pPackage, int32_t nKey, const uint8_t* pKinds,
                       int32_t nKinds);
  void AllocateSlots(COrv7Actor* pActor, CDplPackage* pPackage);
  void FinishActor(COrv7Actor* pActor);
  // Spheres A and B grow to reach the reference node of a skinned slot 0.
  static void GrowSpheresToReferenceNode(COrv7Actor* pActor);

  uint8_t m_bCompact = 1;
  CDplPackage* m_pModelSets = nullptr;
  CDplPackage* m_pTextures = nullptr;
  int32_t m_nTextureKey = 0;

  // As the weapon models call them: the sub-package n of a resource package is not readable yet
  // (null), so no actor is made from it.
  static const void* GetSubPackage(const COrv7Resource* /*pPackage*/, int32_t /*n*/) { return nullptr; }
  static COrv7Actor* CreateActorFromModelSets(const void* /*pModelSets*/, int32_t /*nParameter*/,
                                              COrv7ResourceManager* /*pGroup*/) {
    return nullptr;
  }

private:
  void LoadPiece(COrv7Actor* pActor, uint8_t nKind, int32_t nSlot, void* pData, uint32_t nSize,
                 CDplPackage* pNested, int32_t nKey);
};

}  // namespace ORV
