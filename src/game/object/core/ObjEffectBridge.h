// What the effect component asks of the effect library, the mission sound and the replay store,
// behind one interface so that a test can watch it. The game's world gives the one that forwards
// to those services.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class IOrv7ObjEffectBridge {
public:
  virtual ~IOrv7ObjEffectBridge() = default;
  virtual bool Exists() = 0;
  // Effect starts answer a handle, -1 when none starts. bRemote selects the variant for online
  // mirrors.
  virtual int32_t StartAircraftEffect(int32_t nNumber, COrv7ObjBase* pObj, float fScale, bool bRemote) = 0;
  // A point effect on all of the object's effect points.
  virtual int32_t StartPointEffect(int32_t nNumber, COrv7ObjBase* pObj, bool bRemote) = 0;
  virtual int32_t StartPointEffectWithSkill(int32_t nNumber, COrv7ObjBase* pObj, bool bRemote) = 0;
  // A plain effect at a position.
  virtual int32_t StartEffectAt(int32_t nNumber, float fX, float fY, float fZ, float fValue) = 0;
  virtual int32_t StartArmsEffect(int32_t nNumber, COrv7ObjBase* pObj) = 0;
  virtual void StopEffect(int32_t nHandle) = 0;
  virtual void FadeOutEffect(int32_t nHandle) = 0;
  virtual void StopObjectEffects(COrv7ObjBase* pObj) = 0;
  virtual void ClearPointGroup(COrv7ObjBase* pObj, int32_t nGroup) = 0;
  // The effect library's damage frame back to none (the player effect's reset).
  virtual void ClearDamageFrames() {}
  // The near-effect test (distance to the player) and the explosion-effect distance test.
  virtual bool IsNearEffect(const COrv7ObjBase* pObj) = 0;
  virtual bool IsInExplosionRange(const COrv7ObjBase* pObj) = 0;
  virtual void PlayExplosionSound(COrv7ObjBase* pObj, int32_t nCue) = 0;
  // Replay records: an effect start (kind 22: object, kind, value) and a stop (kind 23: object,
  // 1 shot-down or 2 damage).
  virtual void RecordEffectStart(COrv7ObjBase* pObj, int32_t nKind, int32_t nValue) = 0;
  virtual void RecordEffectStop(COrv7ObjBase* pObj, int32_t nWhich) = 0;
};

// The bridge in use (the world's unless a test installed another); null restores it.
IOrv7ObjEffectBridge& GetObjEffectBridge();
void SetObjEffectBridge(IOrv7ObjEffectBridge* pBridge);

// The game's bridge: it forwards to the effect library, the mission sound and the replay store.
IOrv7ObjEffectBridge& GameObjEffectBridge();

}  // namespace ORV
