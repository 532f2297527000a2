// The sun and the moon: screen-facing sprites with an optional glow, recorded into one of two
// command buffers; the sun also sets the main light's direction.
#pragma once
#include <cstdint>

class COrv7CameraSet;
namespace VirtualGPU {
class CD3DCommandBuffer;
class CVertexBuffer;
}  // namespace VirtualGPU

struct SAstralBody {
  float afDirection[4] = {0.0f, 0.70710677f, -0.70710677f, 0.0f};
  uint32_t uColour = 0xFFFFFF;
  float fSize = 10.5f;
  float fGlowSize = 50.0f;
  uint32_t uGlowColour = 0;
  float fValue = 1.0f;
};

class AstralBodySet {
public:
  static constexpr uint32_t kBodyShader = 0x09200000;
  static constexpr uint32_t kGlowShader = 0x09200001;
  static constexpr uint32_t kSunTexture = 0x04010111;
  static constexpr uint32_t kMoonTexture = 0x04010112;

  AstralBodySet();
  ~AstralBodySet();
  AstralBodySet(const AstralBodySet&) = delete;
  AstralBodySet& operator=(const AstralBodySet&) = delete;

  SAstralBody m_aBody[2];
  VirtualGPU::CD3DCommandBuffer* m_apCommands[2] = {};
  int32_t m_nCurrentBuffer = 0;
  // Sprites recorded by the last Draw: glows and bodies.
  uint32_t m_uGlows = 0;
  uint32_t m_uBodies = 0;

  void ToggleBuffer() { m_nCurrentBuffer ^= 1; }
  // Bodies from the committed environment, the sun's light, and the recorded sprites.
  void Draw(void* pTarget, const COrv7CameraSet& cameras, int32_t nView);
  void Draw(void* pTarget);

  // The process-wide quad (four two-float corners) and its sprite declarations, made once.
  static void CreateQuad();
  static VirtualGPU::CVertexBuffer* GetQuad();
};
