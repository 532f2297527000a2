// Vertex formats: one Direct3D 9 declaration for every layout the engine draws with, made when
// the device exists and kept with its strides. Draw requests name a layout by a small code:
// fixed single-stream codes 0..25 and two-stream codes 0..15 (code n + 64 names code n), and
// composite codes (a, b) with a vertex kind a (0..8) and an attribute kind b (high four bits
// 1..4 texture coordinates, low four bits 0..5 precision and colour) in one, two or three
// streams.
#pragma once
#include <cstdint>

#include "engine/draw/DeviceLostAware.h"
#include "win32/types.h"

class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexDeclaration9;
struct D3DVERTEXELEMENT9;

namespace QX::Draw {
struct DynamicAllocation;
}

namespace QX::Shader {

class VertexFormatTable final : public QX::System::DeviceLostAware {
public:
  static constexpr uint32_t kFixed = 26;
  static constexpr uint32_t kFixedTwoStreams = 16;
  static constexpr uint32_t kComposite = 216;
  static constexpr uint32_t kSlots = kFixed + kFixedTwoStreams + 3 * kComposite;

  static VertexFormatTable& Get();
  VertexFormatTable() = default;
  ~VertexFormatTable();

  // Creates every declaration (kind-0 composites, which nothing draws, stay empty); a
  // declaration the device refuses stays empty. The number created.
  uint32_t Create(IDirect3DDevice9* pDevice);
  // Releases every declaration; a later device reset makes none until the next Create.
  void Release();
  uint32_t CountCreated() const;

  void SetFixed(uint32_t nCode, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer, uint32_t nOffset);
  void SetFixedTwoStreams(uint32_t nCode, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer0,
                          IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset);
  void SetComposite(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer,
                    uint32_t nOffset);
  void SetCompositeTwoStreams(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer0,
                              uint32_t nOffset0, IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1);
  void SetCompositeThreeStreams(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer0,
                                uint32_t nOffset0, IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1,
                                IDirect3DVertexBuffer9* pBuffer2, uint32_t nOffset2);
  // As the two-stream form; stream 0 carries skinning data the declaration does not read: its
  // stride grows by 32, 16 or 32 bytes when the high four bits of a are 1, 2 or 3.
  void SetCompositeTwoStreamsSkin(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer0,
                                  uint32_t nOffset0, IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1);

  // Slot of a fixed code (-1 when none) and of a composite (a, b) in family 0..2.
  static int32_t FixedSlot(uint32_t nCode);
  static int32_t FixedTwoStreamSlot(uint32_t nCode);
  static int32_t CompositeSlot(uint32_t a, uint32_t b, uint32_t nFamily);
  IDirect3DVertexDeclaration9* GetDeclaration(int32_t nSlot) const;
  // Stream n's stride of a slot (0 when none).
  uint32_t GetStride(int32_t nSlot, uint32_t nStream) const;

  // The elements of a slot into pOut (room for 32 and the end marker); their count.
  static uint32_t BuildElements(uint32_t nSlot, D3DVERTEXELEMENT9* pOut, uint16_t* pStrides);

  void OnDeviceLost() override { ReleaseDeclarations(); }
  void OnDeviceReset() override;

private:
  struct Entry {
    IDirect3DVertexDeclaration9* pDecl;
    uint16_t anStride[3];
  };
  void Set(int32_t nSlot, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* const* ppBuffers,
           const uint32_t* pOffsets, uint32_t nStreams, uint32_t nExtraStride0);
  void ReleaseDeclarations();
  Entry m_aEntries[kSlots] = {};
  bool m_bInUse = false;  // between Create and Release
};

// Dynamic vertex memory by vertex kind 0..4 (64, 48, 48, 32 and 64 bytes a vertex) and 16-bit
// index memory; null when the dynamic buffer has no room or the kind is unknown.
void* AllocateVerticesByKind(uint32_t nKind, uint32_t nCount, QX::Draw::DynamicAllocation* pRecord);
void* AllocateIndices(uint32_t nCount, QX::Draw::DynamicAllocation* pRecord);

}  // namespace QX::Shader
