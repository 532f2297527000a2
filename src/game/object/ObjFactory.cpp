/*
 * Makes game objects by two separate routes. COrv7ObjFactory turns a factory kind into an object
 * kind and allocates with plain new. COrv7Obj_Factory picks a creator from a table by unit kind or
 * script key, places the object in a private heap and stamps the row's category on it. Only
 * objects of the second route belong in DestroyObj, which returns their block to that heap.
 */
#include "game/object/ObjFactory.h"

#include "game/object/ObjBase.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjHuman.h"

namespace ORV {

int32_t COrv7ObjFactory::ObjKindOf(int32_t nFactoryKind) {
  switch (nFactoryKind) {
    case 0: return kObjKindBase;
    case 1: return kObjKindGround;
    case 2: return kObjKindHuman;
    case 3: return kObjKindGunnerGround;
    case 4: return kObjKindAircraft;
    case 5: return kObjKindHeli;
    case 8: return kObjKindRtdSkin;
    case 9: return kObjKindRtdRigid;
    default: return -1;
  }
}

COrv7ObjBase* COrv7ObjFactory::Create(int32_t nFactoryKind) {
  const int32_t nKind = ObjKindOf(nFactoryKind);
  if (nKind < 0) return nullptr;
  COrv7ObjBase* pObj = nullptr;
  switch (nKind) {
    case kObjKindGround: pObj = new COrv7ObjGround(); break;
    case kObjKindHuman: pObj = new COrv7ObjHuman(); break;
    case kObjKindGunnerGround: pObj = new COrv7ObjGunnerGround(); break;
    // Kinds without a case become a plain object base and are told apart by m_nKind: factory kind
    // 5 maps to kObjKindHeli and lands here.
    default: pObj = new COrv7ObjBase(); break;
  }
  pObj->m_nKind = nKind;
  pObj->EnsureScriptControl();
  return pObj;
}

}  // namespace ORV

#include <cstdlib>
#include <new>

#include "core/ProgramHeap.h"
#include "core/SystemHeap.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/object/ObjAircraft.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/ObjHeli.h"

namespace ORV {

namespace {

CProgramHeap g_objHeap;
uint32_t g_uObjHeapFlags = 0;

void TearDownObjHeap() { CProgramHeap::Unregister(&g_objHeap); }

CProgramHeap& ObjHeap() {
  // Bit 0x1 marks the heap as set up, so Init and the atexit registration run on the first call
  // alone.
  if ((g_uObjHeapFlags & 0x1u) == 0) {
    g_uObjHeapFlags |= 0x1u;
    g_objHeap.Init(SysHeap::GetProcessHeap(), 0);
    std::atexit(TearDownObjHeap);
  }
  return g_objHeap;
}

template <class T>
COrv7ObjBase* Make() {
  void* p = ObjHeap().AllocAligned(sizeof(T), 16);
  // The object lives in a heap block, so it must end in DestroyObj, not in delete.
  return p ? new (p) T() : nullptr;
}

// A class not built yet: its nearest built base, given the class's object kind.
template <class T, int32_t Kind>
COrv7ObjBase* MakeAs() {
  COrv7ObjBase* pObj = Make<T>();
  // Written after construction, so it replaces the kind the constructor of T left.
  if (pObj) pObj->m_nKind = Kind;
  return pObj;
}

using Creator = COrv7ObjBase* (*)();

struct UnitKindRow {
  Creator pfnOffline;
  Creator pfnMirror;  // null: the offline class
  int32_t nCategory;
};

constexpr Creator kGround = MakeAs<COrv7ObjBase, kObjKindGround>;
constexpr Creator kOnlineGround = MakeAs<COrv7ObjBase, kObjKindOnlineGround>;

// The row number is the unit kind. Each of the 19 rows needs a pfnOffline, since CreateByUnitKind
// calls it without a test.
const UnitKindRow kUnitKinds[COrv7Obj_Factory::kMaxUnitKind + 1] = {
    {Make<COrv7ObjAircraftNpc2>, MakeAs<COrv7ObjAircraft, kObjKindOnlineAircraft>, 4},
    {Make<COrv7ObjHeli>, MakeAs<COrv7ObjHeli, kObjKindOnlineHeli>, 5},
    {MakeAs<COrv7ObjBase, kObjKindBase>, nullptr, 11},  // map object
    {kGround, kOnlineGround, 6},
    {kGround, kOnlineGround, 9},
    {kGround, kOnlineGround, 8},
    {kGround, kOnlineGround, 10},
    {MakeAs<COrv7ObjBase, kObjKindEffect>, nullptr, 2},
    {Make<COrv7ObjBase>, nullptr, 14},
    {Make<COrv7ObjBase>, nullptr, 15},
    {MakeAs<COrv7ObjBase, kObjKindRing>, nullptr, 16},
    {Make<COrv7ObjBase>, nullptr, 17},
    {kGround, kOnlineGround, 18},
    {MakeAs<COrv7ObjAsmContainer, kObjKindAsmContainer>, nullptr, 19},
    {MakeAs<COrv7ObjHuman, kObjKindHuman>, nullptr, 7},
    {MakeAs<COrv7ObjBase, kObjKindBailout>, nullptr, 20},
    {kGround, kOnlineGround, 21},
    {Make<COrv7ObjBase>, nullptr, 22},
    {MakeAs<COrv7ObjBase, kObjKindBullet>, nullptr, 23},
};

struct KeyRow {
  Creator pfn;
  int32_t nCategory;
};

// Keys 3, 4 and 5 make the same class and kind and differ in category alone: 6, 4 and 5.
const KeyRow kKeyRows[COrv7Obj_Factory::kScriptKeys] = {
    {Make<COrv7ObjBase>, 2},
    {kGround, 6},
    {MakeAs<COrv7ObjHuman, kObjKindHuman>, 7},
    {MakeAs<COrv7ObjBase, kObjKindGunnerGround>, 6},
    {MakeAs<COrv7ObjBase, kObjKindGunnerGround>, 4},
    {MakeAs<COrv7ObjBase, kObjKindGunnerGround>, 5},
    {MakeAs<COrv7ObjBase, kObjKindGunner>, 2},
    {MakeAs<COrv7ObjBase, kObjKindGunnerGun>, 2},
    {MakeAs<COrv7ObjBase, kObjKindRtdSkin>, 2},
    {MakeAs<COrv7ObjBase, kObjKindRtdRigid>, 2},
};

}  // namespace

COrv7ObjBase* COrv7Obj_Factory::CreateByUnitKind(int32_t nUnitKind, bool bOnline) {
  if (nUnitKind < 0 || nUnitKind > kMaxUnitKind) return nullptr;
  const UnitKindRow& row = kUnitKinds[nUnitKind];
  // Unit kind 3 online gives kOnlineGround; unit kind 2 has no mirror, so online or not it gets
  // category 11 and the offline class.
  const Creator pfn = bOnline && row.pfnMirror ? row.pfnMirror : row.pfnOffline;
  COrv7ObjBase* pObj = pfn();
  if (pObj) pObj->m_nCategory = row.nCategory;
  return pObj;
}

COrv7ObjBase* COrv7Obj_Factory::CreateByKey(int32_t nKey) {
  if (nKey < 0 || nKey >= kScriptKeys) return nullptr;
  COrv7ObjBase* pObj = kKeyRows[nKey].pfn();
  if (!pObj) return nullptr;
  pObj->m_nCategory = kKeyRows[nKey].nCategory;
  pObj->EnsureScriptControl();
  return pObj;
}

int32_t COrv7Obj_Factory::DestroyObj(COrv7ObjBase* pObj) {
  if (!pObj) return 0;
  // Release runs while the object is still whole; the destructor is called by hand because the
  // block goes back to ObjHeap.
  pObj->Release();
  pObj->~COrv7ObjBase();
  ObjHeap().Free(pObj);
  return 1;
}

int32_t COrv7Obj_Factory::GetHeapBytesInUse() { return ObjHeap().GetBytesInUse(); }

}  // namespace ORV
