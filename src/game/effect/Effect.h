// The effect bridge: the game's one entry into the effect library. Game code starts effects by
// number, aircraft event, weapon event, model-point group, demo or cinema key and gets a handle
// back (-1: none); the bridge turns each call into effect requests for the library's worker.
// It also loads the library's data, owns the library's render-pass slots, the weather and
// fixed-emitter objects and the exclusion list, and keeps the handle counter. The Init worker
// creates it; until then it does not exist.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effector/EffectRequest.h"

class CDplPackage;
namespace Effector {
struct SFrameView;
}
namespace zylib {
struct Vector4;
}
namespace ORV {
class COrv7Obj;
class COrv7ObjBase;
}  // namespace ORV

// Where the older start forms hand their requests when one is installed (tests record them).
class CEffectStarter {
public:
  virtual ~CEffectStarter() = default;
  virtual int32_t StartEffect(int32_t /*nNumber*/, const void* /*pObj*/) { return -1; }
  // The numbered effect with its start time and reserve flag.
  virtual int32_t StartEffectWith(int32_t /*nNumber*/, const void* /*pObj*/, float /*fA*/, int32_t /*nB*/) {
    return -1;
  }
  // An entry of the weapon-effect table on the object.
  virtual int32_t StartArmsEffect(int32_t /*nNumber*/, const void* /*pObj*/, float /*fA*/, float /*fB*/) {
    return -1;
  }
  // A point group of the object (bSkill: the player's skill variant).
  virtual int32_t StartPointEffect(int32_t /*nGroup*/, const void* /*pObj*/, bool /*bSkill*/) { return -1; }
  virtual void StopEffect(int32_t /*nHandle*/) {}
  virtual void SetTrackedPosition(const zylib::Vector4& /*position*/) {}
  static void SetInstance(CEffectStarter* pStarter);
  static CEffectStarter* GetInstance();
};

// One effect point of a model's point group as the bridge reads it.
struct SEffectPoint {
  int32_t nSourceKind = 0;   // 0 definition, 1 composite
  int32_t nDefinition = -1;  // definition or composite index
  int32_t nNumber = 0;       // model point number
  int32_t nType = 0;         // type word (2: no override)
  float fDelay = 0.0f;
  const void* pRecord = nullptr;
};
struct SEffectPointGroup {
  const SEffectPoint* pPoints = nullptr;
  int32_t nCount = 0;
  int32_t nNumberOffset = 0;
  const void* pOwnerModel = nullptr;
};

// What the bridge reads of the rest of the game. The default answers from the game's own
// services; where a service holds no such value yet it answers 0 or false.
class IEffectWorld {
public:
  virtual ~IEffectWorld() = default;
  // The object's model effect point group (false: none).
  virtual bool GetPointGroup(const ORV::COrv7Obj* pObj, int32_t nGroup, SEffectPointGroup* pOut);
  virtual bool CheckSkillEffect(int32_t nSkill);
  virtual bool CheckPilotSkillEffect(int32_t nPilot, int32_t nSkill);
  // Weapon skill level byte of the current player setup, and of a pilot's online record.
  virtual int32_t GetPlayerWeaponSkill();
  virtual int32_t GetPilotWeaponSkill(int32_t nPilot);
  virtual int32_t GetPilotId(const ORV::COrv7ObjBase* pOwner);
  // The current online rule control's rule kind (0 none).
  virtual int32_t GetOnlineRuleKind();
  virtual bool MapExists();
  // The mission manager's scene-reset byte.
  virtual uint8_t GetSceneResetByte();
  // The current camera set's camera position.
  virtual zylib::Vector4 GetCameraPosition();
  // The map's lighting blend value (0 without a map; the map keeps none yet).
  virtual float GetMapBlend();
  // The current play record's map number and whether the mission manager exists: together
  // they switch the clouds' near fade.
  virtual int32_t GetCurrentMapId();
  virtual bool MissionManagerExists();
};

class CEffect {
public:
  static constexpr int32_t kRenderSlotCount = 16;
  // In the order the events are built.
  static constexpr uint32_t kRenderSlots[kRenderSlotCount] = {4, 5, 6, 7, 8, 9, 38, 42, 56, 45, 50, 55, 54, 59, 52, 53};
  static constexpr int32_t kLoadSteps = 10;
  static constexpr int32_t kExcludedLimit = 4096;
  // Sizes of the fixed parameter blocks of the data package (sub-files 5, 7, 8, 9, 10) and of
  // the map block (sub-file 16 of a map's package).
  static constexpr uint32_t kSandFilterSize = 36, kMotionBlurSize = 36, kRandomMakerSize = 32, kParameterPoolSize = 228,
                            kSmokePaletteSize = 264, kMapBlockSize = 116;

  // Life cycle. Create allocates the library block and builds the render events (disabled).
  static void Create();
  static void Destroy();
  static bool Exists();
  // The object, null while it does not exist.
  static CEffect* GetInstance();
  // Null puts the library's worker (its instance table) and the game's answers back.
  static void SetWorker(Effector::IRequestWorker* pWorker);
  static void SetWorld(IEffectWorld* pWorld);
  static Effector::IRequestWorker& GetWorker();
  static IEffectWorld& GetWorld();

  void LoadEffectPackages(CDplPackage* pTextures, CDplPackage* pData);
  void RegisterEffectTextures(CDplPackage* pTextures);
  // Ten passes; runs once per process.
  void LoadEffectData(CDplPackage* pData);
  void LoadEffectDataStep(CDplPackage* pData);
  int32_t GetLoadSteps() const { return m_nLoadSteps; }
  // False at the first missing part; what was done before stays.
  bool LoadMapEffectData(CDplPackage* pMap);
  void UnloadMapEffectData();
  void LoadExtraDefinitions(CDplPackage* pPackage);
  void UnloadExtraDefinitions();
  void ResetObservers();
  void EnableRenderEvents();
  void DisableRenderEvents();
  bool AreRenderEventsEnabled() const { return m_bRenderEvents; }
  void Update(float fDelta);
  // Resets the trail write counters and advances the cloud distance ring.
  void EndFrame();
  void ClearAll(bool bKeepHeld);
  // The damage frame: no source, time 0, the render pass's screen-frame record zeroed.
  void ClearDamageFrames();
  // The lens emitters that follow no object freed and reset.
  static void ResetDirtyLens();
  void ResetScene(float fMapArgument, bool bConditional);
  // The cloud manager cleared and its clouds and shapes released.
  void ReleaseClouds();
  // True when at least two of the three cloud distance entries hold a cloud.
  static bool IsAmongClouds();
  // The five cloud layer switches: object, background, flat, background flat, high flat.
  static void SetCloudFlags(int16_t nObject, int16_t nBackground, int16_t nFlat, int16_t nBackgroundFlat,
                            int16_t nHighFlat);
  static void GetCloudFlags(int16_t* pObject, int16_t* pBackground, int16_t* pFlat, int16_t* pBackgroundFlat,
                            int16_t* pHighFlat);
  static void SetAllCloudFlags();
  static void SetCloudWindDrift(uint8_t bOn);
  static void SetCloudFadeCentre(const zylib::Vector4& centre);
  // The map area record's cloud parameters (224 bytes; any other size is ignored) and the record
  // whose sand layer blocks lie at 510..749 (a shorter record changes no layer).
  static void SetMapEffectArea(const void* pCloudParameters, uint32_t nBytes, const void* pRecord = nullptr,
                               uint32_t nRecordBytes = 0);
  // On map 16 while the mission manager exists with an online rule kind other than 4.
  static bool IsCloudNearFadeOn();

  // Starts: the handle, or -1 when nothing started.
  static int32_t StartEffect(int32_t nNumber, const ORV::COrv7Obj* pObj, float fStartTime, bool bReserve);
  static int32_t StartAircraftEffect(int32_t nEvent, const ORV::COrv7Obj* pAircraft, float fStartTime);
  static int32_t StartArmsEffect(int32_t nEvent, const ORV::COrv7Obj* pWeapon, bool bReserve, float fStartTime);
  static int32_t StartPointEffect(int32_t nGroup, const ORV::COrv7Obj* pObj, bool bAllPoints, float fStartTime);
  static int32_t StartPointEffectWithSkill(int32_t nGroup, const ORV::COrv7Obj* pAircraft, bool bAllPoints,
                                           float fStartTime);
  static int32_t StartDemoEffect(int32_t nNumber, const ORV::COrv7Obj* pEntry, float fStartTime);
  static int32_t StartCinemaEffect(uint32_t uKey, uint32_t uHoldKey, const ORV::COrv7Obj* pEntry, int32_t nSourceKind,
                                   float fStartTime, int32_t nEntryIndex);
  static bool StartModelPointEffects(int32_t nHandle, int32_t nGroup, const ORV::COrv7Obj* pObj, float fStartTime,
                                     bool bSkill, int32_t nMode, int32_t nNumber, int32_t nOverride);
  // The model-point effects the worker took, counted, with the object and point group of the
  // last kPointStartRing (main thread; the mission log reports them).
  struct SPointStart {
    const ORV::COrv7Obj* pObj = nullptr;
    int32_t nGroup = -1;
  };
  static constexpr uint32_t kPointStartRing = 16;
  static uint32_t GetPointStartCount();
  // Start n of the count (one of the last kPointStartRing).
  static SPointStart GetPointStart(uint32_t n);
  struct SRequestArgs {
    int32_t nHandle = -1;
    uint32_t uKind = 5;
    int32_t nCullClass = 1;
    int32_t nSourceKind = 0;
    int32_t nDefinition = -1;
    const ORV::COrv7Obj* pObj = nullptr;
    float fStartTime = 0.0f;
    const void* pModelPoint = nullptr;
    float fDelayOffset = 0.0f;
    const void* pOwnerModel = nullptr;
    int32_t nPlayerFlag = 0;
    int32_t nUserIndex = -1;
    int32_t nPointGroup = -1;
    uint8_t bGeneratorFlag = 0;
    uint32_t uHoldKey = 0;
    int32_t nSkillLevel = 0;
  };
  static bool RequestEffect(const SRequestArgs& args);
  // The recorded forms write a replay record for game objects first.
  static int32_t StartEffectRecorded(int32_t nNumber, const ORV::COrv7Obj* pObj, float fStartTime, bool bReserve,
                                     int32_t nExtra);
  static int32_t StartAircraftEffectRecorded(int32_t nEvent, const ORV::COrv7Obj* pAircraft, float fStartTime,
                                             int32_t nExtra);
  static int32_t StartArmsEffectRecorded(int32_t nEvent, const ORV::COrv7Obj* pWeapon, bool bReserve,
                                         float fStartTime, int32_t nExtra);
  static int32_t StartPointEffectWithSkillRecorded(int32_t nGroup, const ORV::COrv7Obj* pAircraft, bool bAllPoints,
                                                   float fStartTime, int32_t nExtra);
  static bool StartModelPointEffectsRecorded(int32_t nHandle, int32_t nGroup, const ORV::COrv7Obj* pObj,
                                             float fStartTime, bool bSkill, int32_t nMode, int32_t nNumber,
                                             int32_t nOverride, int32_t nExtra);
  static int32_t StartPointEffectRecorded(int32_t nGroup, const ORV::COrv7Obj* pObj, bool bAllPoints,
                                          float fStartTime, int32_t nExtra);

  // Stops; a handle of -1 and a null object are ignored.
  static int32_t StopEffect(int32_t nHandle);
  static int32_t StopEmission(int32_t nHandle);
  static int32_t KillEffect(int32_t nHandle);
  static void StopAircraftEffects(const ORV::COrv7Obj* pObj);
  static void StopPointGroupEffects(const ORV::COrv7Obj* pObj, int32_t nGroup);
  static void KillPointGroupEffects(const ORV::COrv7Obj* pObj, int32_t nGroup);
  static void StopPointNumberEffects(const ORV::COrv7Obj* pObj, int32_t nNumber);
  // Kills every effect bound to the object.
  void StopObjectEffects(const ORV::COrv7Obj* pObj);

  // Fixed emitters (capture bases) and the exclusion list.
  void StartSlotEffects(const ORV::COrv7Obj* const apBase[3]);
  void SetSlotEffect(int32_t nSlot, int32_t nKind);
  void StopSlotEffects();
  int32_t GetSlotHandle(int32_t nSlot) const { return nSlot >= 0 && nSlot < 3 ? m_anSlotHandle[nSlot] : -1; }
  // Where a point-marker slot stands (the origin while it has no base or outside 0-2).
  zylib::Vector4 GetSlotPosition(int32_t nSlot) const;
  void AddExcludedObject(const ORV::COrv7Obj* pObj);
  void RemoveExcludedObject(const ORV::COrv7Obj* pObj);
  bool IsExcludedObject(const ORV::COrv7Obj* pObj) const;

  // Queries.
  static bool IsContinuousDefinition(int32_t nIndex);
  static bool IsContinuousEffect(uint32_t uKey, int32_t nSkip);
  static bool IsContinuousEffectInSlot(uint32_t uKey, int32_t nSlot1, int32_t nSkip);
  static bool IsWeaponBoundComposite(const ORV::COrv7Obj* pObj, int32_t nGroup);
  // The scene effects: weather objects and the sand layers.
  void StartSceneEffects();

  int32_t GetHandleCounter() const { return m_nHandleCounter; }
  void SetHandleCounter(int32_t n) { m_nHandleCounter = n; }
  int32_t GetWeatherHandle(int32_t i) const;
  const ORV::COrv7Obj* GetWeatherObject(int32_t i) const;
  const uint8_t* GetLibraryBlock() const { return m_pLibrary; }
  // A fixed parameter block taken from the data package (null when missing or not of its size).
  const uint8_t* GetParameterBlock(int32_t nSubFile) const;
  const uint8_t* GetMapBlock() const { return m_bMapBlock ? m_abMapBlock : nullptr; }
  int32_t GetCloudRingIndex() const;

  // The older forms game code calls; with a starter installed they go to it, else to the
  // bridge when it exists, else -1.
  static int32_t StartEffect(int32_t nNumber, const ORV::COrv7Obj* pObj);
  static int32_t StartPointEffect(int32_t nNumber, const ORV::COrv7Obj* pObj, float x, float y, float z);
  // The point group's effects started at one model point (point number nPoint).
  static int32_t StartModelPointEffect(int32_t nNumber, const ORV::COrv7Obj* pObj, int32_t nPoint);
  // Aircraft events 0 to 10 start as StartAircraftEffect with fScale as the start time; the
  // object component's other numbers (sparks, debris, burn trails) name effect numbers. Online
  // mirrors start the same effects.
  static int32_t StartAircraftEffect(int32_t nNumber, const ORV::COrv7Obj* pObj, float fScale, bool bRemote);
  static int32_t StartPointEffectWithSkill(int32_t nNumber, const ORV::COrv7Obj* pObj, bool bRemote);
  // The weapon factories' form: fA non-zero is the reserve flag, fB the start time.
  static int32_t StartArmsEffect(int32_t nNumber, const ORV::COrv7Obj* pObj, float fA = 0.0f, float fB = 0.0f);
  // The twister weapon's position every frame: the clouds' near-fade centre (SetCloudFadeCentre).
  static void SetTrackedPosition(const zylib::Vector4& position);
  // Emission ends; what was emitted fades where it is.
  static void FadeOutEffect(int32_t nHandle);
  // The object's effects of one point group stopped (they detach; particles finish).
  static void ClearPointGroup(const ORV::COrv7Obj* pObj, int32_t nGroup);
  // The near-effect test: IsAircraftEffectShown at the object's distance from the player.
  static bool IsNearEffect(const ORV::COrv7Obj* pObj);
  // True when the object is not a game object, has no model, is nearer than 400 to the viewer
  // (fDistance: 0 without one) or its model is drawn at level of detail 1 or finer without the
  // model's flags 0x200 and 0x4.
  static bool IsAircraftEffectShown(float fDistance, const ORV::COrv7Obj* pObj);
  // The explosion-effect distance test (no distance is given for it: never).
  static bool IsInExplosionRange(const ORV::COrv7Obj* /*pObj*/) { return false; }

  // The run's log of started effects (off until switched on): the number started (effect
  // number, aircraft or weapon event, point group or demo number), the request kind and where
  // the followed object was. The main thread writes; the mission log reads the last kStartRing.
  struct SStartRecord {
    int32_t nNumber = -1;
    uint32_t uKind = 0;
    float afPosition[3] = {0.0f, 0.0f, 0.0f};
  };
  static constexpr uint32_t kStartRing = 256;
  static void SetStartLog(bool bOn);
  static uint32_t GetStartCount();
  static SStartRecord GetStart(uint32_t n);

  // Appends the object to the effect bridge's list of removed objects (online play).
  void QueueObjectRemoval(ORV::COrv7ObjBase* pObj);
  // Enters the object in the effect bridge's object list.
  void AttachObject(ORV::COrv7ObjBase* pObj);

  // The map's side (EffectMap.cpp): the map package's effect data through LoadMapEffectData.
  static bool LoadMapData(const CDplPackage* pMapPackage);
  static void ReleaseMapData();
  // The environment record's value at byte 16 and the whole record: its sand layers and, when
  // the record reaches them, the cloud parameters at kEnvironmentCloudOffset.
  static constexpr uint32_t kEnvironmentCloudOffset = 0x6D0, kEnvironmentCloudBytes = 224;
  static void ApplyMapEnvironment(float fValue, const void* pRecord, uint32_t uSize);
  // 1 when the effect number's definition is continuous, else 0.
  static int32_t GetEffectClass(int32_t nNumber);
  // Bound of the map's placed effects: the map light sprite set's light count.
  static void SetPlacedEffectCapacity(int32_t nCapacity);
  static int32_t GetPlacedEffectCapacity();
  // Starts an effect once at a temporary object placed at the position (nStart its start time).
  static void RequestEffectAt(int32_t nNumber, const zylib::Vector4& position, int32_t nStart);
  // The effect number at a position: the handle or -1.
  static int32_t StartEffectAt(int32_t nNumber, const zylib::Vector4& position, float fStartTime);
  // The demo-effect object pool's spawn: a continuous effect at a place (rows of a 3 x 4
  // rotation in afOrientation).
  static void SpawnPlacedEffect(int32_t nNumber, const zylib::Vector4& position, const float afOrientation[12],
                                int32_t nStart);
  static int32_t GetRequestCount();
  // What the frame's view constants are made of: the current camera of the camera set (its axes,
  // position and origin), camera 0's view and projection, the screen size, light 0 and the
  // map's blend value.
  static Effector::SFrameView GetFrameView();
  static int32_t GetSpawnCount();
  // The map's effect depth-bias value, read by an effect draw.
  static void SetMapDepthBias(float fBias);
  static float GetMapDepthBias();

private:
  // The files of a load step (the step count unchanged).
  void LoadEffectDataStepFiles(CDplPackage* pData);
  static void RecordPointStart(const ORV::COrv7Obj* pObj, int32_t nGroup);
  CEffect();
  ~CEffect();
  CEffect(const CEffect&) = delete;
  CEffect& operator=(const CEffect&) = delete;

  int32_t NextHandle();
  static int32_t StartCommon(int32_t nNumber, const ORV::COrv7Obj* pObj, float fStartTime, bool bReserve);
  static void LogStart(int32_t nNumber, uint32_t uKind, const ORV::COrv7Obj* pObj, int32_t nHandle);
  void BuildRenderEvents();
  // Render-pass callbacks.
  void OnFrameBegin();
  void OnSortStep();
  void OnNodeWait();
  void OnEffectFrame();
  void OnNodeRepeat();
  void OnIdle();
  void OnLayer2();
  void OnLayer1();
  void OnLayer4();
  void OnLayer1Second();
  void OnLayer7();
  void OnLayer8();
  void OnViewConstants();
  void OnLayer5();
  void OnLayer3();
  void OnLensDrops();

  struct SSceneObjects;
  SSceneObjects* m_pScene = nullptr;
  int32_t m_anSlotHandle[3] = {-1, -1, -1};
  int32_t m_nHandleCounter = 0;
  int32_t m_nLoadSteps = 0;
  uint8_t* m_pLibrary = nullptr;
  std::vector<const ORV::COrv7Obj*> m_excluded;
  bool m_bRenderEvents = false;
  bool m_bAssignLoaded = false;
  bool m_bMapBlock = false;
  const uint8_t* m_apBlock[11] = {};
  uint8_t m_abMapBlock[kMapBlockSize] = {};
};
