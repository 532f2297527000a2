// Everything one playing cinema owns: its resource and object, the sequencer configuration and
// the sequencer, the segment files, the scene information with its cut table, the sound and
// caption managers, instance states, cut entry groups, lights and timed messages, and the two
// segment slots a scene's segments load into.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/math/Vector.h"
#include "game/cinema/CinemaObject.h"
#include "game/cinema/CinemaResource.h"
#include "game/resource/CinemaSegmentFiles.h"
#include "game/cinema/CinemaSoundManager.h"
#include "render/PostProcessScene.h"

class CDplPackage;
class COrv7CinemaCaptionManager;
namespace ORV {
class COrv7Obj_Cinema;
class COrv7ObjBase;
class COrv7ObjManager;
class COrv7ResourceManager;
class MotionClip;
}  // namespace ORV
namespace QX::FW::IngameCinematics {
class Sequencer;
}

// The scene's cut table: every cut of the scene in scene order, and per segment the run of its
// entries with its cut count on each track.
class CCinemaQFICInfo {
 public:
  static constexpr uint32_t kMaxCuts = 256;
  static constexpr uint32_t kMaxSegments = 6;
  static constexpr uint32_t kMaxTracks = 4;

  struct SCutEntry {
    uint32_t uSegment;  // from 1
    uint32_t uTrack;    // 0 to 3
    uint32_t uCutId;
    char szName[16];
    const void* pBytes;
    uint64_t uSize;
    uint32_t uLength;
    uint32_t uFirstFrame;
    uint8_t uVersionA;
    uint8_t uVersionB;
    std::vector<std::string> instanceNames;
  };
  struct SRun {
    uint32_t uFirst;
    uint32_t uCount;
    uint32_t auTrackCuts[kMaxTracks];
  };

  CCinemaQFICInfo() { Clear(); }
  virtual ~CCinemaQFICInfo() = default;

  void Clear();
  // Registers the scene's cuts (the pre-reader's walk); false, with nothing registered, for a scene
  // the pre-reader refuses or one past 4 tracks, 6 segments or 256 cuts.
  bool RegisterScene(const void* pData, uint64_t uSize, bool bCollectNames);
  // Pre-reads the cut files of segment s that have bytes: lengths, first frames per track and
  // instance names. False when a cut that has bytes is refused (its length stays 0).
  bool PreReadCuts(uint32_t uSegment);
  void ClearCutBytes(uint32_t uSegment);

  // Segment index from 0.
  int32_t FindCutIndex(uint32_t uSegmentIndex, uint32_t uCutId) const;
  // The list position (index within its own track's list) of the cut's first entry, in entry
  // order, whose cue key (cut id) is the key; -1 when none has it or the cut lies outside 0..5.
  int32_t FindCueIndex(int32_t nCut, int32_t nKey) const;
  int32_t GetResourceSet(uint32_t uSegmentIndex, uint32_t uKey) const;
  const SCutEntry* FindCutRecord(uint32_t uSegmentIndex, uint32_t uTrack, uint32_t uCutId) const;
  SCutEntry* FindEntry(uint32_t uSegment, uint32_t uCutId);
  const SRun& GetRun(uint32_t uSegment) const { return m_aRuns[uSegment - 1]; }
  uint32_t GetEntryCount() const { return m_uCount; }
  SCutEntry& GetEntry(uint32_t i) { return m_aEntries[i]; }
  const SCutEntry& GetEntry(uint32_t i) const { return m_aEntries[i]; }
  uint32_t GetSegmentCount() const { return m_uSegments; }

 private:
  SCutEntry m_aEntries[kMaxCuts];
  uint32_t m_uCount = 0;
  SRun m_aRuns[kMaxSegments];
  uint32_t m_uSegments = 0;
};

class COrv7CinemaManager {
 public:
  static constexpr int32_t kKindDd = 0;
  static constexpr int32_t kKindCutscene = 1;
  static constexpr int32_t kKindGunner = 2;
  static constexpr uint32_t kRows = 256;
  static constexpr uint32_t kColumns = 256;
  static constexpr uint32_t kInstanceEntries = 3000;
  static constexpr uint32_t kResourceEntries = 512;
  static constexpr uint32_t kCutGroups = 256;
  static constexpr uint32_t kTracks = 4;
  static constexpr uint32_t kInstances = 256;
  static constexpr uint32_t kLights = 5;
  static constexpr uint32_t kTimedMessages = 10;
  static constexpr uint32_t kSentMessages = 100;
  static constexpr uint32_t kRecentCuts = 5;
  static constexpr uint32_t kActivatedObjects = 256;

  struct SBinding {
    int32_t nSlot = -1;
    // The object's cinema component (owned), which took control of it unless another binding of
    // the same object already had.
    ORV::COrv7Obj_Cinema* pWrapper = nullptr;
  };
  struct SInstanceEntry {
    uint16_t uInstanceId;
    uint32_t uSubKey;  // 0 main, 1 second resource, 2 extra attribute, 0x5FEB7E16 lift, 0x9938DC5B scale
    const void* pData;
    uint32_t uValueA;
    uint32_t uValueB;
    int32_t nMode = 0;                           // the player aircraft's reference point (0x4101)
    float afVector[3] = {0.0f, 0.0f, 0.0f};      // the offset from that point
    float fGearPosition = 0.0f;                  // seconds, kept from frame to frame
    float afCarried[3] = {0.0f, 0.0f, 0.0f};     // the part animation's carried values (0x4204)
    uint32_t uBytes = 0;  // bytes at pData its binding knew to be readable (0: none, e.g. a package)
  };
  struct SResourceEntry {
    char szName[256];
    CDplPackage* pPackage;
    const void* pData;
    uint64_t uSize;
    // A "MOP2" item: its first clip, prepared in a copy of the set that the entry owns.
    const ORV::MotionClip* pCurves = nullptr;
    void* pCurveCopy = nullptr;
  };
  struct SDataItem {
    uint64_t uSize;
    const void* pData;
  };
  struct SSegmentSlot {
    int32_t nIndex;
    uint32_t uSegmentId;
    ORV::COrv7ObjManager* pObjects;
    ORV::COrv7ResourceManager* pGroup;
    int32_t nBindingsPresent, nComplete, nNeedsSwitch, nSpare;
    SBinding aBindings[kRows][kColumns];
    SInstanceEntry aInstances[kInstanceEntries];
    uint32_t uInstanceCount;
    SResourceEntry* apResources[kResourceEntries];
    uint32_t uResourceCount;
    SDataItem aItems[4];
    const void* pDemoResources;
    const void* pGameObjects;
    // Set once a light texture pack of the slot made textures in the slot's texture group.
    int32_t nTextures;
  };
  // The texture group of a slot's light texture packs (released with the slot's resources).
  static constexpr uint32_t kTextureGroup = 0x44E00000u;
  struct SCutGroup {
    uint32_t uCutId;
    uint32_t uFirst;  // index of its first instance entry in the slot
    uint32_t uCount;
    uint32_t uValueA, uValueB, uValueC;
    float afOffset[3];
    int32_t nSlot;
  };
  struct STimedMessage {
    int32_t nId, nParameter, nValue;
    float fDuration;
  };
  // Eight words per (track, instance): the instance code in force, the active flag, the local
  // frame, the mode word, value A, the second value (-1 none), the flag byte and value B.
  struct SInstanceState {
    int32_t nKind;
    int32_t nActive;
    int32_t nLocalFrame;
    int32_t nMode;
    uint32_t uValueA;
    int32_t nSecond;
    int32_t nFlag;
    uint32_t uValueB;
  };
  static_assert(sizeof(SInstanceState) == 32);

  COrv7CinemaManager();
  virtual ~COrv7CinemaManager();
  COrv7CinemaManager(const COrv7CinemaManager&) = delete;
  COrv7CinemaManager& operator=(const COrv7CinemaManager&) = delete;

  void SetKind(int32_t nKind) { m_nKind = nKind; }
  int32_t GetKind() const { return m_nKind; }
  void SetCinemaId(uint32_t uId) { m_uCinemaId = uId; }
  uint32_t GetCinemaId() const { return m_uCinemaId; }
  void SetName(const char* pszText, size_t uLength);
  const char* GetName() const { return m_pszName; }
  void SetErrorFlag() { m_bError = 1; }
  bool HasError() const { return m_bError != 0; }

  IOrv7CinemaResource* GetResource() const { return m_pResource; }
  IOrv7CinemaObject* GetObject() const { return m_pObject; }
  void SetResource(IOrv7CinemaResource* p) { m_pResource = p; }
  void SetObject(IOrv7CinemaObject* p) { m_pObject = p; }
  IOrv7CinemaSequencerConfig* GetConfig() { return &m_config; }
  QX::FW::IngameCinematics::Sequencer* GetSequencer() const { return m_pSequencer; }
  // Allocates the sequencer from the cinema heap on first use, over the given resource and object.
  QX::FW::IngameCinematics::Sequencer* CreateSequencer(IOrv7CinemaResource* pResource, IOrv7CinemaObject* pObject);
  void DestroySequencer();
  uint32_t GetCurrentSegmentId() const;

  COrv7CinemaSegmentFileManager& GetSegmentFiles() { return m_segmentFiles; }
  CCinemaQFICInfo& GetSceneInfo() { return m_sceneInfo; }
  COrv7CinemaSoundManager& GetSoundManager() { return m_sound; }
  COrv7CinemaCaptionManager* GetCaptionManager();
  CDplPackage* GetScenePackage() const { return m_pScenePackage; }
  void SetScenePackage(CDplPackage* p) { m_pScenePackage = p; }
  ORV::COrv7ResourceManager* GetResourceGroup() const { return m_pResourceGroup; }
  void SetResourceGroup(ORV::COrv7ResourceManager* p) { m_pResourceGroup = p; }
  // A cinema's scene package by DPL id on the group, loaded over as many frames as it takes:
  // RequestScenePackage asks the group for it once and starts the group's load (the package's
  // key, 0 when it cannot be asked for); StepScenePackage then steps the group's load once a
  // frame and answers by the package's own state: 1 loaded (*ppPackage is the package, null
  // unless it has a scene item 0 and at least two items), 0 still loading, -1 it cannot load (the
  // group's load failed, or the package's loader is gone without loading it).
  static ORV::ResourceKey RequestScenePackage(ORV::COrv7ResourceManager* pGroup, uint32_t uDplId);
  static int32_t StepScenePackage(ORV::COrv7ResourceManager* pGroup, ORV::ResourceKey uKey, CDplPackage** ppPackage);

  // Slots: index 0 or 1.
  SSegmentSlot& GetSlot(int32_t n) { return *m_apSlots[n & 1]; }
  SSegmentSlot* GetSegmentSlot(uint32_t uSegmentId);
  ORV::COrv7ObjManager* GetSegmentObjectManager(uint32_t uSegmentId);
  // The slot the next requested segment takes (slot 0 when the counter is odd); the counter
  // advances.
  int32_t TakeNextSlot();
  int32_t ResetSegmentSlot(int32_t nSlot, uint32_t uSegmentId);
  bool SetSegmentItem(int32_t nSlot, uint32_t uIndex, const void* pData, uint64_t uSize);
  bool AddResourceEntry(uint32_t uSegmentId, CDplPackage* pPackage, const void* pData, uint64_t uSize);
  SResourceEntry* GetResourceEntry(uint32_t uSegmentId, uint32_t uIndex);
  CDplPackage* GetResourceItem(uint32_t uSegmentId, uint32_t uIndex);
  void FreeResourceEntries(uint32_t uSegmentId);
  // Whether a pointer is the curve set of a live resource entry (any manager's).
  static bool IsCurveSet(const void* p);
  void FreeSlotResources(SSegmentSlot& slot);

  // Cut entry groups.
  SCutGroup* AddCutGroup(int32_t nSlot, uint32_t uCutId);
  SCutGroup* FindCutGroup(uint32_t uCutId);
  // An entry already bound under the instance and sub key is answered as it is.
  SInstanceEntry* AddInstanceEntry(uint32_t uSegmentId, uint32_t uCutId, uint16_t uInstanceId, const void* pData,
                                   uint32_t uSubKey, uint32_t uBytes = 0);
  SInstanceEntry* AddInstanceEntryWithValues(uint32_t uSegmentId, uint32_t uCutId, uint16_t uInstanceId,
                                             const void* pData, uint32_t uValueA, uint32_t uValueB);
  SInstanceEntry* AddInstanceEntryPair(uint32_t uSegmentId, uint32_t uCutId, uint16_t uInstanceId, const void* pData,
                                       uint32_t uValueA, const void* pSecond);
  SInstanceEntry* FindInstanceEntry(uint32_t uCutId, uint16_t uInstanceId, uint32_t uSubKey);
  const void* FindInstanceData(uint32_t uCutId, uint16_t uInstanceId, uint32_t uSubKey);

  // Bindings: a row per cut of the segment (the scene information's order), a column per instance.
  SBinding* BindGameObject(uint32_t uSegmentId, uint32_t uCutId, uint16_t uInstanceId, int32_t nObjectSlot,
                           ORV::COrv7ObjBase* pObject);
  ORV::COrv7ObjBase* FindBoundObject(uint32_t uSegmentId, uint32_t uCutId, uint16_t uInstanceId);
  SBinding* FindBinding(uint32_t uSegmentId, uint32_t uCutId, uint16_t uInstanceId);
  void ReleaseBindings(uint32_t uSegmentId, bool bReleaseEffects);
  // The effects the cinema started on the segment's bound objects fade (the bindings stay).
  void ReleaseBindingEffects(uint32_t uSegmentId);
  bool SwitchToSegment(uint32_t uSegmentId);

  // Timed UI messages.
  bool QueueTimedMessage(int32_t nId, int32_t nParameter, int32_t nValue, float fDuration);
  void StepTimedMessages(float fFrameTime);
  void ClearTimedMessages();
  uint32_t GetTimedMessageCount() const { return m_uTimed; }
  void ReleasePlayback();
  // The objects the cinema's instance records activated. With the flag set, the listed objects
  // whose flag word has bit 2 (cinema-owned) are deactivated; the list is emptied either way.
  void ResetObjects(int32_t nFlag);
  // Activates the object (unless it is null or cinema-owned) and lists it; a full list lists no
  // more.
  void ActivateObject(ORV::COrv7ObjBase* pObj);
  uint32_t GetActivatedCount() const { return m_uActivated; }
  ORV::COrv7ObjBase* GetActivated(uint32_t i) const { return i < m_uActivated ? m_apActivated[i] : nullptr; }

  // The cuts whose bytes the sequencer took, each once.
  void NoteCutInUse(uint32_t uCutId);
  uint32_t GetCutsInUseCount() const { return m_uCutsInUse; }
  uint32_t GetCutInUse(uint32_t i) const { return i < m_uCutsInUse ? m_auCutsInUse[i] : 0; }

  float* GetSunRecord() { return m_afSun; }
  float* GetCinemaLight(uint32_t n) { return n < kLights ? m_aafLights[n] : nullptr; }
  SInstanceState* GetInstanceState(uint32_t uTrack, uint32_t uInstance);
  bool IsBeginCounterZero(uint32_t uCutId);
  bool IsReverseBeginCounterZero(uint32_t uCutId);
  void IncrementBeginCounter() { ++m_nBeginCounter; }
  void IncrementReverseBeginCounter() { ++m_nReverseBeginCounter; }
  void ResetBeginCounters() { m_nBeginCounter = m_nReverseBeginCounter = 0; }
  // The forward begin counter and its cut cleared.
  void ClearBeginCounter() {
    m_nBeginCounter = 0;
    m_uCounterCut = 0;
  }
  void ClearReverseBeginCounter() {
    m_nReverseBeginCounter = 0;
    m_uReverseCounterCut = 0;
  }

  static void SetCinemaLightSlot(float* pLight, uint32_t n);
  static float* GetCinemaLightSlot(uint32_t n);

  // The cinema's own post-processing scene and the scene active before the cinema began (not
  // owned; none when no scene was active).
  PostProcessScene& GetPostScene() { return m_postScene; }
  PostProcessScene* GetSavedPostScene() const { return m_pSavedPostScene; }
  // Remembers the active scene, rebuilds the own scene from it and makes the own scene active.
  void BeginPostScene();
  // The own scene as a copy of the remembered one with its cinema values cleared, or with every
  // value at its default when none was remembered.
  void RebuildPostScene();
  // The remembered scene active again (none remembered: no scene) while the own scene is active;
  // then forgotten.
  void EndPostScene();
  // Points the own scene at a copy of 768 bytes of colour curves; false (nothing changed) for
  // null data or while another scene is active.
  bool SetPostCurves(const void* pCurves);
  // Points the own scene at curve set n (768 bytes each) of the remembered scene's curve table;
  // false (nothing changed) while another scene is active or when the table has no set n.
  bool ApplyRememberedCurveSet(int32_t nSet);

  // The hangar scene's request and direction.
  void RequestState(int32_t nState) {
    if (nState > 0) m_nRequestedState = nState;
  }
  int32_t GetRequestedState() const { return m_nRequestedState; }

  // Playback words the cinema objects write.
  int32_t m_nForcedJump = 0;
  int32_t m_nEndReached = 0;
  int32_t m_nPendingBranchTarget = 0;
  uint32_t m_uPendingBranchCut = 0;
  int32_t m_nPendingBranchValue = 0;
  int32_t m_nSkipPromptShown = 0;
  // Set while a DD cinema waits on its tips screen (record 0x4524).
  int32_t m_nHudWait = 0;
  int32_t m_nTakenBranch = 0;
  // The player actor's draw flags 0x200 of model slots 0 to 5 as the cinema's start found them.
  static constexpr int32_t kSavedActorSlots = 6;
  uint8_t m_abActorDrawFlags[kSavedActorSlots] = {};
  int32_t m_nActorFlagsSaved = 0;
  // Set by the cinema's finish: the cinema has restored what it changed (the DD control stops
  // stepping a new cinema once it is set).
  int32_t m_nFinished = 0;
  uint32_t m_auRecent[kRecentCuts] = {};
  uint32_t m_uRecentCount = 0;
  // Whether a timed message id is queued or was sent.
  bool IsMessageKnown(int32_t nId) const;
  void ResetInstanceStates();

  // The current cut-scene's hold flag (1: the resource waits one more call).
  int32_t m_nHold = 0;
  // Set: after a segment loads, the part animation of built-in entry 2064 is set up again.
  int32_t m_bPostLoad = 0;
  int32_t m_nStartCutIndex = -1;
  float m_fSpeed = 0.0f;
  float m_fFrameOffset = 0.0f;
  int32_t m_nRequestedState = 0;
  zylib::Vector4 m_vDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  // Diagnostics of the timed messages (the UI manager's message list is not built).
  int32_t m_nLastMessageId = 0;
  int32_t m_nMessagesSent = 0;
  uint8_t m_bSkipped = 0;

 private:
  bool OwnsLight(const float* p) const;
  void ReleaseSlotBindings(SSegmentSlot& slot, bool bReleaseEffects);

  IOrv7CinemaResource m_ownResource;
  IOrv7CinemaObject m_ownObject;
  IOrv7CinemaResource* m_pResource;
  IOrv7CinemaObject* m_pObject;
  IOrv7CinemaSequencerConfig m_config;
  QX::FW::IngameCinematics::Sequencer* m_pSequencer = nullptr;
  uint32_t m_uCinemaId = 0;
  COrv7CinemaSegmentFileManager m_segmentFiles;
  CCinemaQFICInfo m_sceneInfo;
  const char* m_pszName = nullptr;
  char m_szName[32] = {};
  COrv7CinemaSoundManager m_sound;
  COrv7CinemaCaptionManager* m_pCaptions = nullptr;
  int32_t m_nBeginCounter = 0, m_nReverseBeginCounter = 0;
  uint32_t m_uCounterCut = 0, m_uReverseCounterCut = 0;
  SInstanceState m_aStates[kTracks][kInstances] = {};
  ORV::COrv7ResourceManager* m_pResourceGroup = nullptr;
  SCutGroup m_aGroups[kCutGroups] = {};
  uint32_t m_uGroups = 0;
  float m_aafLights[kLights][7] = {};
  float m_afSun[6] = {};
  STimedMessage m_aTimed[kTimedMessages] = {};
  uint32_t m_uTimed = 0;
  int32_t m_anSent[kSentMessages] = {};
  uint32_t m_uSent = 0;
  CDplPackage* m_pScenePackage = nullptr;
  uint32_t m_auCutsInUse[CCinemaQFICInfo::kMaxCuts] = {};
  uint32_t m_uCutsInUse = 0;
  uint8_t m_bError = 0;
  int32_t m_nFlip = 0;
  SSegmentSlot* m_apSlots[2] = {};
  int32_t m_nKind = kKindDd;
  ORV::COrv7ObjBase* m_apActivated[kActivatedObjects] = {};
  uint32_t m_uActivated = 0;
  PostProcessScene* m_pSavedPostScene = nullptr;
  PostProcessScene m_postScene;
  uint8_t m_auPostCurves[768] = {};
};
