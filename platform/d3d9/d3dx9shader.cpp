/*
 * Finds the constant table embedded in compiled shader code and turns it into a reference-counted
 * object that can be queried by index, name or handle. The entry functions clear the output and
 * have CheckAnyKind measure the code, then FindTable walks the tokens to the table comment and
 * ParseTable copies what it needs out of it. The object keeps no pointer into the shader code.
 * Handles and description pointers refer to storage inside the object and die with its last
 * Release.
 */
#include "d3d9/d3dx9shader.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "d3d9/sim.h"

namespace {

constexpr uint32_t kCtab = 0x42415443u;  // "CTAB"

uint32_t Read32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Read16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// desc.Name and desc.DefaultValue point into this element's own name and defaultValue, so a copied
// element would still point at the original.
struct SConstant {
  std::string name;
  D3DXCONSTANT_DESC desc{};
  std::vector<uint8_t> defaultValue;
};

class CConstantTable final : public ID3DXConstantTable {
public:
  ULONG AddRef() override { return ++m_nRef; }
  ULONG Release() override {
    const ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Creator = m_creator.c_str();
    pDesc->Version = m_dwVersion;
    pDesc->Constants = static_cast<UINT>(m_constants.size());
    return D3D_OK;
  }
  D3DXHANDLE GetConstant(D3DXHANDLE hParent, UINT uIndex) override {
    if (hParent || uIndex >= m_constants.size()) return nullptr;
    return Handle(&m_constants[uIndex]);
  }
  D3DXHANDLE GetConstantByName(D3DXHANDLE hParent, const char* pszName) override {
    if (hParent || !pszName) return nullptr;
    for (const SConstant& c : m_constants)
      if (c.name == pszName) return Handle(&c);
    return nullptr;
  }
  HRESULT GetConstantDesc(D3DXHANDLE h, D3DXCONSTANT_DESC* pDesc, UINT* pCount) override {
    const SConstant* c = Find(h);
    if (!c || !pCount) return D3DERR_INVALIDCALL;
    // With a null pDesc or no room nothing is copied, but *pCount still becomes 1, so a caller can
    // ask for the count first.
    if (pDesc && *pCount >= 1) {
      *pDesc = c->desc;
      *pCount = 1;
    } else {
      *pCount = 1;
    }
    return D3D_OK;
  }
  UINT GetSamplerIndex(D3DXHANDLE h) override {
    const SConstant* c = Find(h);
    if (!c || c->desc.RegisterSet != D3DXRS_SAMPLER) return static_cast<UINT>(-1);
    return c->desc.RegisterIndex;
  }

  // Must not be resized once ParseTable has filled it: handles are the addresses of these
  // elements.
  std::vector<SConstant> m_constants;
  std::string m_creator;
  DWORD m_dwVersion = 0;

private:
  ~CConstantTable() override = default;
  static D3DXHANDLE Handle(const SConstant* p) { return reinterpret_cast<D3DXHANDLE>(p); }
  // Compares addresses without dereferencing h, so a null or foreign handle just finds nothing. A
  // name string has to go through GetConstantByName first.
  const SConstant* Find(D3DXHANDLE h) const {
    for (const SConstant& c : m_constants)
      if (Handle(&c) == h) return &c;
    return nullptr;
  }
  std::atomic<ULONG> m_nRef{1};
};

// A NUL-terminated string at offset within the block, or false.
bool ReadString(const uint8_t* pBlock, size_t nSize, uint32_t nOffset, std::string* pOut) {
  if (nOffset >= nSize) return false;
  const void* pEnd = std::memchr(pBlock + nOffset, 0, nSize - nOffset);
  if (!pEnd) return false;
  pOut->assign(reinterpret_cast<const char*>(pBlock + nOffset),
               static_cast<const uint8_t*>(pEnd) - (pBlock + nOffset));
  return true;
}

// The "CTAB" data (after the FOURCC), nSize bytes.
CConstantTable* ParseTable(const uint8_t* p, size_t nSize) {
  if (nSize < 28) return nullptr;
  const uint32_t nHeader = Read32(p), nCreator = Read32(p + 4), nVersion = Read32(p + 8);
  const uint32_t nCount = Read32(p + 12), nInfo = Read32(p + 16);
  if (nHeader < 28 || nHeader > nSize) return nullptr;
  // Computed in 64 bits because the product can wrap in 32: 0x10000000 records of 20 bytes would
  // come out as 0x40000000. The check also bounds nCount before the resize below.
  if (static_cast<uint64_t>(nInfo) + static_cast<uint64_t>(nCount) * 20 > nSize) return nullptr;
  auto* t = new CConstantTable();
  t->m_dwVersion = nVersion;
  if (nCreator && !ReadString(p, nSize, nCreator, &t->m_creator)) {
    // The destructor is private, so a half-built table is dropped through Release; its count
    // starts at 1.
    t->Release();
    return nullptr;
  }
  t->m_constants.resize(nCount);
  for (uint32_t i = 0; i < nCount; ++i) {
    const uint8_t* r = p + nInfo + static_cast<size_t>(i) * 20;
    SConstant& c = t->m_constants[i];
    const uint32_t nType = Read32(r + 12), nDefault = Read32(r + 16);
    const uint16_t nSet = Read16(r + 4);
    if (!ReadString(p, nSize, Read32(r), &c.name) || nSet > D3DXRS_SAMPLER ||
        static_cast<uint64_t>(nType) + 16 > nSize) {
      t->Release();
      return nullptr;
    }
    const uint8_t* ty = p + nType;
    c.desc.RegisterSet = static_cast<D3DXREGISTER_SET>(nSet);
    c.desc.RegisterIndex = Read16(r + 6);
    c.desc.RegisterCount = Read16(r + 8);
    c.desc.Class = static_cast<D3DXPARAMETER_CLASS>(Read16(ty));
    c.desc.Type = static_cast<D3DXPARAMETER_TYPE>(Read16(ty + 2));
    c.desc.Rows = Read16(ty + 4);
    c.desc.Columns = Read16(ty + 6);
    c.desc.Elements = Read16(ty + 8);
    c.desc.StructMembers = Read16(ty + 10);
    // Elements 0 counts as one: a 4 x 4 matrix gives 64 bytes, an array of two gives 128. Only the
    // stored Bytes is capped; the range check of the default uses the full 64-bit value.
    const uint64_t nBytes = 4ull * c.desc.Rows * c.desc.Columns * (c.desc.Elements ? c.desc.Elements : 1u);
    c.desc.Bytes = nBytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UINT>(nBytes);
    if (nDefault) {
      if (static_cast<uint64_t>(nDefault) + nBytes > nSize) {
        t->Release();
        return nullptr;
      }
      c.defaultValue.assign(p + nDefault, p + nDefault + nBytes);
    }
  }
  for (SConstant& c : t->m_constants) {
    c.desc.Name = c.name.c_str();
    c.desc.DefaultValue = c.defaultValue.empty() ? nullptr : c.defaultValue.data();
  }
  return t;
}

// nDwords: the checked length of the code.
HRESULT FindTable(const uint8_t* pCode, size_t nDwords, LPD3DXCONSTANTTABLE* ppTable) {
  size_t i = 1;
  while (i + 1 < nDwords) {
    const uint32_t t = Read32(pCode + i * 4);
    if ((t & 0xFFFFu) == 0xFFFEu) {
      // The length counts the DWORDs after the token, FOURCC included. For 0x0009FFFE n is 9:
      // ParseTable gets 8 DWORDs, 32 bytes, while a comment of another kind is skipped by 10.
      const size_t n = (t >> 16) & 0x7FFFu;
      if (n >= 1 && Read32(pCode + (i + 1) * 4) == kCtab) {
        CConstantTable* pTable = ParseTable(pCode + (i + 2) * 4, (n - 1) * 4);
        if (!pTable) return D3DXERR_INVALIDDATA;
        *ppTable = pTable;
        return D3D_OK;
      }
      i += 1 + n;
    } else {
      // Bits 24 to 27 give the DWORDs that follow an instruction: 0x03000002 has 3, so the walk
      // moves on by 4.
      i += 1 + ((t >> 24) & 0xFu);
    }
  }
  return D3DXERR_INVALIDDATA;  // no table
}

size_t CheckAnyKind(const DWORD* pCode, size_t nDwords) {
  if (!pCode || nDwords < 1) return 0;
  // Only this exact first DWORD selects the vertex rules; every other value is checked as pixel
  // code. Callers treat a result of 0 as refused.
  const uint32_t nKind = pCode[0] == 0xFFFE0300u ? d3d9sim::kVertexShaderCode : d3d9sim::kPixelShaderCode;
  return d3d9sim::CheckShaderCode(pCode, nDwords, nKind);
}

}  // namespace

HRESULT D3DXGetShaderConstantTableEx(const DWORD* pFunction, DWORD, LPD3DXCONSTANTTABLE* ppTable) {
  if (!ppTable) return D3DERR_INVALIDCALL;
  *ppTable = nullptr;
  // The plain function forwards here, so one injected failure under this name covers both entry
  // points.
  if (HRESULT hr = d3d9sim::TakeInjectedFailure("D3DXGetShaderConstantTable"); FAILED(hr)) return hr;
  const size_t n = CheckAnyKind(pFunction, d3d9sim::kMaxShaderDwords);
  if (n == 0) return D3DERR_INVALIDCALL;
  return FindTable(reinterpret_cast<const uint8_t*>(pFunction), n, ppTable);
}

HRESULT D3DXGetShaderConstantTable(const DWORD* pFunction, LPD3DXCONSTANTTABLE* ppTable) {
  return D3DXGetShaderConstantTableEx(pFunction, 0, ppTable);
}

namespace d3dxsim {
HRESULT GetShaderConstantTableSized(const void* pCode, size_t nBytes, LPD3DXCONSTANTTABLE* ppTable) {
  if (!ppTable) return D3DERR_INVALIDCALL;
  *ppTable = nullptr;
  // The code is read as a DWORD array, hence whole DWORDs and an aligned pointer. The caller's
  // size, not kMaxShaderDwords, bounds the check here.
  if (!pCode || nBytes % 4 != 0 || reinterpret_cast<uintptr_t>(pCode) % 4 != 0) return D3DERR_INVALIDCALL;
  const size_t n = CheckAnyKind(static_cast<const DWORD*>(pCode), nBytes / 4);
  if (n == 0) return D3DERR_INVALIDCALL;
  return FindTable(static_cast<const uint8_t*>(pCode), n, ppTable);
}
}  // namespace d3dxsim
