// Object kinds and categories, generation-checked object handles and the walking cursor.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Obj;
class COrv7ObjBase;

enum EObjKind : int32_t {
  kObjKindObj = 0,
  kObjKindBase = 1,
  kObjKindPlayer = 2,
  kObjKindPlayerPlane = 3,
  kObjKindPlayerHeli = 4,
  kObjKindPlayerGunner = 5,
  kObjKindGunshipGunner = 6,
  kObjKindAircraft = 7,
  kObjKindAircraftNpc2 = 8,
  kObjKindGround = 9,
  kObjKindHeli = 10,
  kObjKindEffect = 11,
  kObjKindAsmContainer = 12,
  kObjKindOtherPlayerPlane = 13,
  kObjKindOtherPlayerHeli = 14,
  kObjKindOnlineAircraft = 15,
  kObjKindOnlineHeli = 16,
  kObjKindOnlineGround = 17,
  kObjKindRing = 18,
  kObjKindHuman = 19,
  kObjKindRtdSkin = 20,
  kObjKindRtdRigid = 21,
  kObjKindGunner = 22,
  kObjKindGunnerGun = 23,
  kObjKindGunnerGround = 24,
  kObjKindBailout = 25,
  kObjKindBotAircraft = 26,
  kObjKindOnlineBotAircraft = 27,
  kObjKindBotHeli = 28,
  kObjKindOnlineBotHeli = 29,
  kObjKindSupportAircraft = 30,
  kObjKindBullet = 31,
  kObjKindArms = 32,
  kObjKindDemoEffect = 33,
  kObjKindWeatherEffect = 34,
  kObjKindConeRadarEffect = 35,
};

// Category codes the constructors and the proxies set; placed objects take theirs from data.
enum EObjCategory : int32_t {
  kObjCategoryNone = 0,
  kObjCategoryArms = 1,
  kObjCategoryEffect = 2,
  kObjCategoryAircraft = 4,
  kObjCategoryHeli = 5,
  kObjCategoryGround = 6,
  kObjCategorySideProxy = 12,
  kObjCategoryNeutralProxy = 13,
  kObjCategoryRing = 16,
  kObjCategoryAlwaysOnRadar = 18,
  kObjCategoryAsmContainer = 19,
  kObjCategoryBailout = 20,
  kObjCategoryBullet = 23,
};

// Special object ids.
inline constexpr int32_t kObjIdNone = -1;
inline constexpr int32_t kObjIdPlayerSide = -2;
inline constexpr int32_t kObjIdOppositeSide = -3;
inline constexpr int32_t kObjIdNeutral = -4;
inline constexpr int32_t kObjIdAnyFree = -5;

// A 4-byte value naming an object by slot and generation; it resolves against the current
// object manager only while the object still holds that slot with that generation.
class COrv7ObjHandle {
public:
  void Set(const COrv7ObjBase* pObj);
  COrv7ObjBase* Get() const;
  bool IsSame(const COrv7ObjHandle& other) const;
  bool IsObject(const COrv7ObjBase* pObj) const;
  bool RefersTo(const COrv7ObjBase* pObj) const { return IsObject(pObj); }

  int16_t m_nId = -1;
  uint8_t m_uGeneration = 0xFF;
  uint8_t m_uZero = 0;
};
static_assert(sizeof(COrv7ObjHandle) == 4);

// Cursor over a manager's snapshot; several walks may share one snapshot.
class COrv7ObjIteratorHandle {
public:
  COrv7ObjIteratorHandle() = default;
  virtual ~COrv7ObjIteratorHandle() = default;

  int32_t m_nPosition = 0;
};

// What a handle needs of the objects: an object's id and generation, and the object a slot and
// generation name now. The object library installs it (game/object/core/ObjProxies.h); until then a
// handle names no object.
struct SObjHandleResolver {
  void (*pfnIdentify)(const COrv7ObjBase* pObj, int32_t& nId, int32_t& nGeneration) = nullptr;
  COrv7ObjBase* (*pfnFind)(int16_t nId, uint8_t uGeneration) = nullptr;
};
void SetObjHandleResolver(const SObjHandleResolver& resolver);

}  // namespace ORV
