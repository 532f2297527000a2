// Shader parameters: one object per constant a shader's pack record lists and its compiled code
// holds, built into one block of the shader parameter heap. Each knows its register, its class
// and how to capture its value into a request's stream (WriteValue, on the queuing thread) and
// upload it from there (UploadValue, on the render thread).
#pragma once
#include <cstdint>

#include "win32/types.h"

class ID3DXConstantTable;

namespace QX::Shader {

// One parameter record of a QSXR entry (32 bytes: +0 name offset, +4 initial values offset,
// +8 semantic offset or 0, +0x14 value count in floats; offsets from the entry), read within
// the nEntryBytes that follow the entry's start.
struct QsxrParameterItem {
  const char* pszName;
  const char* pszSemantic;  // "" when none
  const uint8_t* pValues;
  uint32_t nValueBytes;  // bytes readable at pValues, at most 64
  uint32_t nCount;       // 0: not a registered constant
};
constexpr uint32_t kQsxrParameterRecordSize = 32;
bool ReadQsxrParameterRecord(const uint8_t* pEntry, size_t nEntryBytes, const uint8_t* pRecord,
                             QsxrParameterItem* pOut);

class IShaderParameter {
public:
  virtual ~IShaderParameter() = default;
  // Vector: 16 bytes; matrix: 64. Others: E_NOTIMPL.
  virtual HRESULT SetValue(const void* pSource) = 0;
  // Sampler: texture id, state word, second word and the level-of-detail bias. Others: E_NOTIMPL.
  virtual HRESULT SetValues4(uint32_t nTextureId, uint32_t nState, uint32_t nSecond, float fBias) = 0;
  // Appends the value at the cursor and advances it.
  virtual HRESULT WriteValue(uint8_t** ppCursor) = 0;
  // Reads the value at the cursor, advances it and sets the device's constants or sampler.
  virtual HRESULT UploadValue(const uint8_t** ppCursor) = 0;
  virtual HRESULT GetValueSize(uint32_t* pSize) = 0;
  virtual HRESULT GetMatrixStorage(float** ppStorage) = 0;
  virtual HRESULT GetVectorStorage(float** ppStorage) = 0;

  IShaderParameter* GetNext() const { return m_pNext; }
  const char* GetName() const { return m_pszName; }
  // The material key: the semantic text ("" when none).
  const char* GetKey() const { return m_pszSemantic; }

  IShaderParameter* m_pNext = nullptr;
  const char* m_pszName = "";
  const char* m_pszSemantic = "";
};

// Parameter kinds; -1: not created.
enum EParameterKind : int32_t {
  kParamVector = 0,
  kParamMatrix = 1,
  kParamSampler = 2,
  kParamLocalProjection = 3,
  kParamLocalWorld = 4
};

class ShaderParameter : public IShaderParameter {
public:
  HRESULT SetValue(const void*) override { return E_NOTIMPL; }
  HRESULT SetValues4(uint32_t, uint32_t, uint32_t, float) override { return E_NOTIMPL; }
  HRESULT GetMatrixStorage(float** pp) override {
    if (pp) *pp = nullptr;
    return 0;
  }
  HRESULT GetVectorStorage(float** pp) override {
    if (pp) *pp = nullptr;
    return 0;
  }
  // Reads the constant's description from the table: E_FAIL when the table has no such name.
  virtual HRESULT Init(ID3DXConstantTable* pTable, const char* pszName, const char* pszSemantic);

  uint32_t m_nRegister = 0;  // samplers: the sampler index
  uint32_t m_nClass = 0;     // 0 scalar, 1 vector, 2 row-major matrix, 3 column-major matrix
  uint32_t m_nRows = 0;
  uint32_t m_nColumns = 0;
};

class ParameterCustomVector4 : public ShaderParameter {
public:
  HRESULT SetValue(const void* pSource) override;
  HRESULT WriteValue(uint8_t** ppCursor) override;
  HRESULT GetValueSize(uint32_t* pSize) override {
    if (pSize) *pSize = 16;
    return 0;
  }
  HRESULT GetVectorStorage(float** pp) override {
    if (pp) *pp = m_afValue;
    return 0;
  }
  alignas(16) float m_afValue[4] = {};
};
class ParameterVertexCustomVector4 final : public ParameterCustomVector4 {
public:
  HRESULT UploadValue(const uint8_t** ppCursor) override;
};
class ParameterPixelCustomVector4 final : public ParameterCustomVector4 {
public:
  HRESULT UploadValue(const uint8_t** ppCursor) override;
};

class ParameterCustomMatrix : public ShaderParameter {
public:
  HRESULT SetValue(const void* pSource) override;
  HRESULT WriteValue(uint8_t** ppCursor) override;
  HRESULT GetValueSize(uint32_t* pSize) override {
    if (pSize) *pSize = 64;
    return 0;
  }
  alignas(16) float m_afValue[16] = {};
};
class ParameterVertexCustomMatrix final : public ParameterCustomMatrix {
public:
  HRESULT UploadValue(const uint8_t** ppCursor) override;
};
class ParameterPixelCustomMatrix final : public ParameterCustomMatrix {
public:
  HRESULT UploadValue(const uint8_t** ppCursor) override;
  HRESULT GetMatrixStorage(float** pp) override {
    if (pp) *pp = m_afValue;
    return 0;
  }
};

// Vertex matrices taken from the queuing thread's current matrix: the world matrix, and the
// world-view-projection matrix (current matrix x the view's view-projection matrix).
class ParameterLocalWorld : public ShaderParameter {
public:
  HRESULT WriteValue(uint8_t** ppCursor) override;
  HRESULT UploadValue(const uint8_t** ppCursor) override;
  HRESULT GetValueSize(uint32_t* pSize) override {
    if (pSize) *pSize = 64;
    return 0;
  }
};
class ParameterLocalProjection final : public ParameterLocalWorld {
public:
  HRESULT WriteValue(uint8_t** ppCursor) override;
};

class ParameterCustomSampler final : public ShaderParameter {
public:
  HRESULT SetValues4(uint32_t nTextureId, uint32_t nState, uint32_t nSecond, float fBias) override;
  HRESULT WriteValue(uint8_t** ppCursor) override;
  HRESULT UploadValue(const uint8_t** ppCursor) override;
  HRESULT GetValueSize(uint32_t* pSize) override {
    if (pSize) *pSize = 16;
    return 0;
  }
  HRESULT Init(ID3DXConstantTable* pTable, const char* pszName, const char* pszSemantic) override;
  // State word, second word, texture id, bias.
  uint32_t m_anValue[4] = {};
};

// The registers a matrix of this class, rows and columns fills from 16 floats (row after row):
// writes up to 4 registers of 4 floats into pOut and returns their count.
uint32_t LayoutMatrixRegisters(uint32_t nClass, uint32_t nRows, uint32_t nColumns, const float* pValue,
                               float* pOut);
// The kind a semantic selects (3 or 4), else -1; compared over at most 256 characters.
int32_t ParameterKindOfSemantic(const char* pszSemantic);
// Sampler state word to Direct3D values: address mode (bits 0-3 U, 4-7 V, 8-11 W) and filter
// (12-15 magnification, 16-19 minification, 20-23 mip).
uint32_t SamplerAddressMode(uint32_t nCode);
uint32_t SamplerFilter(uint32_t nCode);

// One list of a pack entry whose records lie within nEntryBytes of the entry (the pack reader
// checked that); each record is read again with ReadQsxrParameterRecord.
struct ShaderCodeParameters {
  const DWORD* pCode;  // null: no shader of this kind
  const uint8_t* pEntry;
  size_t nEntryBytes;
  const uint8_t* pRecords;
  uint32_t nCount;
};

// Builds both parameter chains of a shader into one block of the shader parameter heap. The
// block (null when nothing was built or the heap has no room) and the two list heads.
void* BuildShaderParameters(const ShaderCodeParameters& vertex, const ShaderCodeParameters& pixel,
                            IShaderParameter** ppVertexHead, IShaderParameter** ppPixelHead);
void FreeShaderParameters(void* pBlock);

// The shader parameter heap: a first-fit block heap over engine memory (set up by the shader
// module). Parameters are named by 32-bit handles (offset in the heap's block + 1, 0 null).
bool SetupShaderParameterHeap(uint32_t nBytes, uint32_t nAlignment);
void FinalizeShaderParameterHeap();
void* AllocateShaderParameterBlock(uint32_t nBytes);
void FreeShaderParameterBlock(void* pBlock);
// Free bytes, largest free block and the heap's usable size.
void GetShaderParameterHeapInfo(uint32_t* pFree, uint32_t* pLargest, uint32_t* pSize);
uint32_t ParameterHandle(const IShaderParameter* p);
IShaderParameter* ParameterFromHandle(uint32_t nHandle);

}  // namespace QX::Shader
