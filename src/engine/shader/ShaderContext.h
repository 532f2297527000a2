// Shader contexts and the shader store. A shader context is a reference-counted object named by
// a 32-bit id holding a vertex shader, a pixel shader, an optional vertex declaration and two
// lists of named parameters. The store keeps every context in one block sized at start-up or in
// one of 16 built-in slots (0xFFFFFFF0 to 0xFFFFFFFF, always found, always empty); the shader
// module files each registration under one of 256 groups so a pack's shaders go together.
#pragma once
#include <atomic>
#include <cstdint>

#include "engine/draw/EngineSync.h"
#include "engine/draw/Request.h"
#include "engine/texture/ContextStore.h"
#include "engine/texture/IdRegistry.h"
#include "win32/types.h"

class IDirect3DDevice9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexBuffer9;

namespace QX::Shader {

class IShaderParameter;
struct QsxrEntry;

class IShaderContext {
public:
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;
  virtual ~IShaderContext() = default;
  virtual HRESULT GetId(uint32_t* pId) = 0;
  virtual HRESULT Create(const QsxrEntry* pEntry, uint32_t nOption) = 0;
  virtual HRESULT ReleaseResources() = 0;
  virtual HRESULT SetVertexParameter(const char* pszName, const void* pValue) = 0;
  virtual HRESULT SetPixelParameter(const char* pszName, const void* pValue) = 0;
  virtual HRESULT SetPixelSampler(const char* pszName, uint32_t nTextureId, uint32_t nState, uint32_t nSecond,
                                  float fBias) = 0;
  virtual HRESULT WriteParameterValues(uint8_t** ppCursor) = 0;
  virtual HRESULT UploadParameterValues(const uint8_t* pBuffer) = 0;
  virtual HRESULT ComputeParameterSize() = 0;
  virtual HRESULT GetParameterSize(uint32_t* pSize) = 0;
  virtual HRESULT FindParameter(const char* pszName, IShaderParameter** ppOut) = 0;
  virtual HRESULT FindVertexParameterByKey(const char* pszKey, IShaderParameter** ppOut) = 0;
  virtual HRESULT FindPixelParameterByKey(const char* pszKey, IShaderParameter** ppOut) = 0;
  virtual int32_t Hook16(uint32_t nValue) = 0;
  virtual HRESULT Apply() = 0;
  virtual int32_t ReloadPixelShader(const char* pszPath) = 0;
  virtual HRESULT FindVertexParameter(const char* pszName, IShaderParameter** ppOut) = 0;
  virtual HRESULT FindPixelParameter(const char* pszName, IShaderParameter** ppOut) = 0;
  virtual HRESULT UploadVertexParameterValues(const uint8_t* pBuffer) = 0;
  virtual int32_t Hook22(uint32_t a, uint32_t b) = 0;
};

class ShaderContext : public IShaderContext {
public:
  ShaderContext() = default;
  explicit ShaderContext(uint32_t nId, int32_t nRef = 0) : m_nRef(nRef), m_nId(nId) {}
  int32_t AddRef() override { return m_nRef.fetch_add(1) + 1; }
  int32_t Release() override;
  HRESULT GetId(uint32_t* pId) override;
  HRESULT Create(const QsxrEntry*, uint32_t) override { return E_NOTIMPL; }
  HRESULT ReleaseResources() override { return E_NOTIMPL; }
  HRESULT SetVertexParameter(const char* pszName, const void* pValue) override;
  HRESULT SetPixelParameter(const char* pszName, const void* pValue) override;
  HRESULT SetPixelSampler(const char* pszName, uint32_t nTextureId, uint32_t nState, uint32_t nSecond,
                          float fBias) override;
  HRESULT WriteParameterValues(uint8_t** ppCursor) override;
  HRESULT UploadParameterValues(const uint8_t* pBuffer) override;
  HRESULT ComputeParameterSize() override;
  HRESULT GetParameterSize(uint32_t* pSize) override;
  HRESULT FindParameter(const char* pszName, IShaderParameter** ppOut) override;
  HRESULT FindVertexParameterByKey(const char* pszKey, IShaderParameter** ppOut) override;
  HRESULT FindPixelParameterByKey(const char* pszKey, IShaderParameter** ppOut) override;
  int32_t Hook16(uint32_t) override { return 1; }
  HRESULT Apply() override { return 1; }
  int32_t ReloadPixelShader(const char*) override { return 1; }
  HRESULT FindVertexParameter(const char* pszName, IShaderParameter** ppOut) override;
  HRESULT FindPixelParameter(const char* pszName, IShaderParameter** ppOut) override;
  HRESULT UploadVertexParameterValues(const uint8_t* pBuffer) override;
  int32_t Hook22(uint32_t, uint32_t) override { return 0; }

  int32_t GetRefCount() const { return m_nRef.load(); }
  std::atomic<int32_t>& RefCount() { return m_nRef; }
  IShaderParameter* GetVertexParameters() const { return m_pVertexParameters; }
  IShaderParameter* GetPixelParameters() const { return m_pPixelParameters; }

protected:
  std::atomic<int32_t> m_nRef{0};
  uint32_t m_nId = 0xFFFFFFFFu;
  uint32_t m_nParameterSize = 0;
  void* m_pParameterBlock = nullptr;
  IShaderParameter* m_pVertexParameters = nullptr;
  IShaderParameter* m_pPixelParameters = nullptr;
};

class ShaderContextConcrete final : public ShaderContext {};

class ShaderContextXenon final : public ShaderContext {
public:
  ShaderContextXenon() = default;
  explicit ShaderContextXenon(uint32_t nId) : ShaderContext(nId) {}
  ShaderContextXenon(uint32_t nId, int32_t nRef) : ShaderContext(nId, nRef) {}
  ~ShaderContextXenon() override;
  // Creates the two shaders from the entry's checked code and builds the parameters. 0, or
  // E_FAIL when the device refuses a shader (nothing is kept then).
  HRESULT Create(const QsxrEntry* pEntry, uint32_t nOption) override;
  HRESULT ReleaseResources() override;
  HRESULT UploadParameterValues(const uint8_t* pBuffer) override;
  HRESULT Apply() override;
  int32_t ReloadPixelShader(const char*) override { return 0; }

  IDirect3DVertexShader9* GetVertexShader() const { return m_pVertexShader; }
  IDirect3DPixelShader9* GetPixelShader() const { return m_pPixelShader; }
  IDirect3DVertexDeclaration9* GetDeclaration() const { return m_pDeclaration; }
  // The new declaration gains a reference, the old one loses one.
  void SetDeclaration(IDirect3DVertexDeclaration9* pDeclaration);
  // Sets both shaders on the device, then the declaration and streams of the format.
  void ApplyWithStreams(IDirect3DDevice9* pDevice, uint32_t nCode, IDirect3DVertexBuffer9* pBuffer, uint32_t nOffset);
  void ApplyWithStreamsComposite(IDirect3DDevice9* pDevice, uint32_t a, uint32_t b, IDirect3DVertexBuffer9* pBuffer,
                                 uint32_t nOffset);
  void ApplyWithStreams2(IDirect3DDevice9* pDevice, uint32_t a, uint32_t b, IDirect3DVertexBuffer9* pBuffer0,
                         uint32_t nOffset0, IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1);
  void ApplyWithStreams2Split(IDirect3DDevice9* pDevice, uint32_t nCode, IDirect3DVertexBuffer9* pBuffer0,
                              IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset);
  void ApplyWithStreams3(IDirect3DDevice9* pDevice, uint32_t a, uint32_t b, IDirect3DVertexBuffer9* pBuffer0,
                         uint32_t nOffset0, IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1,
                         IDirect3DVertexBuffer9* pBuffer2, uint32_t nOffset2);
  // As the two-stream form; stream 0 carries skinning data past its vertex kind (high four bits of a).
  void ApplyWithStreams2Extended(IDirect3DDevice9* pDevice, uint32_t a, uint32_t b, IDirect3DVertexBuffer9* pBuffer0,
                                 uint32_t nOffset0, IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1);

private:
  void SetShaders(IDirect3DDevice9* pDevice);
  IDirect3DVertexShader9* m_pVertexShader = nullptr;
  IDirect3DPixelShader9* m_pPixelShader = nullptr;
  int32_t m_anReservedA[2] = {-1, -1};
  int32_t m_anReservedB[3] = {0, 0, 0};
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
};

constexpr uint32_t kShaderBuiltInFirst = 0xFFFFFFF0u;
constexpr uint32_t kShaderBlockSize = 112;

class ShaderContextManager {
public:
  static ShaderContextManager& Get();
  void Setup(void* pBlocks, void* pNodes, uint32_t nCapacity);
  void Teardown();
  // 0 and the context, or 1 and null; no reference is added.
  int32_t Lookup(uint32_t nId, IShaderContext** ppOut);
  // The same with one more reference on the context found, taken in the same step as the look-up.
  int32_t LookupReferenced(uint32_t nId, IShaderContext** ppOut);
  // Null when the pool is empty or the id map cannot take the id (nothing is kept then).
  ShaderContextXenon* CreateContext(uint32_t nId);
  // The same with one reference from the start; E_FAIL when none could be made.
  HRESULT CreateContextReferenced(uint32_t nId, ShaderContextXenon** ppOut);
  // The id's context with one more reference (*pbCreated false), or a new one holding one
  // reference (*pbCreated true), in one step. Ids below the built-in range only.
  ShaderContextXenon* FindOrCreateReferenced(uint32_t nId, bool* pbCreated);
  // Drops one reference; at 0 the id is gone from the map in the same step. The count left.
  int32_t DropReference(IShaderContext* pContext, uint32_t nId);
  void ReturnContext(IShaderContext* pContext);
  uint32_t GetTakenCount() const { return m_store.GetTakenCount(); }
  uint32_t GetCapacity() const { return m_store.GetCapacity(); }
  // 32-bit handles of contexts (0 null) for records kept in model data.
  uint32_t HandleOf(const IShaderContext* p) const;
  IShaderContext* FromHandle(uint32_t nHandle);

private:
  ShaderContextManager();
  void* Slot(uint32_t n) { return m_aSlots + static_cast<size_t>(n) * kShaderBlockSize; }
  bool IsBuiltIn(const void* p) const;

  QX::Texture::ContextStore m_store;
  alignas(16) unsigned char m_aSlots[16 * kShaderBlockSize];
};

// The shader module: the parameter heap, the store's block and the group table.
class ShaderImplement {
public:
  static ShaderImplement& Get();
  // 1, or 0 when the block or the heap cannot be had.
  int32_t Initialize(uint32_t nHeapSize, uint32_t nCapacity);
  // 0 when it was not initialised, else 1.
  int32_t Finalize();
  bool IsInitialized() const { return m_pBlock != nullptr; }
  // Create-or-reference of the entry's id; filed under the group unless built-in.
  HRESULT RegisterShaderEntry(uint32_t nGroup, uint32_t nId, const QsxrEntry& entry, uint32_t nOption);
  void ReleaseGroup(uint32_t nGroup);
  void ReleaseAll();
  uint32_t GetGroupCount(uint32_t nGroup);
  uint32_t GetGroupId(uint32_t nGroup, uint32_t n);
  int32_t GetRegisteredCount() const { return m_nRegistered.load(); }
  uint32_t GetCapacity() const { return m_nCapacity; }

private:
  void ReleaseEntry(const QX::Texture::GroupEntry* pEntry);
  void* m_pBlock = nullptr;
  std::atomic<int32_t> m_nRegistered{0};
  uint32_t m_nCapacity = 0;
  QX::Texture::GroupTable m_groups;
};

// Uploads the values captured in its buffer when it executes.
class RequestShaderApply final : public QX::Draw::RequestBase {
public:
  RequestShaderApply(uint32_t nId, const uint8_t* pValues) : m_nId(nId), m_pValues(pValues) {}
  int32_t Execute() override;

private:
  uint32_t m_nId;
  const uint8_t* m_pValues;
};

}  // namespace QX::Shader

int32_t QxShaderLookup(uint32_t nId, QX::Shader::IShaderContext** ppContext);
