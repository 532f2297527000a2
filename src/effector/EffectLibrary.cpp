/*
 * Lays the effect systems out in one caller-supplied block and keeps the view constants that
 * effect draws send to the shaders. The carve runs over the same layout twice: once without a base
 * to measure it, once to construct the objects and record them in g_lib, which the getters read
 * and TearDown empties. The constants are kept per frame half: FillFrame writes a half and marks
 * it filled, the queue methods tie a render command to the half current at that moment, and the
 * apply methods later send that half's registers.
 */
#include "effector/EffectLibrary.h"
#include "effector/GeneratorKinds.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "core/FrameParity.h"
#include "core/math/Matrix.h"
#include "effector/DecalSystem.h"
#include "effector/DirtyLens.h"
#include "effector/AmbientMakers.h"
#include "effector/ParameterPool.h"
#include "effector/SandSystem.h"
#include "effector/ScreenEffects.h"
#include "effector/EffectFiles.h"
#include "effector/EffectFrame.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectDrawSets.h"
#include "effector/EffectJobs.h"
#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/EffectRandom.h"
#include "effector/OrderingTable.h"
#include "effector/TrailSegments.h"
#include "effector/cloud/CloudManager.h"
#include "effector/Worker.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/LayeredDrawCallBack.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

// --- common parameters ---

CCommonParameter::CCommonParameter() {
  std::memset(m_abHeader, 0, sizeof m_abHeader);
  for (auto& half : m_abHalves)
    for (auto& block : half) std::memset(block, 0, 47 * 16);
  std::memset(m_afMap, 0, sizeof m_afMap);
  // A callback receives a single pointer, so each combination of half, layer and variant has its
  // own permanent record. The records point back at this object, which therefore must stay at its
  // address while commands are queued.
  for (uint8_t h = 0; h < 2; ++h)
    for (uint8_t l = 0; l < kLayers; ++l)
      for (uint8_t v = 0; v < 2; ++v) m_aCommands[h][l][v] = SLayerCommand{this, h, l, v};
  for (uint8_t h = 0; h < 2; ++h) m_aNodeCommands[h] = SLayerCommand{this, h, 0, 0};
}

void CCommonParameter::Init() {
  std::memset(m_abHeader, 0, sizeof m_abHeader);
  m_fFacing = 0.0f;
}

bool CCommonParameter::SetMapBlock(const void* pBlock, size_t nSize) {
  if (!pBlock || nSize != kMapBlockSize) return false;
  std::memcpy(m_afMap, pBlock, kMapBlockSize);
  return true;
}

// Maps a register number to its 16 bytes in the main block, so register 80 lies at byte 256. There
// is no range check: callers must stay within 64..111.
float* CCommonParameter::Register(uint32_t nHalf, uint32_t nRegister) {
  return reinterpret_cast<float*>(m_abHalves[nHalf & 1][0] + (nRegister - kFirstRegister) * 16);
}

const float* CCommonParameter::GetRegister(uint32_t nHalf, uint32_t nBlock, uint32_t nRegister) const {
  // Only blocks 0 and 1 can be read, although a half has room for ten; register 112 is the first
  // one past the end.
  if (nBlock > 1 || nRegister < kFirstRegister || nRegister >= kFirstRegister + kBlockSize / 16) return nullptr;
  return reinterpret_cast<const float*>(m_abHalves[nHalf & 1][nBlock] + (nRegister - kFirstRegister) * 16);
}

namespace {
void Set4(float* r, float a, float b, float c, float d) {
  r[0] = a;
  r[1] = b;
  r[2] = c;
  r[3] = d;
}
float Lerp(float a, float b, float e) { return a + (b - a) * e; }
// An arc tangent of two values both below 1/65536 in magnitude is 0.
float Atan2(float y, float x) {
  constexpr float kTiny = 1.0f / 65536.0f;
  return std::fabs(y) < kTiny && std::fabs(x) < kTiny ? 0.0f : std::atan2(y, x);
}
// Turns NaN and infinity into 0 so that they do not spread into the constants.
float Finite(float f) { return std::isfinite(f) ? f : 0.0f; }
}  // namespace

void CCommonParameter::FillFrame(uint32_t nHalf, const SFrameView& v) {
  const float* m = m_afMap;
  const float e = v.fBlend;
  Set4(Register(nHalf, 64), v.afForward[0], v.afForward[1], v.afForward[2], 0.0f);
  Set4(Register(nHalf, 65), v.afPosition[0], v.afPosition[1], v.afPosition[2], 0.0f);
  // A missing screen size counts as 1 to keep the divisions finite. At 1280 by 720 the register
  // holds 2/1280, 2/720, 1/1280 and 1/720.
  const float w = v.fWidth > 0.0f ? v.fWidth : 1.0f;
  const float h = v.fHeight > 0.0f ? v.fHeight : 1.0f;
  Set4(Register(nHalf, 66), 2.0f / w, 2.0f / h, 1.0f / w, 1.0f / h);
  float fSinPitch = v.afForward[1];
  // The clamp keeps the arc sine within its domain when rounding pushes the axis slightly past 1.
  // NaN fails both comparisons and reaches Finite, which makes it 0.
  fSinPitch = fSinPitch < -1.0f ? -1.0f : (fSinPitch > 1.0f ? 1.0f : Finite(fSinPitch));
  // Looking up gives a negative pitch: a forward y of 0.5 yields about -0.524, or -30 degrees.
  const float fPitch = -std::asin(fSinPitch);
  // When the camera looks straight up or down, forward x and z are both near zero, and the heading
  // becomes 0 instead of an angle made of rounding noise.
  const float fHeading = Atan2(v.afForward[0], v.afForward[2]);
  const float fBank = Atan2(v.afRight[1], v.afUp[1]);
  // Scales the pitch to 0 for a level view and 1 for straight up or down; 45 degrees either way
  // gives 0.5.
  const float fSteep = std::fabs(fPitch) * 2.0f / 3.14159265f;
  Set4(Register(nHalf, 67), fPitch, fHeading, fBank, fSteep);
  float* r68 = Register(nHalf, 68);
  // Blends two colours of the map block and scales them from 0..255 to 0..1: 100 and 200 at a
  // blend of 0.25 give 125, stored as about 0.49. Float 28 is the last of the block's 29.
  Set4(r68, Lerp(m[22], m[25], e) / 255.0f, Lerp(m[23], m[26], e) / 255.0f, Lerp(m[24], m[27], e) / 255.0f,
       m[28] / 100.0f);
  // This second copy is the one ApplyLayerConstants sends to pixel register 68.
  std::memcpy(Register(nHalf, 69), r68, 16);
  // Positive only while the light's view-space z is negative, otherwise 0. The value is kept in
  // the member because the cloud update below takes it as well, so it must be computed before that
  // call.
  m_fFacing = std::fmax(0.0f, -v.afLightView[2]);
  Set4(Register(nHalf, 70), v.afLightView[0], v.afLightView[1], v.afLightView[2], m_fFacing);
  // Two colours of the map block follow the blend, while the fourth component here and in register
  // 72 is passed through unblended.
  Set4(Register(nHalf, 71), Lerp(m[3], m[10], e) / 255.0f, Lerp(m[4], m[11], e) / 255.0f,
       Lerp(m[5], m[12], e) / 255.0f, m[0]);
  Set4(Register(nHalf, 72), Lerp(m[6], m[13], e) / 255.0f, Lerp(m[7], m[14], e) / 255.0f,
       Lerp(m[8], m[15], e) / 255.0f, m[1]);
  Set4(Register(nHalf, 73), Lerp(m[2], m[9], e), m[16], m[20], m[21]);
  Set4(Register(nHalf, 74), m[17] / 255.0f, m[18] / 255.0f, m[19] / 255.0f, 0.0f);
  // A ramp over the steepness: 0 below 0.3 (27 degrees), 1 above 0.7 (63 degrees), linear between.
  // A steepness of 0.5 gives (0.5 - 0.3) * 2.5 = 0.5.
  const float fRamp = fSteep < 0.3f ? 0.0f : (fSteep > 0.7f ? 1.0f : (fSteep - 0.3f) * 2.5f);
  Set4(Register(nHalf, 75), fRamp, 27182818.0f, 0.0f, 0.0f);
  Set4(Register(nHalf, 76), v.afOrigin[0], v.afOrigin[1], v.afOrigin[2], 0.0f);
  Set4(Register(nHalf, 77), v.afPosition[0], v.afPosition[1], v.afPosition[2], 0.0f);
  Set4(Register(nHalf, 78), 0.0f, 0.0f, 0.0f, 0.0f);
  float l[3] = {v.afLightWorld[0], v.afLightWorld[1], v.afLightWorld[2]};
  const float fLen = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
  // A zero or non-finite length skips the division, and the direction is stored as it came.
  if (fLen > 0.0f && std::isfinite(fLen))
    for (float& c : l) c /= fLen;
  Set4(Register(nHalf, 79), l[0], l[1], l[2], 0.0f);
  // Registers 80..93: the cloud constant block of the half (zero while no clouds are loaded).
  CCloudManager& clouds = CCloudManager::Get();
  // The update runs even while no clouds are loaded; only the copy into the registers depends on
  // that.
  clouds.UpdateSceneConstants(nHalf, m_fFacing, SCloudSceneView{v.afPosition[1], v.fViewA, v.fViewB, e});
  if (clouds.IsLoaded())
    std::memcpy(Register(nHalf, 80), clouds.GetConstantBlock(nHalf), CCloudManager::kParameterBytes);
  else
    std::memset(Register(nHalf, 80), 0, CCloudManager::kParameterBytes);
  WriteEye(nHalf, v.afView, v.afProjection);
  CopyMainBlock(nHalf);
  // Must come last: the release store pairs with the acquire loads in the apply methods, so a
  // render thread that sees true also sees the registers written above. Nothing here clears the
  // flag, so it means the half was filled at least once, not that it was filled this frame.
  m_abFilled[nHalf & 1].store(true, std::memory_order_release);
}

CCommonParameter::SLayerState CCommonParameter::GetLayerStateFor(uint32_t nLayer, uint32_t nVariant) {
  SLayerState s;
  // Variant 1 ignores the layer and leaves the alpha test off. In variant 0, layer 2 is the
  // exception: it turns the alpha test on and the line vapour quads off, the reverse of the other
  // layers.
  if (nVariant == 1) {
    s.nShaderSet = 1;
    s.bLineVaporQuads = 1;
  } else {
    s.bAlphaTest = nLayer == 2 ? 1 : 0;
    s.bLineVaporQuads = nLayer == 2 ? 0 : 1;
  }
  return s;
}

void CCommonParameter::QueueLayerConstants(uint32_t nLayer, uint32_t nVariant) {
  if (nLayer >= kLayers || nVariant > 1) return;
  // The half is fixed now, on the queuing side. The callback runs later, when the parity may
  // already have moved on, so it must not read the parity itself.
  const uint32_t h = g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u;
  QxDrawPushCallbackOpaque(
      [](IDirect3DDevice9*, void* p) {
        const auto* c = static_cast<const SLayerCommand*>(p);
        c->pOwner->ApplyLayerConstants(c->nHalf, c->nLayer, c->nVariant);
      },
      &m_aCommands[h][nLayer][nVariant]);
}

void CCommonParameter::ApplyLayerConstants(uint32_t nHalf, uint32_t nLayer, uint32_t nVariant) {
  const uint32_t h = nHalf & 1;
  // The state is set even when the half was never filled; only the constants are then left unsent.
  m_layerState = GetLayerStateFor(nLayer, nVariant);
  if (!m_abFilled[h].load(std::memory_order_acquire)) return;
  const uint8_t* pBlock = m_abHalves[h][nVariant == 1 ? 1 : 0];
  auto reg = [pBlock](uint32_t n) { return reinterpret_cast<const float*>(pBlock + (n - kFirstRegister) * 16); };
  VirtualGPU::ApplyStatePreset(17);
  // Counts are in floats, not registers: 768 / 4 = 192 floats make the 48 registers 64..111, and
  // the 4 in the calls below is one register.
  VirtualGPU::SetVertexShaderConstants(kFirstRegister, kBlockSize / 4, reg(kFirstRegister));
  static const float kOnes[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  VirtualGPU::SetPixelShaderConstants(67, 4, reg(67));
  // The pixel numbers do not match the block one to one: pixel 68 takes block register 69, and
  // pixel 69 takes plain ones.
  VirtualGPU::SetPixelShaderConstants(68, 4, reg(69));
  VirtualGPU::SetPixelShaderConstants(69, 4, kOnes);
  VirtualGPU::SetPixelShaderConstants(74, 4, reg(74));
}

void CCommonParameter::RefreshView(uint32_t nHalf, const float afView[16], const float afProjection[16]) {
  // Only registers 96..111 change; the rest keep what the last FillFrame of this half wrote. The
  // filled flag is not touched, so a half that never went through FillFrame still sends nothing.
  WriteEye(nHalf, afView, afProjection);
  CopyMainBlock(nHalf);
}

void CCommonParameter::CopyMainBlock(uint32_t nHalf) {
  std::memcpy(m_abHalves[nHalf & 1][1], m_abHalves[nHalf & 1][0], kBlockSize);
}

void CCommonParameter::WriteEye(uint32_t nHalf, const float afView[16], const float afProjection[16]) {
  zylib::Matrix44 view, projection;
  std::memcpy(&view, afView, 64);
  std::memcpy(&projection, afProjection, 64);
  // Row vectors: the view-projection is the view times the projection.
  zylib::Matrix44 vp;
  vp.Multiply(projection, view);
  std::memcpy(Register(nHalf, 96), &vp, 64);
  // The camera's right, up and forward axes in world space: rows of the inverse view. A
  // singular matrix stays as it is (Invert's rule), so the rows are then the view's own.
  zylib::Matrix44 inverse = view;
  // Invert works in place, hence the copy: the unchanged view is still needed for register 108.
  // The loop below takes three rows and drops the fourth, the translation, since the eye position
  // travels in register 65.
  inverse.Invert();
  for (uint32_t i = 0; i < 3; ++i)
    Set4(Register(nHalf, 100 + i), inverse.row[i].x, inverse.row[i].y, inverse.row[i].z, 0.0f);
  zylib::Matrix44 inverseProjection = projection;
  inverseProjection.Invert();
  // The matrices fill 96..99, 104..107 and 108..111 and the axes 100..102. Register 103 between
  // them is not written here.
  std::memcpy(Register(nHalf, 104), &inverseProjection, 64);
  std::memcpy(Register(nHalf, 108), &view, 64);
}

void CCommonParameter::QueueNodeConstants(uint32_t nLayer) {
  // Without a layered callback list nothing is queued.
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack();
  if (!pLayers || nLayer >= kLayers) return;
  const uint32_t h = g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u;
  pLayers->AddCallback(
      nLayer,
      [](void* p) {
        const auto* c = static_cast<const SLayerCommand*>(p);
        c->pOwner->ApplyNodeConstants(c->nHalf);
      },
      &m_aNodeCommands[h]);
}

void CCommonParameter::ApplyNodeConstants(uint32_t nHalf) {
  const uint32_t h = nHalf & 1;
  if (!m_abFilled[h].load(std::memory_order_acquire)) return;
  // Reads the main block whatever variant the layer was drawn with.
  const uint8_t* pBlock = m_abHalves[h][0];
  auto reg = [pBlock](uint32_t n) { return reinterpret_cast<const float*>(pBlock + (n - kFirstRegister) * 16); };
  VirtualGPU::SetVertexShaderConstants(65, 4, reg(65));
  // Seven registers, 96..102: the view-projection and the three camera axes. The inverse
  // projection in 104..107 is not sent again.
  VirtualGPU::SetVertexShaderConstants(96, 7 * 4, reg(96));
  VirtualGPU::SetVertexShaderConstants(108, 4 * 4, reg(108));
}

// --- the carve ---

namespace {

// Reserved bytes keeping the place of an object not built yet.
constexpr size_t kLeastForm = 16;

// The typed pointers serve the getters, while apObjects holds the raw address of each numbered
// place. Every member defaults to null or false, so assigning a fresh value resets the whole
// library.
struct SLibraryObjects {
  void* apObjects[CLibrary::kObjects] = {};
  CRecordBuffer* pRecordBuffer = nullptr;
  CGeometryStream* pGeometryStream = nullptr;
  CCommonParameter* pCommon = nullptr;
  CGeneratorHeap* pGeneratorHeap = nullptr;
  CConstantDatabase* pConstants = nullptr;
  COrderingTable* pOrdering = nullptr;
  CCounter* pCounter = nullptr;
  CHeap* pHeap = nullptr;
  CVertexList* pVertexList = nullptr;
  CDamageFrame* pDamageFrame = nullptr;
  CDecalSystem* pDecals = nullptr;
  CDirtyLens* pDirtyLens = nullptr;
  CSandSystem* pSand = nullptr;
  CRandomEffectMaker* pRandomMaker = nullptr;
  CSparkMaker* pSparkMaker = nullptr;
  CHeliSnow* pHeliSnow = nullptr;
  CFullSceneRadialBlur* pRadialBlur = nullptr;
  CToneCorrectionBridge* pToneCorrection = nullptr;
  CParameterPool* pParameterPool = nullptr;
  CReserveTable* pReserveTable = nullptr;
  CWorker* pWorker = nullptr;
  CJobRequester* pJobs = nullptr;
  CTextureSet* pTextureSet = nullptr;
  CDeclarationSet* pDeclarations = nullptr;
  bool bSetUp = false;
};
SLibraryObjects g_lib;

// Rounds up to a multiple of 16: 16 stays 16 and 17 becomes 32.
constexpr size_t Align16(size_t n) { return (n + 15) & ~size_t{15}; }

// Walks the layout; with a base it constructs each object in place and records it.
class CCarver {
public:
  explicit CCarver(uint8_t* pBase) : m_pBase(pBase) {}
  size_t GetCursor() const { return m_nCursor; }

  // Room for an object of n bytes (object number nIndex when >= 0) at the next 16-byte boundary.
  uint8_t* Take(size_t n, int nIndex = -1) {
    // Aligns before placing, not after: a 20-byte object at 0 leaves the cursor at 20, and the
    // next one starts at 32. While measuring, the cursor moves in the same way but the result is
    // null.
    m_nCursor = Align16(m_nCursor);
    uint8_t* p = m_pBase ? m_pBase + m_nCursor : nullptr;
    m_nCursor += n;
    if (nIndex >= 0) m_apObjects[nIndex] = p;
    return p;
  }
  template <class T, class... A>
  T* Place(int nIndex, A&&... args) {
    // With no base this only advances the cursor and returns null, without running a constructor.
    uint8_t* p = Take(sizeof(T), nIndex);
    return p ? new (p) T(std::forward<A>(args)...) : nullptr;
  }
  void Publish(SLibraryObjects& lib) const {
    for (uint32_t i = 0; i < CLibrary::kObjects; ++i) lib.apObjects[i] = m_apObjects[i];
  }

private:
  uint8_t* m_pBase;
  size_t m_nCursor = 0;
  void* m_apObjects[CLibrary::kObjects] = {};
};

constexpr int32_t kRecords = 2048;
constexpr int32_t kRecordElements = 0x40000;
constexpr uint32_t kStreamHalf = 0x40000;
constexpr uint32_t kGenerators = 4096;
constexpr size_t kInstances = CWorker::kInstances;
constexpr int32_t kConstantHalf = 0xC0000;
constexpr int32_t kOrderingSlots = 4096;
constexpr int32_t kHeapArena = 0x80000;

// The layout in carve order. Without a base it only measures.
size_t Carve(uint8_t* pBase, SLibraryObjects* pLib) {
  // Both passes must take the same sizes in the same order. An object added or resized in only one
  // branch makes GetArenaSize disagree with what the build uses, and the build could then run past
  // the block.
  CCarver c(pBase);
  const bool bBuild = pBase != nullptr;
  c.Take(sizeof(CBFX), 0);  // the definition set's place (the set itself is CBFX::Get)
  c.Take(sizeof(EffectRandom), 1);  // the random source's place (EffectRandom::Get)
  if (bBuild) EffectRandom::Get().Init();
  {
    // The takes are statements of their own because the evaluation order of arguments within one
    // call is unspecified, and the offsets depend on the order. The object is constructed last,
    // once the address of its records is known.
    uint8_t* pObj = c.Take(sizeof(CRecordBuffer), 2);
    auto* pRecords = reinterpret_cast<SBlockRecord*>(c.Take(sizeof(SBlockRecord) * kRecords));
    if (bBuild) pLib->pRecordBuffer = new (pObj) CRecordBuffer(pRecords, kRecords, kRecordElements);
  }
  if (bBuild)
    pLib->pGeometryStream = c.Place<CGeometryStream>(3, kStreamHalf);
  else
    c.Take(sizeof(CGeometryStream), 3);
  c.Take(0x80000);  // set aside; the stream's halves come from the aligned heap
  if (bBuild) {
    pLib->pCommon = c.Place<CCommonParameter>(4);
    pLib->pCommon->Init();
    // These three live outside the block, so they have no place number, and TearDown releases them
    // by separate calls. Keeping them in the build branch lets the size be measured without
    // creating them.
    CStaticGeometry::Get().Build();
    CCloudManager::Get().CreateDeviceObjects();
    TrailSegments::Get().CreateBuffers();
  } else {
    c.Take(sizeof(CCommonParameter), 4);
  }
  {
    uint8_t* pObj = c.Take(sizeof(CGeneratorHeap), 5);
    uint8_t* pArea = c.Take(size_t{kGenerators} * CGeneratorHeap::kBlockSize);
    if (bBuild) pLib->pGeneratorHeap = new (pObj) CGeneratorHeap(pArea, kGenerators);
  }
  {
    // The worker receives raw storage for its observers and nodes, sized for exactly kInstances of
    // each, along with that count.
    uint8_t* pObj = c.Take(sizeof(CWorker), 6);
    uint8_t* pObservers = c.Take(kInstances * sizeof(CObserver));
    uint8_t* pNodes = c.Take(kInstances * sizeof(CNode));
    if (bBuild) pLib->pWorker = new (pObj) CWorker(pObservers, pNodes, static_cast<int32_t>(kInstances));
  }
  c.Take(kLeastForm, 7);                                            // the cloud manager
  {
    uint8_t* pObj = c.Take(sizeof(CConstantDatabase), 8);
    // Two halves of 0xC0000 bytes, 0x180000 in all; the constructor is given the size of one half.
    uint8_t* pArena = c.Take(size_t{2} * kConstantHalf);
    if (bBuild) pLib->pConstants = new (pObj) CConstantDatabase(pArena, kConstantHalf);
  }
  {
    uint8_t* pObj = c.Take(sizeof(COrderingTable), 9);
    auto* ppSlots = reinterpret_cast<CSortPoint**>(c.Take(sizeof(CSortPoint*) * kOrderingSlots));
    if (bBuild) pLib->pOrdering = new (pObj) COrderingTable(ppSlots, kOrderingSlots);
  }
  if (bBuild)
    pLib->pCounter = c.Place<CCounter>(10);
  else
    c.Take(sizeof(CCounter), 10);
  {
    // The declaration and texture sets (the callback table lives in the worker).
    uint8_t* pObj = c.Take(sizeof(CDeclarationSet), 11);
    // Taken without an object number, so the texture set is reachable through GetTextureSet but
    // not through GetObjectAddress.
    uint8_t* pTextures = c.Take(sizeof(CTextureSet));
    if (bBuild) {
      pLib->pDeclarations = new (pObj) CDeclarationSet();
      pLib->pTextureSet = new (pTextures) CTextureSet();
    }
  }
  {
    uint8_t* pObj = c.Take(sizeof(CHeap), 12);
    auto* pRecords = reinterpret_cast<SBlockRecord*>(c.Take(sizeof(SBlockRecord) * kRecords));
    uint8_t* pArena = c.Take(kHeapArena);
    if (bBuild) pLib->pHeap = new (pObj) CHeap(pRecords, pArena, kRecords, kHeapArena);
  }
  c.Take(2 * 16, 13);  // two reserved blocks
  if (bBuild)
    pLib->pSand = c.Place<CSandSystem>(14);
  else
    c.Take(sizeof(CSandSystem), 14);
  if (bBuild)
    pLib->pDecals = c.Place<CDecalSystem>(15);
  else
    c.Take(sizeof(CDecalSystem), 15);
  if (bBuild)
    pLib->pRadialBlur = c.Place<CFullSceneRadialBlur>(16);
  else
    c.Take(sizeof(CFullSceneRadialBlur), 16);
  if (bBuild)
    pLib->pRandomMaker = c.Place<CRandomEffectMaker>(17);
  else
    c.Take(sizeof(CRandomEffectMaker), 17);
  if (bBuild)
    pLib->pToneCorrection = c.Place<CToneCorrectionBridge>(18);
  else
    c.Take(sizeof(CToneCorrectionBridge), 18);
  c.Take(kLeastForm, 19);  // cloud distances
  if (bBuild)
    pLib->pVertexList = c.Place<CVertexList>(20);
  else
    c.Take(sizeof(CVertexList), 20);
  if (bBuild)
    pLib->pDirtyLens = c.Place<CDirtyLens>(21);
  else
    c.Take(sizeof(CDirtyLens), 21);
  if (bBuild) {
    pLib->pParameterPool = c.Place<CParameterPool>(22);
    // The reserve table is constructed with the pool's pointer, so the pool has to be built first.
    pLib->pReserveTable = c.Place<CReserveTable>(23, pLib->pParameterPool);
  } else {
    c.Take(sizeof(CParameterPool), 22);
    c.Take(sizeof(CReserveTable), 23);
  }
  if (bBuild)
    pLib->pDamageFrame = c.Place<CDamageFrame>(24);
  else
    c.Take(sizeof(CDamageFrame), 24);
  if (bBuild)
    pLib->pSparkMaker = c.Place<CSparkMaker>(25);
  else
    c.Take(sizeof(CSparkMaker), 25);
  for (int i = 26; i <= 27; ++i) c.Take(kLeastForm, i);  // map light sprites, smoke palette
  if (bBuild)
    pLib->pHeliSnow = c.Place<CHeliSnow>(28);
  else
    c.Take(sizeof(CHeliSnow), 28);
  if (bBuild)
    pLib->pJobs = c.Place<CJobRequester>(29);
  else
    c.Take(sizeof(CJobRequester), 29);
  // The numbered addresses appear only now, whereas the typed pointers are stored as each object
  // is built. During the carve a getter can therefore already return an earlier object while
  // GetObjectAddress still gives null.
  if (pLib) c.Publish(*pLib);
  return c.GetCursor();
}

}  // namespace

uint32_t CLibrary::GetArenaSize() {
  // Measured once and then remembered. The extra 15 bytes cover the worst start address: one
  // ending in hex 1 loses 15 bytes to alignment.
  static const uint32_t s_nSize = static_cast<uint32_t>(Carve(nullptr, nullptr) + 15);
  return s_nSize;
}

bool CLibrary::SetUp(void* pBlock, size_t nSize) {
  // A second set-up is refused until TearDown has run, so live objects are never carved over.
  if (g_lib.bSetUp || !pBlock || nSize < GetArenaSize()) return false;
  const uintptr_t a = reinterpret_cast<uintptr_t>(pBlock);
  auto* pBase = reinterpret_cast<uint8_t*>((a + 15) & ~uintptr_t{15});
  g_lib = SLibraryObjects{};
  RegisterTrailGenerators();
  RegisterGunfireGenerators();
  RegisterFlashGenerators();
  RegisterImpactGenerators();
  RegisterLightGenerators();
  RegisterSparkGenerators();
  RegisterLocalDecalGenerators();
  RegisterWeatherGenerators();
  RegisterSmokeGenerators();
  Carve(pBase, &g_lib);
  g_lib.bSetUp = true;
  CCounter::SetInstance(g_lib.pCounter);
  return true;
}

void CLibrary::TearDown() {
  if (!g_lib.bSetUp) return;
  // The global counter is cleared only if it is still this library's; one installed by someone
  // else stays.
  if (CCounter::GetInstance() == g_lib.pCounter) CCounter::SetInstance(nullptr);
  // Only these own anything beyond the block (the worker's instances hold blocks of it).
  if (g_lib.pWorker) g_lib.pWorker->~CWorker();
  // Objects made by placement new are ended by an explicit destructor call; delete would try to
  // free memory that belongs to the caller's block.
  if (g_lib.pDirtyLens) g_lib.pDirtyLens->~CDirtyLens();
  TrailSegments::Get().DestroyBuffers();
  CStaticGeometry::Get().Destroy();
  CCloudManager::Get().DestroyDeviceObjects();
  if (g_lib.pDeclarations) g_lib.pDeclarations->~CDeclarationSet();
  CBCF::Get().ReleaseVertexLists();  // the composite elements' lists go with the list
  if (g_lib.pVertexList) g_lib.pVertexList->~CVertexList();
  // The record buffer, built before the stream, is destroyed after it.
  if (g_lib.pGeometryStream) g_lib.pGeometryStream->~CGeometryStream();
  if (g_lib.pRecordBuffer) g_lib.pRecordBuffer->~CRecordBuffer();
  // Makes the getters return null again and allows another SetUp, with the same block or a
  // different one.
  g_lib = SLibraryObjects{};
}

bool CLibrary::IsSetUp() { return g_lib.bSetUp; }
// A non-null address does not prove that an object lives there: places 0, 1, 7 and 19, among
// others, are only reserved bytes.
void* CLibrary::GetObjectAddress(uint32_t n) { return n < kObjects ? g_lib.apObjects[n] : nullptr; }
CRecordBuffer* CLibrary::GetRecordBuffer() { return g_lib.pRecordBuffer; }
CGeometryStream* CLibrary::GetGeometryStream() { return g_lib.pGeometryStream; }
CCommonParameter* CLibrary::GetCommonParameter() { return g_lib.pCommon; }
CGeneratorHeap* CLibrary::GetGeneratorHeap() { return g_lib.pGeneratorHeap; }
CConstantDatabase* CLibrary::GetConstantDatabase() { return g_lib.pConstants; }
COrderingTable* CLibrary::GetOrderingTable() { return g_lib.pOrdering; }
CCounter* CLibrary::GetCounter() { return g_lib.pCounter; }
CHeap* CLibrary::GetHeap() { return g_lib.pHeap; }
CVertexList* CLibrary::GetVertexList() { return g_lib.pVertexList; }
CDamageFrame* CLibrary::GetDamageFrame() { return g_lib.pDamageFrame; }
CDecalSystem* CLibrary::GetDecalSystem() { return g_lib.pDecals; }
CDirtyLens* CLibrary::GetDirtyLens() { return g_lib.pDirtyLens; }
CSandSystem* CLibrary::GetSandSystem() { return g_lib.pSand; }
CRandomEffectMaker* CLibrary::GetRandomMaker() { return g_lib.pRandomMaker; }
CSparkMaker* CLibrary::GetSparkMaker() { return g_lib.pSparkMaker; }
CHeliSnow* CLibrary::GetHeliSnow() { return g_lib.pHeliSnow; }
CFullSceneRadialBlur* CLibrary::GetRadialBlur() { return g_lib.pRadialBlur; }
CToneCorrectionBridge* CLibrary::GetToneCorrection() { return g_lib.pToneCorrection; }
CParameterPool* CLibrary::GetParameterPool() { return g_lib.pParameterPool; }
CReserveTable* CLibrary::GetReserveTable() { return g_lib.pReserveTable; }
CWorker* CLibrary::GetWorker() { return g_lib.pWorker; }
CJobRequester* CLibrary::GetJobRequester() { return g_lib.pJobs; }
CTextureSet* CLibrary::GetTextureSet() { return g_lib.pTextureSet; }
CDeclarationSet* CLibrary::GetDeclarationSet() { return g_lib.pDeclarations; }

}  // namespace Effector
