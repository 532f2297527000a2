// The object factory's part below the kinds it cannot name: the object heap (16-byte aligned
// blocks, the set of its live blocks, DestroyObj), the classes the libraries above install, the
// unit-kind and script-key tables, the player's, model and hangar objects, the cut-scene object
// lists and the aircraft class look-ups. The object factory (game/factory/ObjFactory.h) adds the
// unit members over it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

class CDplPackage;

namespace ORV {

class COrv7Actor;
class COrv7ObjBase;
class COrv7ObjManager;
class IOrv7CinemaResource;
class COrv7Unit;

// Makes and deletes the objects of a mission from one object heap (16-byte aligned blocks).
// Classes not built yet are made as their nearest built base with the class's object kind.
class COrv7Obj_FactoryBase {
public:
  virtual ~COrv7Obj_FactoryBase() = default;
  static constexpr int32_t kMaxUnitKind = 18;
  static constexpr int32_t kScriptKeys = 10;

  // Classes the libraries above build: the flight library's player classes and the AI aircraft
  // (unit kind 0), which the object factory of game/factory installs. Each installs their
  // creators (InstallClass), and until it has, asking for one gives null.
  enum EFlightClass : int32_t {
    kClassPlayerPlane,
    kClassPlayerHeli,
    kClassPlayerGunnerHeli,
    kClassPlayerGunnerGunship,
    kClassAircraftNpc,
    kFlightClasses
  };
  // Constructs the class in a block of the class's size.
  using PlacementCtor = COrv7ObjBase* (*)(void* pBlock);
  static void InstallCreator(int32_t nClass, uint32_t uSize, PlacementCtor pfnCtor);
  template <class T>
  static void InstallClass(int32_t nClass) {
    InstallCreator(nClass, sizeof(T), [](void* p) -> COrv7ObjBase* { return new (p) T(); });
  }
  // A class from the object heap (16-byte aligned); null when the heap is spent.
  template <class T>
  static COrv7ObjBase* CreateTyped() {
    return PlaceInBlock(AllocBlock(sizeof(T)), [](void* p) -> COrv7ObjBase* { return new (p) T(); });
  }
  static void* AllocBlock(uint32_t uSize);
  // Constructs into a block of AllocBlock and records the object as the factory's; null for null.
  static COrv7ObjBase* PlaceInBlock(void* pBlock, PlacementCtor pfnCtor);
  // An installed class from the object heap; null when none is installed or the heap is spent.
  static COrv7ObjBase* CreateClass(int32_t nClass);
  // The player's class by its aircraft category: 3 helicopter, 4 door-gunner seat, 6 gunship
  // seat, any other the plane.
  static COrv7ObjBase* CreatePlayerClassForCategory(int32_t nCategory);
  // 0 means the player's aircraft id; category 3 gives the player helicopter, anything else the
  // player plane. Nothing else is set.
  static COrv7ObjBase* CreatePlayerPlaneObj(uint32_t uAircraftId);
  // The player's gunner seat (category 6 the gunship seat, 4 the door-gunner seat), named
  // "PLAYER", side 1, with the player's actor, registered in the current object manager. Any other category makes
  // nothing and reports it; null also without a current manager or a free slot.
  static COrv7ObjBase* CreatePlayerSeatObj();
  // For a door-gunner player (category 4) only: the gun (key 7) and the gunner figure (key 6),
  // each named, set up, activated and registered; the figure sits on the player's seat with the
  // player as its parent and the gun as its linked object. False when nothing was made.
  static bool CreateGunnerPair();
  // Registers a unit member's object (its unit id and member index set) in the current object
  // manager at the slot (kObjIdAnyFree: the first free one); then, when nLeader is not 0xFFFF,
  // the unit's leader member becomes its parent. The parent is looked up only once registration
  // gave a slot, never by arithmetic on a refused one. The slot, or -1 when refused.
  static int32_t RegisterUnitMember(COrv7ObjBase* pObj, int32_t nSlot, int32_t nLeader);
  // The first object of object manager 0 with the name key; null when none.
  static COrv7ObjBase* FindObjByNameHash(uint32_t uNameHash);
  // A cut's object list: a 32-bit entry count, then 16-byte entries (type, object type: 32-bit;
  // model-set index, variant: 8-bit; id: 16-bit; name key: 32-bit). Entries that do not lie
  // wholly inside the block are not read.
  struct SCutsceneObjectList {
    static constexpr size_t kHeader = 4;
    static constexpr size_t kEntry = 16;
    struct Entry {
      int32_t nType;  // 0 mission actor, 2 a mission object, other values a cinema model set
      int32_t nObjectType;  // 0 NPC aircraft, 1 and 2 cut-scene object
      uint8_t uModelSet;
      uint8_t uVariant;
      uint16_t uId;
      uint32_t uNameKey;
    };
    bool Attach(const void* pBlock, size_t uSize);
    uint32_t GetCount() const { return m_uCount; }
    Entry GetEntry(uint32_t i) const;
    const uint8_t* m_pBlock = nullptr;
    uint32_t m_uCount = 0;
  };
  // Fills the cut's object manager from the list: references to objects of manager 0, new
  // objects for the other entries (type 0 with the mission actor of its id, other types with an
  // actor from the cinema's model set and variant; the skinned cut-scene class for a skinned
  // actor), then manager 0's cut-scene objects (attribute flag 0x200). An entry of an unknown
  // object type makes no object and is reported. Returns the number of entries refused that way.
  static int32_t BuildCutsceneObjects(COrv7ObjManager* pTarget, const void* pList, size_t uSize, int32_t nCutIndex,
                                      uint32_t uTextureIdBase, IOrv7CinemaResource* pCinema = nullptr);
  // The actor of a cut-scene entry of a type other than 0 and 2 from the cinema's model sets.
  static COrv7Actor* BuildCinemaEntryActor(IOrv7CinemaResource* pCinema, int32_t nModelSet, int32_t nVariant,
                                           int32_t nId, int32_t nCutIndex, uint32_t uTextureIdBase);
  // The aircraft category (aircraft parameter 0) of an aircraft id; 0 without the table.
  static int32_t GetAircraftCategory(uint32_t uAircraftId);
  // Aircraft class of an aircraft category: 0 → 1, 1 → 3, 2 → 2, 3 and 4 → 5, 5 and 6 → 4,
  // any other → 0.
  static int32_t AircraftClassOfCategory(int32_t nCategory);
  // The object-information value: 0 for the player, another player or a bot, or a type id that
  // is 0xFFFF or unknown to the object-information table; else the record's int at 12.
  static int32_t GetObjInfoValue(const COrv7ObjBase* pObj);
  // The aircraft class: the object-information record's int at 8 for objects other than
  // players and bots (0 when unknown); the player's aircraft category's class; another player or
  // a bot without an online member (slot -1) gives 1.
  static int32_t GetAircraftClass(const COrv7ObjBase* pObj);
  // True for a live object this factory made (and DestroyObj has not returned).
  static bool Owns(const COrv7ObjBase* pObj);
  // The unit kind's class (its online mirror when bOnline and the row has one) with the row's
  // category; null for a kind outside 0..18 or an exhausted heap.
  static COrv7ObjBase* CreateByUnitKind(int32_t nUnitKind, bool bOnline);
  // The script key's class with the row's category and a script control component; null for an
  // unknown key. Not registered in a manager.
  static COrv7ObjBase* CreateByKey(int32_t nKey);
  // The session slot of a player, other-player or bot unit; -1 for others.
  static int32_t GetUnitMemberSlot(const COrv7Unit* pUnit);
  // The player's aircraft by its category (3 helicopter, 4 door-gunner seat, 6 gunship seat,
  // else the plane), named "PLAYER", side 1, its actor from the three sets; added to the current
  // object manager. Null when nothing was made or the manager is full.
  static COrv7ObjBase* CreatePlayerAircraft(int32_t nResourceMember, uint32_t uAircraftId, CDplPackage* pModelSet,
                                            CDplPackage* pBodySet, CDplPackage* pExtraSet);
  // An object base with the actor of one model set, side 0; added to the current object manager.
  static COrv7ObjBase* CreateModelObj(int32_t nResourceMember, CDplPackage* pModelSet);
  // An object base with the hangar actor of the model id, side 0, category 3; added likewise.
  static COrv7ObjBase* CreateHangarModelObj(int32_t nModelId);
  // Releases an object this factory made and returns its memory to the object heap; null does
  // nothing and gives 0.
  static int32_t DestroyObj(COrv7ObjBase* pObj);
  // Bytes the object heap has in use.
  static int32_t GetHeapBytesInUse();
};

}  // namespace ORV
