// The effect library's set-up: one block from the bridge, carved in a fixed order into the
// library's singletons and their regions, each at a 16-byte boundary; and the common parameters,
// the view constants every effect shader receives, one set per frame half.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Effector {

class CRecordBuffer;
class CGeometryStream;
class CGeneratorHeap;
class CConstantDatabase;
class COrderingTable;
class CCounter;
class CHeap;
class CVertexList;
class CDamageFrame;
class CDecalSystem;
class CDirtyLens;
class CSandSystem;
class CRandomEffectMaker;
class CSparkMaker;
class CHeliSnow;
class CFullSceneRadialBlur;
class CToneCorrectionBridge;
class CParameterPool;
class CReserveTable;
class CSortableState;
class CWorker;
class CJobRequester;
class CTextureSet;
class CDeclarationSet;

// What the frame's view constants are made of (the bridge fills it from the camera set).
struct SFrameView {
  float afForward[3];   // camera axes in world space
  float afRight[3];
  float afUp[3];
  float afPosition[3];
  float fWidth, fHeight;  // screen size in pixels
  float fBlend;           // the map's lighting blend value (0 without a map)
  float afLightWorld[3];  // light direction 0 in world space
  float afLightView[3];   // the same in view space
  float afOrigin[3];      // the view block's world origin offset
  float afView[16];       // row-vector matrices of the current eye
  float afProjection[16];
  float fViewA, fViewB;   // the camera set's two view values after its eye and forward vector
};

class CCommonParameter {
public:
  static constexpr uint32_t kBlockSize = 768;  // 48 registers from register 64
  static constexpr uint32_t kBlocksPerHalf = 10;
  static constexpr uint32_t kMapBlockSize = 116;
  static constexpr uint32_t kFirstRegister = 64;

  CCommonParameter();
  virtual ~CCommonParameter() = default;

  // Clears the header and the light's facing term.
  void Init();
  // Taken only when exactly 116 bytes; otherwise the previous block stays.
  bool SetMapBlock(const void* pBlock, size_t nSize);
  const float* GetMapBlock() const { return m_afMap; }
  // Fills the main block of the half, then copies it into the copy block.
  void FillFrame(uint32_t nHalf, const SFrameView& view);
  // One eye's matrices (row-vector view and projection) into the main block of the half, then
  // the main block into the copy block.
  void RefreshView(uint32_t nHalf, const float afView[16], const float afProjection[16]);
  // The four floats of register r (64..111) of the half's block (0 main, 1 copy); null outside.
  const float* GetRegister(uint32_t nHalf, uint32_t nBlock, uint32_t nRegister) const;
  float GetFacingTerm() const { return m_fFacing; }

  // How the draws of a layer run: the shader set, whether definitions may alpha test, whether
  // line vapour draws its quads.
  struct SLayerState {
    int32_t nShaderSet = 0;
    uint8_t bAlphaTest = 0;
    uint8_t bLineVaporQuads = 0;
  };
  static constexpr uint32_t kLayers = 10;
  static SLayerState GetLayerStateFor(uint32_t nLayer, uint32_t nVariant);
  // Queues, as a render command of the current frame half (before the layer's replay), the
  // layer's view constants: variant 1 the copy block, else the main block. Layers above 9 and
  // variants above 1 queue nothing.
  void QueueLayerConstants(uint32_t nLayer, uint32_t nVariant);
  // The render thread's side: the layer's state, then, once the half was filled, preset 17 and
  // the block's vertex registers 64..111 with pixel registers 67, 68, 69 and 74.
  void ApplyLayerConstants(uint32_t nHalf, uint32_t nLayer, uint32_t nVariant);
  // After an effect fixed to the camera has drawn into the layer: a callback in the layer's
  // draw-callback list that sends registers 65, 96..102 and 108..111 of the current half's
  // main block again. Layers above 9 are ignored.
  void QueueNodeConstants(uint32_t nLayer);
  void ApplyNodeConstants(uint32_t nHalf);
  // The state the last applied command set.
  SLayerState GetLayerState() const { return m_layerState; }
  bool IsFilled(uint32_t nHalf) const { return m_abFilled[nHalf & 1].load(std::memory_order_acquire); }

private:
  float* Register(uint32_t nHalf, uint32_t nRegister);
  // Registers 96..111 of the main block: view-projection, camera rotation rows, inverse
  // projection, view.
  void WriteEye(uint32_t nHalf, const float afView[16], const float afProjection[16]);
  void CopyMainBlock(uint32_t nHalf);
  alignas(16) uint8_t m_abHeader[16];
  alignas(16) uint8_t m_abHalves[2][kBlocksPerHalf][kBlockSize];
  float m_afMap[kMapBlockSize / 4];
  float m_fFacing = 0.0f;
  // The render commands' data, one per half, layer and variant; and whether FillFrame ran for
  // a half.
  struct SLayerCommand {
    CCommonParameter* pOwner;
    uint8_t nHalf, nLayer, nVariant;
  };
  SLayerCommand m_aCommands[2][kLayers][2];
  SLayerCommand m_aNodeCommands[2];
  std::atomic<bool> m_abFilled[2] = {false, false};
  SLayerState m_layerState;  // render thread
};

// The library's objects in one carved block. Objects of systems not built yet keep their place
// as plain reserved bytes.
class CLibrary {
public:
  static constexpr uint32_t kObjects = 30;
  // Bytes the bridge allocates: the carve's total plus room to align the block's start.
  static uint32_t GetArenaSize();
  // Carves the block (at least GetArenaSize bytes); false, building nothing, when it is too
  // small or the library is already set up.
  static bool SetUp(void* pBlock, size_t nSize);
  // Destroys what SetUp built; the block stays the bridge's.
  static void TearDown();
  static bool IsSetUp();
  // Address of object n (0 to 29, in carve order) in the block, null before set-up.
  static void* GetObjectAddress(uint32_t n);

  static CRecordBuffer* GetRecordBuffer();
  static CGeometryStream* GetGeometryStream();
  static CCommonParameter* GetCommonParameter();
  static CGeneratorHeap* GetGeneratorHeap();
  static CConstantDatabase* GetConstantDatabase();
  static COrderingTable* GetOrderingTable();
  static CCounter* GetCounter();
  static CHeap* GetHeap();
  static CVertexList* GetVertexList();
  static CDamageFrame* GetDamageFrame();
  static CDecalSystem* GetDecalSystem();
  static CDirtyLens* GetDirtyLens();
  static CSandSystem* GetSandSystem();
  static CRandomEffectMaker* GetRandomMaker();
  static CSparkMaker* GetSparkMaker();
  static CHeliSnow* GetHeliSnow();
  static CFullSceneRadialBlur* GetRadialBlur();
  static CToneCorrectionBridge* GetToneCorrection();
  static CParameterPool* GetParameterPool();
  static CReserveTable* GetReserveTable();
  static CWorker* GetWorker();
  static CJobRequester* GetJobRequester();
  static CTextureSet* GetTextureSet();
  static CDeclarationSet* GetDeclarationSet();
};

}  // namespace Effector
