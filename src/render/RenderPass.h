// Frame composition objects created at start-up: the video output, the stereoscopic-3D
// object, the game surface and the render pass with its numbered slots of rendering events.
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

#include "engine/frontend/QxEngine.h"
#include "render/RenderTexturePool.h"
#include "render/RenderingEvent.h"

class PostProcessSceneSlot;
namespace VirtualGPU {
class CD3DCommandBuffer;
}


class COrv7VideoOutput {
public:
  static constexpr uint32_t kEventSlot = 67;
  // Fills the mode record (render width, render height, 2, 0) and the two copies of the twelve
  // output floats; returns the record.
  static QxDisplayWords SetDefaults();
  static const QxDisplayWords& GetMode();
  // The current frame half's twelve floats.
  static const float* GetOutputValues(int32_t nParity);
  // Slot 67: queues an empty render-thread callback with the current parity's floats.
  static void InstallVideoOutputEvent();
  static void RemoveVideoOutputEvent();
  void QueueOutput();
};

// Stereoscopic 3D: the eye count of the frame, the eye cameras (shifted sideways, off-centre
// projections) and the render thread's eye index.
class COrv7StereoScopic3D {
public:
  static COrv7StereoScopic3D* Create();
  static COrv7StereoScopic3D* GetInstance();
  static void Destroy();

  // 2 while enabled, else 1.
  int32_t GetEyeCount() const { return s_bEnabled ? 2 : 1; }
  // Once per stereo frame: saves the cameras' views and positions, computes the parameters;
  // enabled, the current eye becomes 1 and a render-thread callback sets the eye index to 1,
  // else the eye index is 0.
  void PrepareFrame();
  // Enabled: flips the current eye and queues a flip of the eye index; else the eye is 0.
  void NextEye();
  // The eye's off-centre projection as camera 0's reversed-depth projection (and its standard
  // form), and every camera but 2 shifted sideways by the eye's camera offset.
  void SetEyeCamera(int32_t nEye);
  // The eye's off-centre projection for the bound target.
  void SetEyeProjection(int32_t nEye) const;
  void ComputeParameters();
  // +1 or -1: eye 0 is -1 with the eyes swapped, eye 1 -1 without.
  float EyeSign(int32_t nEye) const;
  void ShiftCameras(float fOffset);
  int32_t GetCurrentEye() const { return m_bCurrentEye; }
  static int32_t GetRenderEyeIndex();

  // What the render pass tests; nothing here sets it after construction.
  static uint8_t s_bEnabled;

  zylib::Matrix44 m_amtxSavedView[COrv7CameraSet::kCameraCount] = {};
  zylib::Vector4 m_avSavedPosition[COrv7CameraSet::kCameraCount] = {};
  uint8_t m_bCurrentEye = 0;
  // The user settings.
  float m_fUserConvergence = 20.0f;
  int32_t m_nDepthSetting = 32;
  float m_fEyeDistance = 65.0f;  // millimetres
  float m_fUserFieldOfView = 46.0f;  // degrees
  int16_t m_nUseFieldOfView = 0;
  int16_t m_nSwapEyes = 0;
  int16_t m_nUseSettings = 0;
  // The derived values.
  uint8_t m_bSwap = 0;
  float m_fConvergence = 20.0f;
  float m_fSeparation = 0.7072f;
  float m_fProjectionOffset = 0.0f;
  float m_fCameraOffset = 0.0f;
  float m_fHalfEyeDistance = 0.0325f;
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

// The render pass's post-process slot as far as the frame uses it here: the menu background's
// active flag and overlay colour, the suspended byte, the skip-curve-upload byte and the frame
// half bit.
struct SRenderPassPostProcessState {
  uint8_t bActive = 0;
  uint32_t uOverlayColour = 0;
  uint8_t bSuspended = 0;
  uint8_t bSkipCurveUpload = 0;
  uint8_t bParity = 0;
};

// What the frame reads of the game above it (the current object manager and its player, the
// object renderer's camera number); the game installs it, the defaults read no object manager.
struct SRenderPassWorld {
  bool (*pfnHasObjectManager)() = nullptr;
  // The player object's part-animation reset, when an object manager with a player is current.
  void (*pfnResetPlayerParts)() = nullptr;
  void (*pfnSetObjectCamera)(int32_t nCamera) = nullptr;
};

// One slot cell: an event built in place.
struct alignas(16) RenderEventSlotCell {
  unsigned char abStorage[kRenderingEventStorage];
};

class COrv7RenderPass {
public:
  static constexpr uint32_t kRenderEventSlotCount = 82;
  static constexpr uint32_t kSlotCount = kRenderEventSlotCount;
  // Slots 41, 47, 48, 49, 51, 37 and 73: off in the blank and interface-only modes.
  static constexpr uint32_t kModeSlots[7] = {41, 47, 48, 49, 51, 37, 73};

  static COrv7RenderPass* Create();
  // The instance, null before Create.
  static COrv7RenderPass* GetInstance();
  // Destroys the instance (tests).
  static void Destroy();

  COrv7RenderPass();
  ~COrv7RenderPass();
  COrv7RenderPass(const COrv7RenderPass&) = delete;
  COrv7RenderPass& operator=(const COrv7RenderPass&) = delete;

  // Storage of slot nSlot for an event built in place (a dummy stands there until then), or
  // null for a slot outside 0..81.
  void* GetEvent(uint32_t nSlot);
  // The event in a slot, null outside the slots.
  COrv7RenderingEventBase* PeekEvent(uint32_t nSlot);
  // Builds an event of the owner's member in the slot: enabled, form 0 (no argument) or form 1
  // (the frame's integer). Null outside the slots.
  template <class T>
  COrv7RenderingEvent<T>* InstallEvent(uint32_t nSlot, T* pOwner, void (T::*pfn)()) {
    void* p = GetEvent(nSlot);
    return p ? new (p) COrv7RenderingEvent<T>(pOwner, pfn) : nullptr;
  }
  template <class T>
  COrv7RenderingEvent<T>* InstallEventWithArgument(uint32_t nSlot, T* pOwner, void (T::*pfn)(void*)) {
    void* p = GetEvent(nSlot);
    return p ? new (p) COrv7RenderingEvent<T>(pOwner, pfn) : nullptr;
  }
  // Slot operations ignore a slot outside 0..81.
  void ResetEvent(uint32_t nSlot);
  void EnableEvent(uint32_t nSlot);
  void DisableEvent(uint32_t nSlot);
  bool IsEventEnabled(uint32_t nSlot);
  void ExecuteEvent(uint32_t nSlot, int32_t nArgument);
  void ResetAllEvents();
  void DisableAllEvents();
  // Events installed on another thread (the Init worker) are published with this before the
  // window thread's first Render, which reads the publication first.
  void PublishEvents();
  uint32_t GetPublishedCount() const;

  // 0 scene, 1 blank, 2 interface only. Modes 1 and 2 switch the mode slots off and suspend the
  // post-process slot; any other switches them on and resumes it.
  void SetRenderMode(int32_t nMode);
  void SetMode(int32_t nMode) { SetRenderMode(nMode); }
  int32_t GetMode() const { return m_nMode; }
  void SetClearColor(float r, float g, float b, float a);
  // The cinema's one-shot blank frame: the blank clear colour and the request the next scene
  // frame consumes.
  void RequestBlankFrame(float r, float g, float b, float a);
  bool IsBlankRequested() const { return m_bBlankRequest != 0; }
  // The frame: blank, interface only or the scene, by the flags and the mode.
  void Render();
  void RenderBlank();
  void RenderInterfaceOnly();
  void RenderScene();
  // The screen-frame parameters: four frame parameters, then red, green, blue and intensity.
  float* GetScreenFrame() { return m_afScreenFrame; }
  // One shadow split: its target sized by the resolution flag, cleared to depth 1, camera 2's
  // projection, slots 16, 18, 19 and 20 with the split, the near order's render flags reset,
  // unbound. Without a game surface only the slots run.
  void RenderShadowSplit(int32_t nSplit);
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
  static void SetWorld(const SRenderPassWorld& world);
  // The render thread's two-state frame counter (0 or 1).
  static int32_t GetRenderFrameCounter();

  // The scene clear colour.
  float m_afClearColour[4] = {0.2862f, 0.3137f, 0.3921f, 1.0f};
  // Non-zero: shadow targets of 1024 x 1024, else 512 x 512.
  int32_t m_nShadowResolution = 1;
  // While non-zero every frame renders blank.
  int32_t m_nBlankFrame = 0;
  float m_afBlankColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bFrameFlag = 0;
  uint8_t m_bSceneSkip = 0;
  SRenderPassPostProcessState m_postProcessState;
  // The post-process chain over m_postProcessState: its "PostProcess" and "FinalScene" buffers.
  PostProcessSceneSlot* GetPostProcess() { return m_pPostProcess; }

private:
  COrv7RenderingEventBase* EventAt(uint32_t nSlot);
  void Execute(uint32_t nSlot, int32_t nArgument = 0);
  void Bind(int32_t nTarget, uint32_t uFlags = 0);
  void Unbind();
  void Projection(bool bStereo, int32_t nEye);
  void CameraZeroProjection();
  void RenderEye(int32_t nEye, bool bStereo, int32_t nArgumentA);

  int32_t m_nMode = 0;
  RenderEventSlotCell m_aCells[kRenderEventSlotCount];
  COrv7RenderingEventBase* m_apSlots[kRenderEventSlotCount];
  uint8_t m_bBlankRequest = 0;
  float m_afScreenFrame[8] = {};
  std::atomic<uint32_t> m_uPublished{0};
  PostProcessSceneSlot* m_pPostProcess = nullptr;
  // This frame's recorded buffers (null when nothing was recorded).
  VirtualGPU::CD3DCommandBuffer* m_pPostProcessBuffer = nullptr;
  VirtualGPU::CD3DCommandBuffer* m_pFinalSceneBuffer = nullptr;
};
