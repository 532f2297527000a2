// A post-processing scene as the map and the cinema own one: its timed screen effects, the
// projection copy, sun and lens-flare values, the depth-of-field lens, blur weights, colour
// curves and composition values; the global post-process parameter block that the settings
// record fills; and the render pass's slot of the active scene (PostProcessChain.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/math/Matrix.h"

class COrv7PostProcessTimer;

// The global post-process parameter block, by float entry: 0, 1 the record's floats at 208 and
// 212; 2..7 zero (a scene's copy holds its sun direction in view space in 4..6); 8 the
// reciprocal of the float at 216; 9, 10 the floats at 192 and 200; 11 zero; 12..15 colour A;
// 16..19 colour B; 20 the percentage at 228 x 0.01; 21, 22 the aperture range (low, high); 23
// zero (a scene's copy: the aperture blend value); then the changed flag (the flare mode: 1 draws
// the sprites).
struct SPostProcessParameterBlock {
  float af[24] = {};
  uint16_t uChanged = 0;
};

// One flare sprite: position and colour.
struct SFlareElement {
  float x, y;
  uint32_t uColour;
};
static_assert(sizeof(SFlareElement) == 12);

constexpr size_t kPostProcessSettingsSize = 244;
constexpr int32_t kFlareElementCount = 16;

// Fills the global block, the focal factors and the flare elements from the settings record
// (little-endian). Null or shorter than 244 bytes: everything is kept, false. Values that are
// not numbers, and reciprocals of 0, read 0.
bool SetPostProcessParameters(const void* pRecord, size_t nSize);
void CopyPostProcessParameterBlock(SPostProcessParameterBlock* pOut);
// f1 = 1 / tan(angle at 236 x pi / 360), f2 likewise from 232, r = 1 / the distance at 240.
void GetPostProcessFocalFactors(float* pF1, float* pF2, float* pR);
const SFlareElement* GetFlareElements();
// Counts the changes of the flare elements (the chain refills its buffer on a change).
uint32_t GetFlareElementsVersion();
// Back to the defaults before any record (tests).
void ResetPostProcessParameters();

// What the frame reads of a scene's sun object (a map light); the map installs the reader.
struct SPostProcessSunView {
  float afVector[3] = {};       // the light's direction vector
  float afPosition[4] = {};     // projected with the view-projection (w 0: a direction)
  uint32_t uFlags = 0;          // low 24 bits: shown
  float fIntensity = 0.0f;
  float fSize = 0.0f;           // angular size
};
using PostProcessSunReader = bool (*)(const void* pSun, SPostProcessSunView* pOut);
void SetPostProcessSunReader(PostProcessSunReader pfnReader);
// False without a sun object or a reader.
bool ReadPostProcessSun(const void* pSun, SPostProcessSunView* pOut);

class PostProcessScene {
public:
  static constexpr int32_t kBlurWeights = 8;
  static constexpr int32_t kSettings = 8;
  static constexpr float kApertureAngle0 = -0.17453292f;
  static constexpr float kApertureAngle1 = -0.52359879f;

  PostProcessScene();
  ~PostProcessScene();
  PostProcessScene(const PostProcessScene&) = delete;

  // Clears the projection, sun position, streaks, sun direction, colours, grain selector and
  // flags, drops the timers (without deleting them: the owner creates a scene once), then Reset.
  void Init();
  // Deletes the timers and gives every value its default; clears flag bits 0 and 3.
  void Reset();
  // The frame's update: dt from the global clock, projection copy, timers, flare scale, aperture
  // angle, the lens block with flag bit 0, flare fade, the sun's view direction and screen position.
  void Update(const zylib::Matrix44& view, const zylib::Matrix44& projection, const zylib::Matrix44& viewProjection);
  void UpdateWithDelta(float fDelta, const zylib::Matrix44& view, const zylib::Matrix44& projection,
                       const zylib::Matrix44& viewProjection);
  // Each timer's Update; one that is done, or whose duration minus dt is 0 or less, is unlinked
  // and deleted; the others keep the reduced duration.
  void TickTimers(float fDelta);
  // Links at the head when the timer's Start accepts, else deletes it. Takes ownership.
  void AddTimer(COrv7PostProcessTimer* pTimer);
  void DeleteTimers();
  // Unlinks every fade timer without deleting it (their owner does).
  void RemoveFadeTimers();
  int32_t GetTimerCount() const;
  // Copies every value; the copy keeps no timers (its own are deleted first).
  void CopyFrom(const PostProcessScene& o);
  // The three 256-byte curves (red, green, blue), or null when the data is shorter.
  const uint8_t* GetColourCurves() const;
  // The sun-flare defaults (the map calls it when it loads its sun).
  void ResetSunFlareDefaults();

  COrv7PostProcessTimer* m_pTimers = nullptr;
  zylib::Matrix44 m_mtxProjection;
  float m_afSunScreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  float m_fFlareScale = 1.0f;
  float m_fApertureSin = 0.0f;
  float m_fApertureCos = 0.0f;
  // The lens block.
  float m_fFNumber = 4.0f;
  float m_fFocusDistance = 18.0f;
  float m_fLensScale = 1.0f;
  float m_afStreak[6] = {};
  uint8_t m_bLensFlag = 0;
  float m_fDofOffset = 0.0f;
  float m_fDofSlope = 0.0f;
  // 0 while the lens values have no finite value (the depth of field is skipped).
  uint8_t m_bLensValid = 1;
  // The flare and blur settings (two vectors) and the blur weights (two vectors).
  float m_afSettings[kSettings] = {0.0f, 2.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.6f, 1.0f};
  float m_afBlurWeights[kBlurWeights] = {};
  float m_fFadeRate = 0.01f;
  // The fade vector: the flare fade value, L (100) and two more.
  float m_afFade[4] = {1.0f, 100.0f, 0.0f, 0.0f};
  SPostProcessParameterBlock m_block;
  float m_fFocal1 = 0.0f, m_fFocal2 = 0.0f, m_fReciprocalDistance = 0.0f;
  const void* m_pColourCurves = nullptr;
  uint32_t m_uColourCurveSize = 0;
  float m_fCompositionK = 0.0f;
  // The sixteen-value block.
  float m_afCompositionVector[2][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  float m_afCompositionValue[4] = {0.1f, 0.1f, 0.5f, 0.5f};
  uint32_t m_uCompositionColour = 0;
  uint32_t m_uFadeColour = 0;  // RGBA from the top byte down; a non-zero alpha draws the fade
  int32_t m_nGrainSelector = 0;
  const void* m_pSunData = nullptr;  // the sun object (a map light), none when null
  // Bit 0 depth of field, bit 1 HDR, bit 3 the grain variant of the final composition.
  uint32_t m_uFlags = 0;
  // The sun-luminance scale (its square root goes to the HDR measure) and the always-visible byte.
  float m_fSunLuminanceScale = 1.0f;
  uint8_t m_bSunAlwaysVisible = 0;
  // The map's last setting, scaled by 0.01.
  float m_fFinalSetting = 0.0f;
  int32_t m_nFlareResets = 0;
  // What a cut-scene's records set on the scene: the sun switch and vector, five blur values and
  // two blur distances, two sets of four curve weights and four values, the tone value, the
  // cinema word and the flare of the sun-and-flare record (values, flags, colours 0x00RRGGBB,
  // range low first).
  struct SCinemaValues {
    int32_t nSunSwitch = 0;
    float afSunVector[3] = {};
    float afBlur[5] = {};
    float afBlurDistance[2] = {};
    float afCurveWeight[2][4] = {};
    float afValue[4] = {};
    float fTone = 0.0f;
    uint32_t uWord = 0;
    float fFlareA = 0.0f, fFlareB = 0.0f;
    uint8_t bFlareFlagA = 0, bFlareFlagB = 0;
    uint32_t uFlareColour1 = 0, uFlareColour2 = 0;
    float afFlareRange[2] = {};
  };
  SCinemaValues m_cinema;

private:
  void ComputeLens(const zylib::Matrix44& p);
  // Every member is a plain value but the timer list: CopyFrom assigns them all and then
  // gives the copy an empty list.
  PostProcessScene& operator=(const PostProcessScene&) = default;
};
