// Shader helpers of the D3DX 9 stand-in: the constant table of compiled shader code. The table
// is the code's "CTAB" comment block (the comment's first DWORD is the FOURCC "CTAB"; offsets
// inside it count from the DWORD after the FOURCC): a 28-byte header (size, creator, version,
// constant count, constant-information offset, flags, target), 20-byte constant records (name
// offset, register set, register index, register count, reserved, type offset, default offset)
// and 16-byte type records (class, type, rows, columns, elements, structure members, member
// offset). Every offset, count and name is read within the comment; a table that does not fit
// gives D3DXERR_INVALIDDATA and no object.
#pragma once
#include "d3d9/d3d9.h"

#ifndef D3DXERR_INVALIDDATA
#define D3DXERR_INVALIDDATA (static_cast<HRESULT>(0x88760B59u))
#endif
#define D3DXCONSTTABLE_LARGEADDRESSAWARE 0x20000u

using D3DXHANDLE = const char*;

enum D3DXREGISTER_SET : uint32_t { D3DXRS_BOOL = 0, D3DXRS_INT4 = 1, D3DXRS_FLOAT4 = 2, D3DXRS_SAMPLER = 3 };
enum D3DXPARAMETER_CLASS : uint32_t {
  D3DXPC_SCALAR = 0,
  D3DXPC_VECTOR = 1,
  D3DXPC_MATRIX_ROWS = 2,
  D3DXPC_MATRIX_COLUMNS = 3,
  D3DXPC_OBJECT = 4,
  D3DXPC_STRUCT = 5,
};
enum D3DXPARAMETER_TYPE : uint32_t {
  D3DXPT_VOID = 0,
  D3DXPT_BOOL = 1,
  D3DXPT_INT = 2,
  D3DXPT_FLOAT = 3,
  D3DXPT_STRING = 4,
  D3DXPT_TEXTURE = 5,
  D3DXPT_TEXTURE1D = 6,
  D3DXPT_TEXTURE2D = 7,
  D3DXPT_TEXTURE3D = 8,
  D3DXPT_TEXTURECUBE = 9,
  D3DXPT_SAMPLER = 10,
  D3DXPT_SAMPLER1D = 11,
  D3DXPT_SAMPLER2D = 12,
  D3DXPT_SAMPLER3D = 13,
  D3DXPT_SAMPLERCUBE = 14,
};

struct D3DXCONSTANT_DESC {
  const char* Name;
  D3DXREGISTER_SET RegisterSet;
  UINT RegisterIndex;
  UINT RegisterCount;
  D3DXPARAMETER_CLASS Class;
  D3DXPARAMETER_TYPE Type;
  UINT Rows;
  UINT Columns;
  UINT Elements;
  UINT StructMembers;
  UINT Bytes;
  const void* DefaultValue;
};

struct D3DXCONSTANTTABLE_DESC {
  const char* Creator;
  DWORD Version;
  UINT Constants;
};

class ID3DXConstantTable {
public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* pDesc) = 0;
  // Top-level constants only (no parent).
  virtual D3DXHANDLE GetConstant(D3DXHANDLE hParent, UINT uIndex) = 0;
  virtual D3DXHANDLE GetConstantByName(D3DXHANDLE hParent, const char* pszName) = 0;
  // One description per constant; *pCount in: room, out: written.
  virtual HRESULT GetConstantDesc(D3DXHANDLE hConstant, D3DXCONSTANT_DESC* pDesc, UINT* pCount) = 0;
  // The sampler's register index; -1 for a constant that is no sampler.
  virtual UINT GetSamplerIndex(D3DXHANDLE hConstant) = 0;

protected:
  virtual ~ID3DXConstantTable() = default;
};
using LPD3DXCONSTANTTABLE = ID3DXConstantTable*;

// The code is read up to its end token (at most the stand-in's shader cap).
HRESULT D3DXGetShaderConstantTable(const DWORD* pFunction, LPD3DXCONSTANTTABLE* ppTable);
HRESULT D3DXGetShaderConstantTableEx(const DWORD* pFunction, DWORD dwFlags, LPD3DXCONSTANTTABLE* ppTable);

namespace d3dxsim {
// The same from code of a known size in bytes (the fuzz target's entry).
HRESULT GetShaderConstantTableSized(const void* pCode, size_t nBytes, LPD3DXCONSTANTTABLE* ppTable);
}  // namespace d3dxsim
