// The actor factory: builds an object's actor from the packages of the resource groups, puts it
// into the object's model component and releases it again. The player's aircraft also gets its
// extra actors (cockpit first), its part-animation data and its two engine sound banks.
#pragma once
#include <cstdint>

class CDplPackage;

namespace ORV {

class COrv7Actor;
class COrv7ObjBase;
class COrv7ObjPlayer;

class COrv7Obj_ActorFactory {
public:
  virtual ~COrv7Obj_ActorFactory() = default;
};

// Texture groups the actors' textures are linked under.
inline constexpr int32_t kActorGroupMission = 152;
inline constexpr int32_t kActorGroupMap = 155;
inline constexpr int32_t kActorGroupCinemaFirstCut = 149;
inline constexpr int32_t kActorGroupMemberBase = 32;
// The cockpit package's DPL id.
inline constexpr uint32_t kCockpitDplId = 0xD0D2478Cu;

// Where the actor factory finds its packages. The default reads the resource groups, the game
// resource and the player switch manager; tests install their own with SetActorPackages.
class IOrv7ActorPackages {
public:
  virtual ~IOrv7ActorPackages() = default;
  // The current mission's package in the mission group.
  virtual CDplPackage* GetMissionPackage() = 0;
  // The current mission's second package in the hangar group.
  virtual CDplPackage* GetHangarPackage() = 0;
  // The player's aircraft package and model resource; the extra resource of the set builds.
  virtual CDplPackage* GetAircraftPackage() = 0;
  virtual CDplPackage* GetModelResource() = 0;
  // DPL list entry 10 in the mission group, else the cockpit id in the cut-scene common group.
  virtual CDplPackage* GetCockpitPackage() = 0;
  // The cockpit id in the hangar group.
  virtual CDplPackage* GetHangarCockpitPackage() = 0;
  // A session member's two aircraft resources; false when the member has none.
  virtual bool GetMemberResources(int32_t nSlot, CDplPackage** ppFirst, CDplPackage** ppSecond) = 0;
  // The player switch manager's two resources for a member index; false when absent.
  virtual bool GetSwitchResources(int32_t nMember, CDplPackage** ppFirst, CDplPackage** ppSecond) = 0;
  // The local member's session slot.
  virtual int32_t GetLocalMemberSlot() = 0;
};
IOrv7ActorPackages& ActorPackages();
// Null puts the default back.
void SetActorPackages(IOrv7ActorPackages* pPackages);

// 32 + slot for slots 0..15 (-1: the local member's), 32 for any other slot; the rule of the
// two-argument form (UnitAircraftObject.h) with the packages' local member.
int32_t GetMemberResourceGroup(int32_t nSlot);

// The player's aircraft, another player or a bot, an object with switch bit 0x1, else the
// mission actor of the model id. Null objects do nothing.
void BuildObjActor(COrv7ObjBase* pObj, int32_t nModelId);
// The actor of a model id from the mission package (sub-packages 4/5, group 152), its second set
// (0/1, group 155) or the hangar package (0/1, group 152); null when none.
COrv7Actor* GetMissionActor(int32_t nModelId);
COrv7Actor* GetMissionActorB(int32_t nModelId);
COrv7Actor* GetHangarActor(int32_t nModelId);
// The mission package's model-only set (31/32, group 152) into the object's model component.
void SetMissionModelActor(COrv7ObjBase* pObj, int32_t nModelId);
// The mission actor (or the hangar actor) of the model id into the object's model component, an
// actor it held before deleted; false (nothing changed) when there is none.
bool PutMissionActor(COrv7ObjBase* pObj, int32_t nModelId);
bool PutHangarActor(COrv7ObjBase* pObj, int32_t nModelId);
// The mission package's (items 4 and 5) or the hangar package's model sets hold the model id.
bool HoldsMissionModel(int32_t nModelId);
bool HoldsHangarModel(int32_t nModelId);
// The actor of a model id from a model library and its textures with the texture group, built
// under the texture id base (reset to 0 afterwards); null when either resource is missing.
COrv7Actor* BuildActorFromLibrary(CDplPackage* pModels, CDplPackage* pTextures, int32_t nGroup, int32_t nModelId,
                                  uint32_t uTextureIdBase);
// A map object's actor from the package's sub-packages 1 and 0, group 155.
COrv7Actor* BuildMapObjActor(int32_t nModelId, CDplPackage* pPackage);
// An actor from one model set with the member's texture group into the model component.
void BuildActorFromModelSet(COrv7ObjBase* pObj, int32_t nMemberSlot, CDplPackage* pModelSet);
// The player's aircraft only: the main actor from the three sets, then the extra actors, the part
// data and the sound banks (these always in slots 3 and 4).
void BuildPlayerActorFromSets(COrv7ObjBase* pObj, int32_t nMemberSlot, uint32_t uAircraftId,
                              CDplPackage* pAircraftPackage, CDplPackage* pModelResource,
                              CDplPackage* pExtraResource);
void BuildPlayerActor(COrv7ObjBase* pObj);
void BuildOnlineMemberActor(COrv7ObjBase* pObj);
// Shows mesh group 128 + the index of the member's weapon choice among its aircraft's four
// weapon ids (0 when it is not among them), hiding the other three of 128..131.
void SelectLoadoutMeshes(COrv7ObjBase* pObj);
// That index: 0..3, 0 without a member record or when the choice is not among the four.
int32_t GetLoadoutMeshIndex(const COrv7ObjBase* pObj);
void BuildSwitchPlayerActor(COrv7ObjBase* pObj);
void ReleaseObjActor(COrv7ObjBase* pObj);
void ReleasePlayerActor(COrv7ObjBase* pObj);
// Deletes the player's extra actors and clears them.
void ReleasePlayerExtraActors(COrv7ObjPlayer* pPlayer);

}  // namespace ORV
