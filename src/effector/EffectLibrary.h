// The effect library's set-up: one block from the bridge, carved in a fixed order into the
// library's singletons and their regions, each at a 16-byte boundary; and the common parameters,
// the view constants every effect shader receives, one set per frame half.
#pragma once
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
class CSortableState;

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
};

}  // namespace Effector
