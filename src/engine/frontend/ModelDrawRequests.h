// The model draw requests the mesh draw builders queue and the render thread executes: one
// Qxd10 mesh, or one Qxd20 submesh drawn from the model's own streams (rigid) or from the output
// block of a skinning or morphing context (skinned). Each sets the material's device state,
// binds shaders and streams, draws one indexed triangle strip and, unless material batching is
// on, puts the state back.
#pragma once
#include <cstdint>

#include "engine/draw/Request.h"

class IDirect3DIndexBuffer9;
class IDirect3DVertexBuffer9;
namespace QX::Shader {
class IShaderContext;
}

namespace QX::Model {

struct Qxd10MeshRecord;
struct Qxd20SubmeshRecord;

// Draw flags the executions read.
constexpr uint32_t kDrawSkipSkinned = 0x80000;
constexpr uint32_t kDrawNoDepthBias = 0x200000;

// The buffers of a loaded Qxd20 model.
struct Qxd20DrawState {
  IDirect3DIndexBuffer9* pIndexBuffer = nullptr;
  IDirect3DVertexBuffer9* pVertexBuffer = nullptr;      // stream A: the vertex section
  IDirect3DVertexBuffer9* pSkinSourceBuffer = nullptr;  // stream B: the skin-source section
};

// Material batching: with the switch on, consecutive draws of one material set its state once
// and restore nothing. Render thread.
struct ModelBatchingRecord {
  uint32_t nBatching = 0;
  const void* pLastMaterial = nullptr;
};
ModelBatchingRecord* QxModelGetBatchingRecord();
void QxModelSetMaterialBatching(uint32_t nValue);

class RequestQxd10DrawRigid final : public QX::Draw::RequestBase {
public:
  RequestQxd10DrawRigid(Qxd10MeshRecord* pMesh, const uint8_t* pValues) : m_pMesh(pMesh), m_pValues(pValues) {}
  int32_t Execute() override;
  Qxd10MeshRecord* m_pMesh;
  const uint8_t* m_pValues;
};

class RequestQxd20DrawRigid : public QX::Draw::RequestBase {
public:
  RequestQxd20DrawRigid(const Qxd20DrawState* pState, const Qxd20SubmeshRecord* pSubmesh, uint8_t* pMaterial,
                        const uint8_t* pValues, QX::Shader::IShaderContext* pApply, uint32_t nTextureOffset)
      : m_pState(pState), m_pSubmesh(pSubmesh), m_pMaterial(pMaterial), m_pValues(pValues), m_pApply(pApply),
        m_nTextureOffset(nTextureOffset) {}
  int32_t Execute() override;

  const Qxd20DrawState* m_pState;
  const Qxd20SubmeshRecord* m_pSubmesh;
  uint8_t* m_pMaterial;  // the material record (flags at 8, texture entries from 32)
  const uint8_t* m_pValues;
  QX::Shader::IShaderContext* m_pApply;
  uint32_t m_nTextureOffset;
  uint32_t m_nShaderId = 0;
  int32_t m_nApplyValue = -1;
  uint32_t m_nDrawFlags = 0;

protected:
  int32_t Run(bool bSkinned, IDirect3DVertexBuffer9* pOut, uint32_t nOut, IDirect3DVertexBuffer9* pSecond,
              uint32_t nSecond);
};

class RequestQxd20DrawSkin final : public RequestQxd20DrawRigid {
public:
  using RequestQxd20DrawRigid::RequestQxd20DrawRigid;
  int32_t Execute() override;
  IDirect3DVertexBuffer9* m_pOutput = nullptr;
  uint32_t m_nOutputOffset = 0;
  IDirect3DVertexBuffer9* m_pSecond = nullptr;  // null: no second stream
  uint32_t m_nSecondOffset = 0;
};

// Direct3D values of the material codes.
uint32_t Qxd20CullMode(uint32_t nCode);
uint32_t Qxd20AddressMode(uint32_t nCode);

}  // namespace QX::Model
