/*
 * Turns the parameter records of a vertex and a pixel shader into objects that carry constants and
 * sampler settings from the queuing thread to the device. BuildShaderParameters walks the records
 * twice, first to size one heap block, then to construct the objects in it and link them into two
 * lists. WriteValue appends an object's value to a byte stream and UploadValue takes it out again;
 * the stream holds bare values, so both must visit the same parameters in the same order. The
 * blocks come from one lock-guarded heap, which must be set up before a build can get memory.
 */
#include "engine/shader/ShaderParameter.h"

#include <cstring>
#include <new>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "d3d9/d3dx9shader.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/EngineSync.h"
#include "engine/draw/Request.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureContextXenon.h"
#include "engine/system/TextureStore.h"

namespace QX::Shader {

namespace {

// The device parameters upload to: the render thread's, else the engine's.
IDirect3DDevice9* UploadDevice() {
  if (IDirect3DDevice9* p = QX::Draw::GetRenderDevice()) return p;
  return QX::System::DeviceState::Get().GetDevice();
}

uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A NUL-terminated string at the offset, within the bytes.
const char* StringAt(const uint8_t* pEntry, size_t nBytes, uint32_t nOffset) {
  // The terminator must lie inside the entry, so a later strlen cannot run past it. In a 100-byte
  // entry, offset 96 leaves room for three characters and the NUL.
  if (nOffset >= nBytes) return nullptr;
  if (!std::memchr(pEntry + nOffset, 0, nBytes - nOffset)) return nullptr;
  return reinterpret_cast<const char*>(pEntry + nOffset);
}

// Slots are multiples of 16, so objects placed one after another keep the alignment their float
// arrays ask for: 20 becomes 32, 32 stays 32.
size_t Round16(size_t n) { return (n + 15) & ~static_cast<size_t>(15); }

// Object size of a kind in the block.
size_t KindSize(int32_t nKind, bool bVertex) {
  // These cases must match Construct: a kind it refuses counts 0, and too small a size would make
  // neighbouring objects overlap.
  switch (nKind) {
    case kParamVector:
      return Round16(bVertex ? sizeof(ParameterVertexCustomVector4) : sizeof(ParameterPixelCustomVector4));
    case kParamMatrix:
      return Round16(bVertex ? sizeof(ParameterVertexCustomMatrix) : sizeof(ParameterPixelCustomMatrix));
    case kParamSampler:
      return Round16(sizeof(ParameterCustomSampler));
    case kParamLocalProjection:
      return bVertex ? Round16(sizeof(ParameterLocalProjection)) : 0;
    case kParamLocalWorld:
      return bVertex ? Round16(sizeof(ParameterLocalWorld)) : 0;
    default:
      return 0;
  }
}

int32_t Classify(ID3DXConstantTable* pTable, const char* pszName, const char* pszSemantic, bool bVertex) {
  const int32_t nSemantic = ParameterKindOfSemantic(pszSemantic);
  if (!pTable) return -1;
  D3DXHANDLE h = pTable->GetConstantByName(nullptr, pszName);
  if (!h) return -1;
  // Pixel shaders have no built-in matrices.
  if (nSemantic >= 0) return bVertex ? nSemantic : -1;
  D3DXCONSTANT_DESC d{};
  UINT n = 1;
  if (FAILED(pTable->GetConstantDesc(h, &d, &n)) || n == 0) return -1;
  if (bVertex) {
    if (d.Class == D3DXPC_SCALAR || d.Class == D3DXPC_VECTOR) return kParamVector;
    if (d.Class == D3DXPC_MATRIX_ROWS || d.Class == D3DXPC_MATRIX_COLUMNS) return kParamMatrix;
    return -1;
  }
  // D3DX numbers its types in order: float, then textures, then samplers. After this range check,
  // one comparison with D3DXPT_SAMPLER is enough to pick out the samplers.
  if (d.Type != D3DXPT_FLOAT && (d.Type < D3DXPT_TEXTURE || d.Type > D3DXPT_SAMPLERCUBE)) return -1;
  if (d.Type >= D3DXPT_SAMPLER) return kParamSampler;
  if (d.Class == D3DXPC_MATRIX_ROWS || d.Class == D3DXPC_MATRIX_COLUMNS) return kParamMatrix;
  if (d.Class <= D3DXPC_VECTOR || d.Class == D3DXPC_OBJECT) return kParamVector;
  return -1;
}

// Builds in place at p, which must be 16-byte aligned with KindSize bytes free; the object is
// never to be passed to delete.
ShaderParameter* Construct(void* p, int32_t nKind, bool bVertex) {
  switch (nKind) {
    case kParamVector:
      return bVertex ? static_cast<ShaderParameter*>(new (p) ParameterVertexCustomVector4())
                     : new (p) ParameterPixelCustomVector4();
    case kParamMatrix:
      return bVertex ? static_cast<ShaderParameter*>(new (p) ParameterVertexCustomMatrix())
                     : new (p) ParameterPixelCustomMatrix();
    case kParamSampler:
      return new (p) ParameterCustomSampler();
    case kParamLocalProjection:
      return bVertex ? new (p) ParameterLocalProjection() : nullptr;
    case kParamLocalWorld:
      return bVertex ? new (p) ParameterLocalWorld() : nullptr;
    default:
      return nullptr;
  }
}

ID3DXConstantTable* OpenTable(const DWORD* pCode) {
  ID3DXConstantTable* p = nullptr;
  if (!pCode || FAILED(D3DXGetShaderConstantTableEx(pCode, D3DXCONSTTABLE_LARGEADDRESSAWARE, &p))) return nullptr;
  return p;
}

struct SList {
  const ShaderCodeParameters* pIn;
  ID3DXConstantTable* pTable;
  bool bVertex;
};

// --- the heap ---
EngineLock g_heapLock;
EngineBlockHeap g_heap;
void* g_pHeapBlock = nullptr;
uint32_t g_nHeapBytes = 0;

void EnsureHeapLock() {
  static const bool s_bDone = [] {
    g_heapLock.Init();
    return true;
  }();
  (void)s_bDone;
}

}  // namespace

bool ReadQsxrParameterRecord(const uint8_t* pEntry, size_t nEntryBytes, const uint8_t* pRecord,
                             QsxrParameterItem* pOut) {
  if (!pEntry || !pRecord || !pOut || pRecord < pEntry ||
      static_cast<size_t>(pRecord - pEntry) + kQsxrParameterRecordSize > nEntryBytes)
    return false;
  const char* pszName = StringAt(pEntry, nEntryBytes, Read32(pRecord));
  const uint32_t nSemantic = Read32(pRecord + 8);
  const char* pszSemantic = nSemantic ? StringAt(pEntry, nEntryBytes, nSemantic) : "";
  const uint32_t nValues = Read32(pRecord + 4);
  const uint32_t nCount = Read32(pRecord + 0x14);
  if (!pszName || !pszSemantic || nValues > nEntryBytes) return false;
  const size_t nLeft = nEntryBytes - nValues;
  // Widened because a count of 0x40000001 times 4 would wrap to 4 in 32 bits. With values at 160
  // in a 200-byte entry, a count of 10 passes and 11 is refused.
  if (static_cast<uint64_t>(nCount) * 4 > nLeft) return false;
  pOut->pszName = pszName;
  pOut->pszSemantic = pszSemantic;
  pOut->pValues = pEntry + nValues;
  pOut->nValueBytes = static_cast<uint32_t>(nLeft < 64 ? nLeft : 64);
  pOut->nCount = nCount;
  return true;
}

// --- parameters ---

HRESULT ShaderParameter::Init(ID3DXConstantTable* pTable, const char* pszName, const char* pszSemantic) {
  if (!pTable) return E_FAIL;
  D3DXHANDLE h = pTable->GetConstantByName(nullptr, pszName);
  if (!h) return E_FAIL;
  D3DXCONSTANT_DESC d{};
  UINT n = 1;
  if (FAILED(pTable->GetConstantDesc(h, &d, &n))) return E_FAIL;
  // Only the pointers are kept, so both strings must live as long as the parameter; the builder
  // passes copies inside the same block.
  m_pszName = pszName;
  m_pszSemantic = pszSemantic ? pszSemantic : "";
  m_nRegister = d.RegisterIndex;
  m_nClass = d.Class;
  m_nRows = d.Rows;
  m_nColumns = d.Columns;
  return 0;
}

HRESULT ParameterCustomSampler::Init(ID3DXConstantTable* pTable, const char* pszName, const char* pszSemantic) {
  if (FAILED(ShaderParameter::Init(pTable, pszName, pszSemantic))) return E_FAIL;
  // The device's texture and sampler calls take a sampler index, so it replaces the register
  // stored by the base class.
  const UINT n = pTable->GetSamplerIndex(pTable->GetConstantByName(nullptr, pszName));
  if (n == static_cast<UINT>(-1)) return E_FAIL;
  m_nRegister = n;
  return 0;
}

HRESULT ParameterCustomVector4::SetValue(const void* pSource) {
  if (!pSource) return E_INVALIDARG;
  std::memcpy(m_afValue, pSource, 16);
  return 0;
}
HRESULT ParameterCustomVector4::WriteValue(uint8_t** ppCursor) {
  std::memcpy(*ppCursor, m_afValue, 16);
  *ppCursor += 16;
  return 0;
}
HRESULT ParameterVertexCustomVector4::UploadValue(const uint8_t** ppCursor) {
  float v[4];
  // The cursor moves on even when there is no device, because the next parameter's value starts
  // right behind this one. Copying to a local array removes any alignment demand on the stream.
  std::memcpy(v, *ppCursor, 16);
  *ppCursor += 16;
  if (IDirect3DDevice9* d = UploadDevice()) d->SetVertexShaderConstantF(m_nRegister, v, 1);
  return 0;
}
HRESULT ParameterPixelCustomVector4::UploadValue(const uint8_t** ppCursor) {
  float v[4];
  std::memcpy(v, *ppCursor, 16);
  *ppCursor += 16;
  if (IDirect3DDevice9* d = UploadDevice()) d->SetPixelShaderConstantF(m_nRegister, v, 1);
  return 0;
}

HRESULT ParameterCustomMatrix::SetValue(const void* pSource) {
  if (!pSource) return E_INVALIDARG;
  std::memcpy(m_afValue, pSource, 64);
  return 0;
}
HRESULT ParameterCustomMatrix::WriteValue(uint8_t** ppCursor) {
  std::memcpy(*ppCursor, m_afValue, 64);
  *ppCursor += 64;
  return 0;
}

// The device copies registers as given, so the arrangement the shader expects is made here. pValue
// and pOut both need room for 16 floats; callers skip the upload when the count is 0.
uint32_t LayoutMatrixRegisters(uint32_t nClass, uint32_t nRows, uint32_t nColumns, const float* pValue, float* pOut) {
  const uint32_t r = nRows > 4 ? 4 : nRows, c = nColumns > 4 ? 4 : nColumns;
  std::memset(pOut, 0, 64);
  // A column-major matrix of 4 rows and 3 columns fills 3 registers; register 1 gets floats 1, 5,
  // 9 and 13.
  if (nClass == D3DXPC_MATRIX_COLUMNS) {
    // Register i holds column i of the value.
    for (uint32_t i = 0; i < c; ++i)
      for (uint32_t j = 0; j < r; ++j) pOut[i * 4 + j] = pValue[j * 4 + i];
    return c;
  }
  // With four columns each row is already a whole register. Narrower rows lie packed in the value,
  // so a 3x3 matrix puts floats 3, 4 and 5 in register 1 and leaves its last component 0.
  if (c == 4) {
    std::memcpy(pOut, pValue, static_cast<size_t>(r) * 16);
    return r;
  }
  // Each register takes the next c floats of the value.
  for (uint32_t i = 0; i < r; ++i)
    for (uint32_t j = 0; j < c; ++j) pOut[i * 4 + j] = pValue[i * c + j];
  return r;
}

HRESULT ParameterVertexCustomMatrix::UploadValue(const uint8_t** ppCursor) {
  float v[16], out[16];
  std::memcpy(v, *ppCursor, 64);
  *ppCursor += 64;
  const uint32_t n = LayoutMatrixRegisters(m_nClass, m_nRows, m_nColumns, v, out);
  if (IDirect3DDevice9* d = UploadDevice(); d && n) d->SetVertexShaderConstantF(m_nRegister, out, n);
  return 0;
}
HRESULT ParameterPixelCustomMatrix::UploadValue(const uint8_t** ppCursor) {
  float v[16], out[16];
  std::memcpy(v, *ppCursor, 64);
  *ppCursor += 64;
  const uint32_t n = LayoutMatrixRegisters(m_nClass, m_nRows, m_nColumns, v, out);
  if (IDirect3DDevice9* d = UploadDevice(); d && n) d->SetPixelShaderConstantF(m_nRegister, out, n);
  return 0;
}

int32_t ParameterKindOfSemantic(const char* pszSemantic) {
  if (!pszSemantic) return -1;
  // The terminator is compared too, so the whole text must match, case included:
  // MATRIX_LOCAL_WORLD2 would give -1.
  if (std::strncmp(pszSemantic, "MATRIX_WORLDVIEWPROJECTION", 256) == 0) return kParamLocalProjection;
  if (std::strncmp(pszSemantic, "MATRIX_LOCAL_WORLD", 256) == 0) return kParamLocalWorld;
  return -1;
}

HRESULT ParameterLocalWorld::WriteValue(uint8_t** ppCursor) {
  // Read at the time of writing, so later changes to the current matrix do not reach the queued
  // value. Without one, zeros keep the 64 bytes UploadValue will consume.
  const QX::QxMatrix* m = QX::QxMatrixCurrent();
  if (m) std::memcpy(*ppCursor, m, 64);
  else std::memset(*ppCursor, 0, 64);
  *ppCursor += 64;
  return 0;
}
HRESULT ParameterLocalProjection::WriteValue(uint8_t** ppCursor) {
  QX::QxMatrix* m = QX::QxMatrixCurrent();
  if (!m) return ParameterLocalWorld::WriteValue(ppCursor);
  // The product is formed in the current matrix itself, so it is saved here and put back after the
  // copy; otherwise the next parameter would start from the projected matrix.
  const QX::QxMatrix saved = *m;
  QX::QxViewStateMultiplyViewProjection();
  std::memcpy(*ppCursor, m, 64);
  *m = saved;
  *ppCursor += 64;
  return 0;
}
HRESULT ParameterLocalWorld::UploadValue(const uint8_t** ppCursor) {
  float v[16], out[16];
  std::memcpy(v, *ppCursor, 64);
  *ppCursor += 64;
  const uint32_t n = LayoutMatrixRegisters(m_nClass, m_nRows, m_nColumns, v, out);
  if (IDirect3DDevice9* d = UploadDevice(); d && n) d->SetVertexShaderConstantF(m_nRegister, out, n);
  return 0;
}

HRESULT ParameterCustomSampler::SetValues4(uint32_t nTextureId, uint32_t nState, uint32_t nSecond, float fBias) {
  m_anValue[0] = nState;
  m_anValue[1] = nSecond;
  m_anValue[2] = nTextureId;
  std::memcpy(&m_anValue[3], &fBias, 4);
  return 0;
}
HRESULT ParameterCustomSampler::WriteValue(uint8_t** ppCursor) {
  std::memcpy(*ppCursor, m_anValue, 16);
  *ppCursor += 16;
  return 0;
}

uint32_t SamplerAddressMode(uint32_t nCode) {
  // In Direct3D's numbering 1 is wrap, 2 mirror, 3 clamp, 4 border and 5 mirror once, so code 3
  // gives clamp. Higher bits are dropped: code 11 also reads as 3.
  static const uint32_t kModes[8] = {1, 2, 4, 3, 5, 5, 4, 5};
  return kModes[nCode & 7];
}
uint32_t SamplerFilter(uint32_t nCode) {
  // Direct3D's values are point 1, linear 2 and anisotropic 3, so code 0 means linear. Only the
  // lower two bits of a field count.
  static const uint32_t kFilters[4] = {2, 1, 1, 3};
  return kFilters[nCode & 3];
}

HRESULT ParameterCustomSampler::UploadValue(const uint8_t** ppCursor) {
  uint32_t v[4];
  std::memcpy(v, *ppCursor, 16);
  *ppCursor += 16;
  IDirect3DDevice9* d = UploadDevice();
  if (!d) return 0;
  QX::Texture::ITextureContext* pContext = nullptr;
  IDirect3DBaseTexture9* pTexture = nullptr;
  // Lookup answers 0 on success. An unknown id or another type of context leaves pTexture null,
  // and SetTexture then unbinds the previous texture.
  if (QX::Texture::TextureContextManager::Get().Lookup(v[2], &pContext) == 0) {
    if (auto* p = dynamic_cast<QX::Texture::TextureContextCommonXenon*>(pContext)) pTexture = p->GetNativeTexture();
  }
  const DWORD s = m_nRegister;
  const uint32_t w = v[0];
  d->SetTexture(s, pTexture);
  // Example: w = 0x00010033 gives linear magnification, point minification, clamped U and V and
  // wrapped W. The anisotropy field is 0 there, and the added 1 makes it 1.
  d->SetSamplerState(s, D3DSAMP_MAGFILTER, SamplerFilter((w >> 12) & 0xF));
  d->SetSamplerState(s, D3DSAMP_MINFILTER, SamplerFilter((w >> 16) & 0xF));
  d->SetSamplerState(s, D3DSAMP_MIPFILTER, SamplerFilter((w >> 20) & 0xF));
  d->SetSamplerState(s, D3DSAMP_MAXANISOTROPY, ((w >> 24) & 0xF) + 1);
  // Direct3D expects the float's bits in the DWORD, so the word is passed on without a numeric
  // conversion.
  d->SetSamplerState(s, D3DSAMP_MIPMAPLODBIAS, v[3]);
  d->SetSamplerState(s, D3DSAMP_ADDRESSU, SamplerAddressMode(w & 0xF));
  d->SetSamplerState(s, D3DSAMP_ADDRESSV, SamplerAddressMode((w >> 4) & 0xF));
  d->SetSamplerState(s, D3DSAMP_ADDRESSW, SamplerAddressMode((w >> 8) & 0xF));
  return 0;
}

// --- the builder ---

void* BuildShaderParameters(const ShaderCodeParameters& vertex, const ShaderCodeParameters& pixel,
                            IShaderParameter** ppVertexHead, IShaderParameter** ppPixelHead) {
  if (ppVertexHead) *ppVertexHead = nullptr;
  if (ppPixelHead) *ppPixelHead = nullptr;
  SList lists[2] = {{&vertex, OpenTable(vertex.pCode), true}, {&pixel, OpenTable(pixel.pCode), false}};
  size_t nObjects[2] = {0, 0}, nStrings = 0;
  for (SList& l : lists) {
    const ShaderCodeParameters& in = *l.pIn;
    for (uint32_t i = 0; i < in.nCount; ++i) {
      QsxrParameterItem it;
      if (!ReadQsxrParameterRecord(in.pEntry, in.nEntryBytes, in.pRecords + static_cast<size_t>(i) * 32, &it)) continue;
      // A kind of -1 adds no object bytes, yet the strings of each readable record are counted.
      // The total is therefore an upper bound that the second pass cannot exceed.
      nObjects[l.bVertex ? 0 : 1] += KindSize(Classify(l.pTable, it.pszName, it.pszSemantic, l.bVertex), l.bVertex);
      nStrings += std::strlen(it.pszName) + 1 + std::strlen(it.pszSemantic) + 1;
    }
  }
  const size_t nTotal = nObjects[0] + nObjects[1] + nStrings;
  uint8_t* pBlock = nullptr;
  if (nTotal != 0 && nTotal < 0xFFFF0000u) pBlock = static_cast<uint8_t*>(AllocateShaderParameterBlock(static_cast<uint32_t>(nTotal)));
  if (pBlock) {
    uint8_t* pObject = pBlock;
    char* pString = reinterpret_cast<char*>(pBlock + nObjects[0] + nObjects[1]);
    for (SList& l : lists) {
      const ShaderCodeParameters& in = *l.pIn;
      IShaderParameter* pHead = nullptr;
      IShaderParameter* pLast = nullptr;
      for (uint32_t i = 0; i < in.nCount; ++i) {
        QsxrParameterItem it;
        if (!ReadQsxrParameterRecord(in.pEntry, in.nEntryBytes, in.pRecords + static_cast<size_t>(i) * 32, &it))
          continue;
        const int32_t nKind = Classify(l.pTable, it.pszName, it.pszSemantic, l.bVertex);
        // pObject and pString advance only once Init has succeeded, so the slot of a refused
        // record is built over by the next.
        ShaderParameter* p = Construct(pObject, nKind, l.bVertex);
        if (!p) continue;
        const size_t nName = std::strlen(it.pszName) + 1, nSemantic = std::strlen(it.pszSemantic) + 1;
        std::memcpy(pString, it.pszName, nName);
        std::memcpy(pString + nName, it.pszSemantic, nSemantic);
        if (FAILED(p->Init(l.pTable, pString, pString + nName))) {
          p->~ShaderParameter();
          continue;
        }
        pString += nName + nSemantic;
        uint32_t nSize = 0;
        p->GetValueSize(&nSize);
        // Initial values are taken only if the entry has enough bytes left for the whole value;
        // otherwise the zeros from construction stay. Parameters without settable storage answer
        // E_NOTIMPL, which is ignored.
        if (nKind != kParamSampler && it.nValueBytes >= nSize) p->SetValue(it.pValues);
        if (pLast) pLast->m_pNext = p;
        else pHead = p;
        pLast = p;
        pObject += KindSize(nKind, l.bVertex);
      }
      if (l.bVertex && ppVertexHead) *ppVertexHead = pHead;
      if (!l.bVertex && ppPixelHead) *ppPixelHead = pHead;
    }
  }
  for (SList& l : lists)
    if (l.pTable) l.pTable->Release();
  return pBlock;
}

void FreeShaderParameters(void* pBlock) {
  // No destructors run, since a parameter owns nothing outside the block. Both lists are dead
  // afterwards.
  if (pBlock) FreeShaderParameterBlock(pBlock);
}

// --- the heap ---

bool SetupShaderParameterHeap(uint32_t nBytes, uint32_t nAlignment) {
  EnsureHeapLock();
  void* p = QX::EngineMemory::Get().Allocate(nBytes, nAlignment);
  if (!p) return false;
  EngineLockGuard g(g_heapLock);
  // The block it had stays allocated until the heap is finalised (one block a set-up).
  void* pOld = g_pHeapBlock;
  g_heap.Init(16);
  g_heap.Attach(p, nBytes);
  g_pHeapBlock = p;
  g_nHeapBytes = nBytes;
  // The heap already works on the new block here. Parameters and handles made from the earlier one
  // are dead from now on.
  if (pOld) QX::EngineMemory::Get().Free(pOld);
  return true;
}

void FinalizeShaderParameterHeap() {
  EnsureHeapLock();
  EngineLockGuard g(g_heapLock);
  // The heap lets go of its memory before that memory is freed. Until the next set-up, allocations
  // answer null and frees are ignored.
  g_heap.Attach(nullptr, 0);
  if (g_pHeapBlock) QX::EngineMemory::Get().Free(g_pHeapBlock);
  g_pHeapBlock = nullptr;
  g_nHeapBytes = 0;
}

void* AllocateShaderParameterBlock(uint32_t nBytes) {
  EnsureHeapLock();
  EngineLockGuard g(g_heapLock);
  return g_pHeapBlock ? g_heap.Allocate(nBytes, 0) : nullptr;
}

void FreeShaderParameterBlock(void* pBlock) {
  EnsureHeapLock();
  EngineLockGuard g(g_heapLock);
  if (pBlock && g_pHeapBlock) g_heap.Free(pBlock);
}

void GetShaderParameterHeapInfo(uint32_t* pFree, uint32_t* pLargest, uint32_t* pSize) {
  EnsureHeapLock();
  EngineLockGuard g(g_heapLock);
  uint32_t f = 0, l = 0;
  if (g_pHeapBlock) g_heap.Statistics(&f, &l);
  if (pFree) *pFree = f;
  if (pLargest) *pLargest = l;
  if (pSize) *pSize = g_pHeapBlock ? g_heap.GetUsableSize() : 0;
}

uint32_t ParameterHandle(const IShaderParameter* p) {
  const auto* b = static_cast<const uint8_t*>(g_pHeapBlock);
  const auto* q = reinterpret_cast<const uint8_t*>(p);
  // Offset 0x40 gives handle 0x41; the added 1 keeps an object at the block's very start apart
  // from the null handle.
  if (!p || !b || q < b || q >= b + g_nHeapBytes) return 0;
  return static_cast<uint32_t>(q - b) + 1;
}

IShaderParameter* ParameterFromHandle(uint32_t nHandle) {
  // Only the range is checked, so the handle must come from ParameterHandle and its parameter must
  // still exist.
  if (!nHandle || !g_pHeapBlock || nHandle > g_nHeapBytes) return nullptr;
  return reinterpret_cast<IShaderParameter*>(static_cast<uint8_t*>(g_pHeapBlock) + (nHandle - 1));
}

}  // namespace QX::Shader
