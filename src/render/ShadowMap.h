// The cascaded shadow map of the sun light: up to three splits of the view depth, each with
// an orthographic light camera; its settings, the per-split light matrices, the render-pass
// callbacks around the caster draws and the constants the scene shaders read.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

class COrv7RenderPass;
class IDirect3DDevice9;

struct ShadowSettings {
  int32_t nPlayType = 0;
  int32_t nGunnerSubKind = 0;
  int32_t nGameModeKind = 0;
  int32_t bFixedDepth = 1;
  int32_t bFixedRanges = 0;
  float afThickness[3] = {};
  int32_t nFitMode = 1;  // 0 sphere, 1 snapped sphere, 2 crop fit
  int32_t bEnabled = 1;
  zylib::Vector4 vFocusPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  float fFocusDiameter = 10.0f;
  int32_t bHighResolution = 1;
  int32_t nSplitCountMinusOne = 1;
  float afFar[4] = {};   // negative view depths, then the fourth word
  float afNear[4] = {};  // negative; the fourth word takes the split count minus one
  float fFarWordSource = 1.0f;  // copied into the fourth far word each frame
  float fDepthBias = 0.01f;
  float fSlopeBias = 1.0f;
  int32_t bFocusedPerspective = 0;
  float fFocusedFactor = 1.0f;
  zylib::Matrix44 amtxShadow[3] = {};
  int32_t nFlagWord = 0;
  // Light-view inputs the object renderer writes before each split.
  zylib::Matrix44 mtxCameraView = {};
  zylib::Matrix44 mtxCameraMatrix = {};
  float afLens[4] = {};  // field of view twice, near, far
  zylib::Vector4 vCameraPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 vLookDirection = {0.0f, 0.0f, 0.0f, 0.0f};
  int32_t bViewValid = 0;
  int32_t bChainedNear = 1;
  int32_t nReceiverMode = 0;
  float fMirrored = 1.0f;
  int32_t anCinemaWord[2] = {};
  int32_t bLastFlag = 1;
  float aafRangeSet[3][4] = {};
  float aafDepthBias[3][3] = {};
  float aafSlopeBias[3][3] = {};

  void CopyFrom(const ShadowSettings& o) { *this = o; }
};

// What the map's shadow record gives LoadMapSettings (its words by meaning).
struct SMapShadowRecord {
  int32_t bEnabled = 1;
  float fFourthFar = 1.0f;
  float fDepthBias = 0.01f;
  float fSlopeBias = 1.0f;
  int32_t bLowResolution = 0;
  int32_t bTwoSplits = 1;
  int32_t bThreeSplits = 0;
  int32_t bCrop = 0;
  int32_t bSnap = 1;
  int32_t bChainedNear = 1;
  float afNear[3] = {};         // positive distances
  float aafFar[3][3] = {};      // range sets 0..2, positive distances
  float aafDepthBias[3][3] = {};
  float aafSlopeBias[3][3] = {};
};

// What the shadow map reads of the game and hands back to it: set by the object renderer
// when it installs its shadow callback. Absent entries read as 0.
struct SShadowMapHooks {
  void* pUser = nullptr;
  // Current view class (1, 2, else 0), camera kind code and mission-control kind.
  int32_t (*pfnViewClass)(void* pUser) = nullptr;
  int32_t (*pfnCameraKind)(void* pUser) = nullptr;
  int32_t (*pfnControlKind)(void* pUser) = nullptr;
  // The camera offset (view-0 position minus the current camera's anchor) and the anchor;
  // false without a camera manager.
  bool (*pfnCameraAnchor)(void* pUser, zylib::Vector4* pOffset, zylib::Vector4* pAnchor) = nullptr;
  // The caster submission: variant 0 plain (kind), 1 player, 2 split matrix (gunner).
  int32_t (*pfnSubmitCasters)(void* pUser, int32_t nVariant, int32_t nSplit, float fNear, float fFar,
                              const zylib::Vector4& offset, const zylib::Vector4& anchor,
                              const zylib::Matrix44* pSplit, int32_t nMask, int32_t nKind) = nullptr;
  // Inputs of the split ranges and the zoom factor.
  bool (*pfnHasCameraManager)(void* pUser) = nullptr;
  // The player's aircraft's three shadow ranges (positive distances, 0 where it has none).
  void (*pfnAircraftRanges)(void* pUser, float* pafRanges) = nullptr;
  // The player plane's distance value and whether any of its state bits 9 to 12 is set; false
  // without a player plane.
  bool (*pfnPlayerPlane)(void* pUser, float* pDistance, bool* pSpecial) = nullptr;
  // The player object's position; false without one.
  bool (*pfnPlayerPosition)(void* pUser, zylib::Vector4* pPosition) = nullptr;
  // The camera settings' default field of view of a view class (radians, 0 when unknown).
  float (*pfnDefaultFov)(void* pUser, int32_t nViewClass) = nullptr;
  // The camera manager's active zoom (distance and field of view); false when none.
  bool (*pfnActiveZoom)(void* pUser, float* pDistance, float* pFov) = nullptr;
  // The object renderer's copy of the settings' mirrored float.
  void (*pfnMirroredFloat)(void* pUser, float f) = nullptr;
};

// What the play-type selection reads of the game; the app installs it at start-up. Absent
// entries read as 0 (false for the rules).
struct SShadowPlayHooks {
  // The mission table's play type of a mission id.
  int32_t (*pfnMissionPlayType)(int32_t nMissionId) = nullptr;
  // The play type of the current map entry from the map's table.
  int32_t (*pfnMapPlayType)() = nullptr;
  // The play-list selector (1, 2 or other) and the mission id of the current play-list entry.
  int32_t (*pfnGameModeKind)() = nullptr;
  int32_t (*pfnCurrentMissionId)() = nullptr;
  bool (*pfnMissionRules)() = nullptr;
};

class COrv7ShadowMap {
public:
  virtual ~COrv7ShadowMap() = default;
  static COrv7ShadowMap* GetInstance();
  COrv7ShadowMap();

  // Its part of the environment record (bytes 352 to 507); the record is uSize bytes. The map
  // calls it at load: a usable part is loaded (LoadMapSettings), else the settings are reset for
  // the current play.
  void ApplyEnvironment(const void* pRecord, uint32_t uSize);
  static constexpr uint32_t kMapShadowOffset = 352;
  static constexpr uint32_t kMapShadowBytes = 156;
  // The part's 39 words in the order LoadMapSettings takes them: enabled, fourth far word, depth
  // and slope bias, low-resolution, three-split, two-split, crop and snap words, chained near,
  // the near vector, the far distances of range sets 0 to 2 and the depth- and slope-bias tables
  // (set by set); the slope table's last entry is past the part and stays 1. False when the
  // record does not hold the part.
  static bool ReadMapShadowRecord(const void* pRecord, uint32_t uSize, SMapShadowRecord* pOut);
  uint32_t m_uEnvironmentSize = 0;
  // Shadows-on flag (0x10) and the eight parameter vectors given to the map shaders.
  uint32_t m_uFlags = 0;
  float m_aafParam[8][4] = {};
  bool AreShadowsOn() const { return (m_uFlags & 0x10) != 0; }
  // The shadowed variant of a shader id; every id is its own.
  uint32_t SubstituteShader(uint32_t uShaderId) const { return uShaderId; }

  // What the object renderer hands over from the camera before it runs the set-up; with the
  // focused-perspective flag it also writes the settings' focus position and diameter.
  struct SFocusInput {
    zylib::Matrix44 mtxView{};
    zylib::Matrix44 mtxDirection{};
    float afProjection[4] = {};  // field of view twice, near, far
    zylib::Vector4 vEyePoint = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 vEyeVector = {0.0f, 0.0f, 0.0f, 0.0f};  // the look direction, w = 0
    uint8_t bDirectionValid = 0;
  };
  SFocusInput m_focusInput;
  // The set-up of one split over the focus input: the inputs go into the settings, then the
  // split's matrices are built.
  void Setup(int32_t nSplit = 0);
  int32_t m_nSetupCount = 0;

  bool IsEnabled() const { return m_settings.bEnabled != 0; }
  void ResetSettings();
  // Play type of the mission (its table's value, or 0 for id 0), the selector and the rules.
  void SelectPlayType(int32_t nPlayType, int32_t nGameModeKind, bool bMissionRules);
  // The same read through the play hooks: the mission's play type for a non-zero id, else the
  // current map entry's. The game framework hands the mission id over at mission start.
  void SelectPlayType(int32_t nMissionId);
  void SetMission(int32_t nMissionId) { SelectPlayType(nMissionId); }
  // With the hooks installed ResetSettings selects the play type of the current play-list
  // entry; without them it keeps the last selection.
  static void SetPlayHooks(const SShadowPlayHooks& hooks);
  // The map's record; one with a non-finite value or a zero far distance of a split in use
  // changes nothing.
  void LoadMapSettings(const SMapShadowRecord& record);
  static bool IsUsableRecord(const SMapShadowRecord& record);
  // Global switches: one split only, and the second caster variant, each while the rules
  // flag is set.
  bool m_bSingleSplitSwitch = false;
  bool m_bAlternateCasterSwitch = false;
  int32_t ApplyReceiverFlags(int32_t nFlags);
  void SetForcedReceiverFlags();
  void PushSettings();
  void PopSettings();

  // The render-pass callbacks (slots 17 to 20 and 23; the split index behind the argument).
  void Install(COrv7RenderPass* pPass);
  void Uninstall(COrv7RenderPass* pPass);
  void ChooseSplitRanges();
  // The zoom of the split ranges for a camera kind in range set k.
  float GetZoomFactor(int32_t nCameraKind, int32_t k, int32_t nControlKind) const;
  void BuildSplitMatrices(int32_t nSplit);
  void Exec(void* pSplit);
  void SubmitCasters(void* pSplit);
  void QueueRestoreStates();
  void UploadSceneConstants();
  // Its user value is the split's state record (SSplitState) of the frame half it was queued in.
  static void RenderShadowMap_SetupCB(IDirect3DDevice9* pDevice, void* pState);
  static void RestoreShadowStates(IDirect3DDevice9* pDevice, void* pUser);
  static void BindShadowSampler(IDirect3DDevice9* pDevice, void* pSplitCount);
  static void SetShadowVertexConstants(IDirect3DDevice9* pDevice, void* pRecord);

  // The fits of one split.
  void FitSplit(int32_t nSplit, float fFov, const float* pNearList, float fNear, float fFar,
                const zylib::Vector4& light);
  void FitSphere(int32_t nSplit, const zylib::Vector4& light, bool bSnap);
  void FitCrop(int32_t nSplit, const zylib::Vector4& light);
  void FitBox(const zylib::Vector4* pCorners, int32_t nSplit, const zylib::Vector4& eye,
              const zylib::Vector4& light);
  // The light-space perspective warp of a split over the focus inputs below; false when the
  // light is too close to the view axis or the split's volume is degenerate. On success
  // m_mtxFocusedView is the split's light view (its projection the identity).
  bool FitFocusedPerspective(float fNear, float fFar);
  zylib::Matrix44 m_mtxFocusCamera = {};      // world to view
  zylib::Matrix44 m_mtxFocusProjection = {};  // the split's perspective projection
  zylib::Vector4 m_vFocusLight = {0.0f, 1.0f, 0.0f, 0.0f};  // normalised
  zylib::Matrix44 m_mtxFocusedView = {};

  struct SConstantRecord {
    zylib::Matrix44 mtxView;
    zylib::Matrix44 amtxTexture[3];
    zylib::Vector4 vFar;
    zylib::Vector4 vNear;
  };

  ShadowSettings m_settings;
  ShadowSettings m_aSaved[4];
  uint32_t m_nSavedCount = 0;
  // The defaults for the selected play type.
  void ResetValues();
  SConstantRecord m_aRecords[2] = {};
  // What a split's set-up callback reads on the render thread: Exec fills the split's record
  // in the engine's current frame half, so the render thread never reads what the window
  // thread writes.
  struct SSplitState {
    float fDepthBias;
    float fSlopeBias;
  };
  SSplitState m_aaSplitStates[2][3] = {};
  int32_t m_nCasterMask = -1;
  int32_t m_nReceiverMask = -1;
  int32_t m_nRulesFlag = 0;
  zylib::Matrix44 m_amtxLightView[3] = {};
  zylib::Matrix44 m_amtxLightProjection[3] = {};
  zylib::Matrix44 m_amtxTexture[3] = {};
  float m_afDepthBias[3] = {0.01f, 0.01f, 0.01f};
  float m_afSlopeBias[3] = {1.0f, 1.0f, 1.0f};
  SShadowMapHooks m_hooks;
  // Global tunables: the light distance of the box fit and the crop depth factor.
  float m_fLightDistance = 1000.0f;
  float m_fCropDepthFactor = 4.0f;
  // The depth render target's texture id bound by BindShadowSampler.
  static constexpr uint32_t kShadowTextureId = 17;
};

// Helpers of the fits (row-vector convention).
namespace ShadowFit {
// out rows (x.x, y.x, z.x, 0), (x.y, y.y, z.y, 0), (x.z, y.z, z.z, 0), (-x.eye, -y.eye, -z.eye, 1);
// out unchanged when eye and target are within 0.001 or the cross products fall below 0.001.
void BuildLookAt(zylib::Matrix44* pOut, const zylib::Vector4& eye, const zylib::Vector4& target,
                 const zylib::Vector4& up);
void BuildSliceCorners(zylib::Vector4* pOut, const zylib::Vector4& eye, const zylib::Vector4& dir,
                       const zylib::Vector4& up, float fNear, float fFar, float fFov, float fAspect, float fScale);
// a x b.
zylib::Matrix44 Mul(const zylib::Matrix44& a, const zylib::Matrix44& b);
// The point where three planes (a, b, c, d) meet; false when they do not meet in one point.
bool IntersectPlanes(const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& c,
                     zylib::Vector4* pOut);
// The eight corners of the volume a projection clips to (bit 2 of the index picks the right or
// left plane, bit 1 the bottom or top, bit 0 the far or near); false when three planes do not meet.
bool BuildFrustumHull(zylib::Vector4* pOut, const zylib::Matrix44& projection);
void TransformPoints(zylib::Vector4* pOut, const zylib::Vector4* pIn, const zylib::Matrix44& m, int32_t nCount);
}  // namespace ShadowFit
