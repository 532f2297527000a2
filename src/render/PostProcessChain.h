// The post-processing chain: the render pass's slot of the active post-process scene, which
// records each frame half's "PostProcess" command buffer (sun luminance, depth of field, the HDR
// chain, the lens flare) and "FinalScene" buffer (the final composition), the colour-curve
// textures and the fade overlay. Every pass is a full-screen draw of a post-process shader over
// the engine's render textures.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/vgpu/CommandBuffer.h"

class PostProcessScene;
struct SRenderPassPostProcessState;
namespace VirtualGPU {
class CVertexBuffer;
class CIndexBuffer;
}  // namespace VirtualGPU

// The post-process packages as the Init mode hands them over: every item of the shader
// package, the texture package's items 0 and 1 (the flare and grain textures) and the
// sub-package's texture pack with its data.
struct SPostProcessPackages {
  const void* const* apShaderPacks = nullptr;
  const size_t* anShaderPackSizes = nullptr;
  uint32_t nShaderPacks = 0;
  const void* apTexturePacks[2] = {};
  size_t anTexturePackSizes[2] = {};
  void* pSubPack = nullptr;
  size_t nSubPackSize = 0;
  void* pSubData = nullptr;
  size_t nSubDataSize = 0;
};

// The per-frame view record's value of the current frame half (pixel c4.z of the composition).
float GetFrameValue();
// (1 - t) a + t b, t clamped to 0..1, rounded toward zero.
uint8_t LerpByte(uint8_t a, uint8_t b, float t);
// Texture 0x401012A (256 x 1, alpha 0x7F and the three curves); the identity ramp for null.
void CreateCurveTexture(const uint8_t* pCurves);

// The Init mode's post-process set-up: the settings record (item 1 of the tables package), the
// curve lookup (item 2) and the chain's resources over the three packages.
void SetupToneTables(const void* pItem, size_t nSize);
void SetupColourLookup(const void* pItem, size_t nSize);
void SetupPostProcessCommands(const SPostProcessPackages& packages);

// Render-thread callbacks: the fade overlay (user value: the RGBA colour word) and the replay of
// a recorded buffer inside a GPU event of its name ("PostProcess", "FinalScene").
void DrawFadeOverlay(IDirect3DDevice9* pDevice, void* pColour);
void ReplayPostProcessBuffer(IDirect3DDevice9* pDevice, void* pBuffer);
void ReplayFinalSceneBuffer(IDirect3DDevice9* pDevice, void* pBuffer);
// Render texture 20 added to the bound target by its destination alpha, on the device itself.
void AddRenderTexture20(IDirect3DDevice9* pDevice);

class PostProcessSceneSlot : public VirtualGPU::CCommandBufferRecorder {
public:
  static constexpr uint32_t kCurveTexture = 0x4010121;  // three per frame half
  static constexpr uint32_t kCurveLookupTexture = 0x401012A;
  static constexpr uint32_t kShaderGroup = 17;
  static constexpr uint32_t kFlareTextureGroup = 177;
  static constexpr uint32_t kSubTextureGroup = 178;
  static constexpr uint32_t kCurveTextureGroup = 48;

  // pState: the render pass's frame half, suspension and skip-curve bytes (null: the slot's own).
  explicit PostProcessSceneSlot(SRenderPassPostProcessState* pState = nullptr);
  ~PostProcessSceneSlot();
  PostProcessSceneSlot(const PostProcessSceneSlot&) = delete;
  PostProcessSceneSlot& operator=(const PostProcessSceneSlot&) = delete;

  // The slot the frame records with (the render pass's); null before one is made.
  static PostProcessSceneSlot* GetInstance();
  // The active scene, and making one active: its timers are deleted and its curves (identity
  // without a scene) uploaded into the current frame half.
  static void SetScene(PostProcessScene* pScene);
  static PostProcessScene* GetScene();

  // Makes the four command buffers anew and, the first time, the shared resources.
  void Init(const SPostProcessPackages& packages);
  void Release();
  // This frame half's "PostProcess" buffer; null without a scene or while suspended.
  VirtualGPU::CD3DCommandBuffer* Record();
  // This frame half's "FinalScene" buffer into the render texture (the frame's output: -16).
  VirtualGPU::CD3DCommandBuffer* RecordFinalScene(int32_t nTargetId);
  // The curves (three 256-byte runs) or the identity ramp into a frame half's textures.
  void UploadCurves(const uint8_t* pCurves, int32_t nHalf);
  // Once a frame: the active scene's curves (identity without one) blended toward the target.
  void BlendCurves(const uint8_t* pTarget, float t);
  // Textures 50 and 51 back to 0.4.
  void ResetAdaptation();
  // The frame's curve upload: skipped (and the byte cleared) after a blend this frame.
  void UploadFrameCurves();
  int32_t GetHalf() const;
  void ToggleHalf();
  bool IsDisabled() const;
  void SetDisabled(bool bDisabled);
  VirtualGPU::CD3DCommandBuffer* GetPostProcessBuffer(int32_t nHalf) const { return m_apPost[nHalf & 1]; }
  VirtualGPU::CD3DCommandBuffer* GetFinalSceneBuffer(int32_t nHalf) const { return m_apFinal[nHalf & 1]; }

  // The overlay block (pixel constants c6 and c7 of the final composition).
  float m_afOverlay[2][4] = {};

  // The draws of the last recording (cleared by each Record and RecordFinalScene): shader and
  // target id, in order; at most kMaxPasses are kept.
  struct SPass {
    uint32_t uShader;
    int32_t nTarget;
  };
  static constexpr int32_t kMaxPasses = 64;
  SPass m_aPass[kMaxPasses] = {};
  int32_t m_nPasses = 0;

  // The chain's steps (public for their tests); each records into the open buffer.
  void Fill(uint32_t uTarget, float v);
  void MeasureLightLuminance(uint32_t uTarget, float fScale);
  uint32_t DepthOfField(uint32_t uColour);
  uint32_t HdrChain(uint32_t uSource);
  void LensFlare();

  // The forwarders: to the open recording, else to the device.
  void RenderState(uint32_t uState, uint32_t uValue);
  void SamplerState(uint32_t uSampler, uint32_t uType, uint32_t uValue);
  // The scissor rectangle over the frame and blending on with source one, destination zero and
  // add for colour and alpha: the pass replaces what it draws over.
  void ReplaceBlend();
  // The minifying and magnifying filters, and the U and V addressing, of a sampler.
  void Filter(uint32_t uSampler, uint32_t uFilter);
  void Address(uint32_t uSampler, uint32_t uU, uint32_t uV);
  void Texture(uint32_t uSampler, uint32_t uTextureId);
  void NoTexture(uint32_t uSampler);
  void VertexConstant(uint32_t uRegister, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f);
  void PixelConstant(uint32_t uRegister, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f);
  void PixelConstants(uint32_t uRegister, const float* pData, uint32_t uRegisters);
  void Shader(uint32_t uShaderId);
  void Target(uint32_t uTextureId);
  void Blend(uint32_t uSource, uint32_t uDest, uint32_t uSourceAlpha, uint32_t uDestAlpha);
  void Scissor();
  // The quad mesh and its declaration as stream 0.
  void QuadStream();
  // The quad's two triangles with the current shader; nothing when that shader has no programs.
  void DrawQuad();
  void Marker(const char* pszName);
  void EndMarker();

private:
  void BaseStates();
  void MakeSharedResources(const SPostProcessPackages& packages);
  void RefreshFlareElements();
  SRenderPassPostProcessState* State() const;

  void AddPass();
  // The current shader has both programs; else its id is logged (once) and its pass skipped.
  bool ShaderReady();

  SRenderPassPostProcessState* m_pState;
  SRenderPassPostProcessState* m_pOwnState = nullptr;
  uint32_t m_uShader = 0;
  int32_t m_nTarget = 0;
  VirtualGPU::CD3DCommandBuffer* m_apPost[2] = {};
  VirtualGPU::CD3DCommandBuffer* m_apFinal[2] = {};
  float m_fW = 0.0f, m_fH = 0.0f;
};

// The shared resources (made by the first Init, kept to exit).
namespace postfx {
// One log line for a shader id whose passes are skipped (the first time it is named after the
// chain's last Release).
void LogMissingShader(uint32_t uId);
VirtualGPU::CVertexBuffer* GetQuadMesh();
IDirect3DVertexBuffer9* GetQuadBuffer();
}  // namespace postfx
