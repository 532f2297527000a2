/*
 * Keeps three replaceable hooks for the object core: the world in use, an effect bridge that
 * overrides the world's, and the function that releases objects. Each has a fallback, so the core
 * also runs before a game installs its own. The setters store plain pointers and take no
 * ownership, so whatever is installed must outlive its use, and passing null brings the fallback
 * back.
 */
#include "game/object/core/ObjWorld.h"

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/PlayerPlaneReadings.h"

namespace ORV {

namespace {

// The bridge of a world without the effect library: no effect starts.
class CNoEffectBridge : public IOrv7ObjEffectBridge {
public:
  bool Exists() override { return false; }
  int32_t StartAircraftEffect(int32_t, COrv7ObjBase*, float, bool) override { return -1; }
  int32_t StartPointEffect(int32_t, COrv7ObjBase*, bool) override { return -1; }
  int32_t StartPointEffectWithSkill(int32_t, COrv7ObjBase*, bool) override { return -1; }
  int32_t StartEffectAt(int32_t, float, float, float, float) override { return -1; }
  int32_t StartArmsEffect(int32_t, COrv7ObjBase*) override { return -1; }
  void StopEffect(int32_t) override {}
  void FadeOutEffect(int32_t) override {}
  void StopObjectEffects(COrv7ObjBase*) override {}
  void ClearPointGroup(COrv7ObjBase*, int32_t) override {}
  bool IsNearEffect(const COrv7ObjBase*) override { return false; }
  bool IsInExplosionRange(const COrv7ObjBase*) override { return false; }
  void PlayExplosionSound(COrv7ObjBase*, int32_t) override {}
  void RecordEffectStart(COrv7ObjBase*, int32_t, int32_t) override {}
  void RecordEffectStop(COrv7ObjBase*, int32_t) override {}
};

// Never destroyed: objects of static storage still ask the world as they go at exit.
IOrv7ObjWorld& CoreWorld() {
  static IOrv7ObjWorld* const s_pWorld = new IOrv7ObjWorld();
  return *s_pWorld;
}
IOrv7ObjWorld* g_pWorld = nullptr;
IOrv7ObjEffectBridge* g_pEffectBridge = nullptr;  // a test's

void DeleteObj(COrv7ObjBase* pObj) { delete pObj; }
PfnObjDestroyer g_pfnDestroyer = DeleteObj;

}  // namespace

IOrv7ObjEffectBridge& IOrv7ObjWorld::GetEffectBridge() {
  // Shared by every world that does not override this method, and held by pointer so that no
  // destructor runs at exit, as with the core world.
  static CNoEffectBridge* const s_pBridge = new CNoEffectBridge();
  return *s_pBridge;
}

const IOrv7PlayerPlaneReadings& IOrv7ObjWorld::GetPlayerPlaneReadings() const {
  static const IOrv7PlayerPlaneReadings* const s_pReadings = new IOrv7PlayerPlaneReadings();
  return *s_pReadings;
}

// Chosen anew on each call, so a reference kept across SetObjWorld still names the earlier world.
IOrv7ObjWorld& ObjWorld() { return g_pWorld ? *g_pWorld : CoreWorld(); }
void SetObjWorld(IOrv7ObjWorld* pWorld) { g_pWorld = pWorld; }

// An installed bridge wins; otherwise the virtual call lets the current world supply its own.
IOrv7ObjEffectBridge& GetObjEffectBridge() { return g_pEffectBridge ? *g_pEffectBridge : ObjWorld().GetEffectBridge(); }
void SetObjEffectBridge(IOrv7ObjEffectBridge* pBridge) { g_pEffectBridge = pBridge; }

// The pointer is never left null, which lets DestroyObj call it unchecked.
void SetObjDestroyer(PfnObjDestroyer pfn) { g_pfnDestroyer = pfn ? pfn : DeleteObj; }
void DestroyObj(COrv7ObjBase* pObj) {
  if (pObj) g_pfnDestroyer(pObj);
}

}  // namespace ORV
