// The sky dome: a gradient dome around the camera whose ring colours follow the camera's
// altitude, its facing toward the sun and the sky record's keys. It also sets the map set's fog
// colour from the horizon.
#pragma once
#include <cstdint>

class CDplPackage;

namespace VirtualGPU {
class CVertexBuffer;
class CIndexBuffer;
class CDeclaration;
}  // namespace VirtualGPU

struct SSkyRing {
  float fRadius;
  float fHeight;
  uint32_t uColourA;
  uint32_t uColourB;
};

// The dome's vertex and index buffers, made by each sky load and released on the render thread.
struct SSkyDomeMesh {
  VirtualGPU::CDeclaration* pDeclaration = nullptr;
  VirtualGPU::CVertexBuffer* apVertices[2] = {};
  VirtualGPU::CIndexBuffer* pIndices = nullptr;
};

class COrv7OldSkySphere {
public:
  static constexpr uint32_t kKeySize = 176;
  static constexpr uint32_t kRings = 29;
  static constexpr uint32_t kColumns = 32;
  static constexpr uint32_t kStripIndices = 58;
  // Indices the 32 strips fill; only these are drawn.
  static constexpr uint32_t kDrawIndices = kColumns * kStripIndices;
  static constexpr uint32_t kVertexBytes = 32768;
  static constexpr uint32_t kIndexBytes = 4288;
  static constexpr uint32_t kParameterBytes = 512;

  COrv7OldSkySphere();
  ~COrv7OldSkySphere();
  COrv7OldSkySphere(const COrv7OldSkySphere&) = delete;
  COrv7OldSkySphere& operator=(const COrv7OldSkySphere&) = delete;

  // Top-level item 1 of the map package; false when it is missing or shorter than one key.
  bool Load(const CDplPackage* pMapPackage);
  // Queues the mesh release on the render thread.
  void Release();
  void PrepareFrame();
  void Draw();
  // Threshold 0 or 1 as a world height, 0 without a record.
  float GetAltitudeThreshold(int32_t nIndex) const;

  // The 32 strips of the dome (kDrawIndices indices).
  static void BuildIndices(uint16_t* pOut);
  // Column factor of column j (0..31).
  float ColumnFactor(uint32_t j) const { return m_afColumn[(j <= 16 ? j : 32 - j) + 1]; }
  // The 32-byte vertices of the dome (897 of them) from the rings.
  void FillVertices(float* pOut, float fBrightness) const;

  uint8_t* m_pKey = nullptr;
  uint32_t m_uRecordSize = 0;
  uint32_t m_auSaved[4] = {};
  bool m_bSavedValid = false;
  float m_afColumn[19] = {};
  SSkyRing m_aRing[kRings] = {};
  float m_fFacing = 0.0f;
  uint32_t m_uHorizon = 0;
  float m_fYaw = 0.0f;
  // Per (parity, view): the view constants the draw callback uploads.
  struct SViewConstants {
    float afC95[4];
    float afC96[16];
    float afC100[4];
    VirtualGPU::CVertexBuffer* pVertices;
    // The dome shader's parameter values (the view, projection and fog constants it declares),
    // captured with the frame and uploaded by the draw; 0 bytes: none.
    uint32_t uParameterBytes;
    uint8_t aParameters[kParameterBytes];
  } m_aView[2][2] = {};
  uint32_t m_uDraws = 0;
  // The vertices Draw last filled (kFilledFloats of them) and what they were filled from: a frame
  // with the same rings, column factors and brightness copies them.
  static constexpr uint32_t kFilledFloats = 8 * 897;
  float* m_pFilled = nullptr;
  SSkyRing m_aFilledRing[kRings] = {};
  float m_afFilledColumn[19] = {};
  float m_fFilledBrightness = 0.0f;

  // The global dome mesh (null members when absent).
  static SSkyDomeMesh& Mesh();
  static bool IsMeshReady();
};

// An angle brought into (-pi, pi].
float WrapAngle(float a);
