// Frame composition objects created at start-up: the video output, the stereoscopic-3D
// object, the game surface and the render pass with its numbered slots of rendering events.
#pragma once
#include <cstdint>

#include "engine/frontend/QxEngine.h"
#include "render/RenderTexturePool.h"
#include "render/RenderingEvent.h"


class COrv7VideoOutput {
public:
  // Fills the mode record (render width, render height, 2, 0) and returns it.
  static QxDisplayWords SetDefaults();
  static const QxDisplayWords& GetMode();
};

class COrv7StereoScopic3D {
public:
  static COrv7StereoScopic3D* Create();
  static COrv7StereoScopic3D* GetInstance();
  static void Destroy();
};

// One named off-screen target of the frame: a viewport rectangle inside a render texture.
struct GameSurfaceTarget {
  float x = 0.0f, y = 0.0f, fWidth = 0.0f, fHeight = 0.0f;
  const char* pszName = nullptr;
  int32_t nClearPreset = 0;  // 0 none, 1 clear colour (0, 0, 0, 0), 2 (0, 0, 0, 1) on bind
  int32_t nTextureId = 0;
  uint8_t bInUse = 0;
};

class COrv7GameSurface {
public:
  static constexpr int32_t kTargetCount = 20;
  static constexpr float kShadowSize = 1024.0f;
  // The instance: its targets laid out for the render size and the pool's textures made.
  static COrv7GameSurface* Create();
  static COrv7GameSurface* GetInstance();
  // Deletes the instance; its textures stay.
  static void Destroy();

  // Describes every target (the render size gives all but the shadow targets, "KeepEye" and
  // "Realtime IBL" their sizes); LayoutTargets rewrites only those that follow the render size.
  void DescribeTargets();
  void LayoutTargets();
  // Begins the target's render texture with the flags, sets its viewport and clear preset and
  // begins the engine scene; Unbind ends both. Target numbers outside the table do nothing.
  void Bind(int32_t nTarget, uint32_t uFlags);
  // The same into mip level uLevel, the viewport scaled by 1 / 2^level.
  void BindMip(int32_t nTarget, uint32_t uLevel);
  void Unbind();
  // Ends the scene and the render texture through the plain end with the value.
  void UnbindWith(uint32_t uValue);
  void Release(int32_t nTarget);
  void SetSize(int32_t nTarget, float fWidth, float fHeight);
  int32_t GetTextureId(int32_t nTarget) const;
  const GameSurfaceTarget* GetTarget(int32_t nTarget) const;

  GameSurfaceTarget m_aTargets[kTargetCount];

private:
  void Describe(bool bAll);
  static void ApplyClearPreset(const GameSurfaceTarget& t);
};

// The render pass's post-process state (the menu background reads it): an active flag and an
// overlay colour word; nothing else is kept yet.
struct SRenderPassPostProcessState {
  uint8_t bActive = 0;
  uint32_t uOverlayColour = 0;
};

class COrv7RenderPass {
public:
  static constexpr uint32_t kSlotCount = 128;

  static COrv7RenderPass* Create();
  // The instance, null before Create.
  static COrv7RenderPass* GetInstance();
  // Destroys the instance (tests).
  static void Destroy();

  COrv7RenderPass();
  ~COrv7RenderPass();
  COrv7RenderPass(const COrv7RenderPass&) = delete;
  COrv7RenderPass& operator=(const COrv7RenderPass&) = delete;

  // Storage of slot nSlot for an event built in place (kRenderingEventStorage bytes, the
  // slot's previous event destroyed), or null for a slot that does not exist.
  void* GetEvent(uint32_t nSlot);
  // The event now in a slot (the empty event when none was built), null outside the slots.
  COrv7RenderingEventBase* PeekEvent(uint32_t nSlot);
  void ResetEvent(uint32_t nSlot);
  void EnableEvent(uint32_t nSlot);
  void DisableEvent(uint32_t nSlot);
  // 0 render, 2 off.
  void SetMode(int32_t nMode);
  int32_t GetMode() const { return m_nMode; }
  // Executes the active events of the slots in slot order (nothing while off); where slot 21
  // comes, the map's slots run once per view: 21, then (after the main clear) 29, 28 on the
  // first view only, 30, 31, 34, 32, the argument-taking ones with the main target's id.
  void Render();
  // Views rendered a frame (1, or 2 in stereoscopic 3D).
  void SetViewCount(int32_t nViews) { m_nViewCount = nViews < 1 ? 1 : nViews; }
  int32_t GetViewCount() const { return m_nViewCount; }
  // The screen-frame parameters: four frame parameters, then red, green, blue and intensity.
  float* GetScreenFrame() { return m_afScreenFrame; }
  // The id of the game surface's main colour target (target 3), handed to the map's slots.
  static constexpr int32_t kMainTargetId = 3;
  // One shadow split: its target sized by the resolution flag, bound and cleared to depth 1,
  // camera 2's projection, slots 16, 18, 19 and 20 with the split, the near order's render
  // flags reset, unbound. Without a game surface only the slots run.
  void RenderShadowSplit(int32_t nSplit);
  // Non-zero: shadow targets of 1024 x 1024, else 512 x 512.
  int32_t m_nShadowResolution = 1;
  // Clears the per-frame flag (the cameras-prepared byte) at the start of a main-loop iteration.
  void BeginFrame();
  // The frameworks' frame set-up after their update: the cameras, once an iteration.
  void FrameSetup();
  // Once until BeginFrame: the five cameras' projections, the camera set's matrices and the
  // five frustums.
  void PrepareCameras();
  void InvalidateCameras() { m_bFrameFlag = 0; }
  // For cameras 4, 3, 2, 1, 0: the engine's perspective from the camera's lens with near and
  // far exchanged, read back as its reversed-depth projection, and its standard-depth form.
  static void BuildCameraProjections();

  uint8_t m_bFrameFlag = 0;
  uint8_t m_bSceneSkip = 0;
  SRenderPassPostProcessState m_postProcessState;

private:
  struct alignas(16) Slot {
    unsigned char abStorage[kRenderingEventStorage];
  };
  COrv7RenderingEventBase* EventAt(uint32_t nSlot);
  Slot m_aSlots[kSlotCount];
  int32_t m_nMode = 0;
  int32_t m_nViewCount = 1;
  float m_afScreenFrame[8] = {};
};
