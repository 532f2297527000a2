// The engine's shader front end: the shader module's set-up, shaders from QSXR packs under
// numbered groups, per-shader calls by id, the 72 built-in constants and the registry of the
// constants the loaded shaders use, the shader-apply table that binds each shader's parameters
// to registry values, the material and named paths that set those values from model
// materials, material snapshots and the shader-apply request. Pack calls take the pack's size
// and never read outside it.
//
// Records that model data keeps are 32-bit: a registry record is 16 bytes, an apply record
// 272, a snapshot 2,832; they name parameters, contexts and registry records by 32-bit
// handles. Registry values are double-buffered by frame half: the window thread writes the
// next frame's values while the render thread reads the half handed off with the last list.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

class IDirect3DDevice9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
class IDirect3DVertexDeclaration9;
namespace QX::Shader {
class IShaderContext;
class IShaderParameter;
class ShaderImplement;
class ShaderContextManager;
}  // namespace QX::Shader

// Registry record: key (the built-in key of its name, 0 for other names), name (offset in the
// name pool + 1), values (0x80000000 | value-pool unit, or in a snapshot the offset from this
// record to its copied values), value count in floats, flags (bit 0 per-object, 0x10 uploaded
// once), one spare byte.
struct QxShaderConstantRecord {
  uint32_t nKey;
  uint32_t nName;
  uint32_t nValues;
  uint16_t nCount;
  uint8_t nFlags;
  uint8_t nSpare;
};
static_assert(sizeof(QxShaderConstantRecord) == 16, "registry records are 16 bytes");

// Shader-apply record: key (shader id, or 0x2FFFFFFF when the id had no shader), the context's
// handle, the constant counts, flags (2 snapshot, 4 apply non-per-object values once), then
// parameter handles and registry-record handles (registry index + 1, or in a snapshot
// 0x80000000 | the offset from the record to its copy).
struct QxShaderApplyRecord {
  uint32_t nKey;
  uint32_t nContext;
  uint8_t nVertexCount;
  uint8_t nPixelCount;
  uint8_t nFlags;
  uint8_t nSpare;
  uint32_t nSpare2;
  uint32_t anVertexParameters[16];
  uint32_t anPixelParameters[16];
  uint32_t anVertexRecords[16];
  uint32_t anPixelRecords[16];
};
static_assert(sizeof(QxShaderApplyRecord) == 272, "apply records are 272 bytes");
constexpr size_t kQxShaderSnapshotSize = 2832;
constexpr uint32_t kQxShaderNoRecordKey = 0x2FFFFFFFu;

// Material parameter chain in model data (records of 16 bytes plus their values): +0 offset
// from this record to the next (0 ends the chain), +4 offset from this record to its
// NUL-terminated name (0 none), +8 the cached built-in index + 1 (0 not looked up), +9 the value
// count (4 or 16), +12 a parameter handle (0 none), +16 the values.
struct QxShaderMaterialParameter {
  uint32_t nNext;
  uint32_t nName;
  uint8_t nCachedIndex;
  uint8_t nCount;
  uint16_t nSpare;
  uint32_t nParameter;
};
static_assert(sizeof(QxShaderMaterialParameter) == 16, "material parameter headers are 16 bytes");

// Named override: 0 material identifier (0 none), 1 switch-word replacement, 2 and 3 spare,
// 4 parameter key, 5 to 8 four replacement values.
struct QxShaderNamedOverride {
  uint32_t anWord[9];
};

// --- module and packs ---
// 1, or 0 when the storage cannot be allocated (the module stays unset).
int32_t QxShaderInitialize(uint32_t nHeapSize, uint32_t nCapacity);
// 1, or 0 when the module was not set up.
int32_t QxShaderFinalize();
// Registers one shader per entry under the group (flags bit 0: ids from uFirstId on, else the
// entries' ids; bit 1 is the creation's option). The entries processed; -2 for a null pack or
// one without the magic, or E_NOTIMPL; -3 for a malformed entry or a negative id (earlier
// entries stay); -1 when a creation fails or memory runs out.
int32_t QxShaderCreateFromPack(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                               uint32_t uGroup);
int32_t QxShaderCreateFromPackDefaultGroup(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags);
void QxShaderReleaseGroup(uint32_t uGroup);
void QxShaderReleaseAll();
uint32_t QxShaderGetGroupCount(uint32_t uGroup);
uint32_t QxShaderGetGroupMember(uint32_t uGroup, uint32_t uIndex);
// Free bytes, largest free block and size of the shader heap; 1, or 0 for a null record.
int32_t QxShaderGetHeapInfo(uint32_t* pRecord);
QX::Shader::ShaderImplement* QxShaderGetModule();
QX::Shader::ShaderContextManager* QxShaderGetManager();
uint32_t QxShaderGetPackEntryCount(const void* pPack, size_t nPackSize);

// --- per shader ---
IDirect3DVertexShader9* QxShaderGetVertexShader(uint32_t uId);
IDirect3DPixelShader9* QxShaderGetPixelShader(uint32_t uId);
IDirect3DVertexDeclaration9* QxShaderGetVertexDeclaration(uint32_t uId);
void QxShaderSetVertexDeclaration(uint32_t uId, IDirect3DVertexDeclaration9* pDeclaration);
QX::Shader::IShaderContext* QxShaderGetContext(uint32_t uId);
HRESULT QxShaderSetOnDevice(IDirect3DDevice9* pDevice, uint32_t uId);
void QxShaderApply(uint32_t uId);
void QxShaderReloadPixelShader(uint32_t uId, const char* pszPath);
int32_t QxShaderHook16(uint32_t uId, uint32_t uValue);
struct QxShaderUploadRecord {
  uint32_t nId;
  const void* pValues;
};
void QxShaderUploadParameters(const QxShaderUploadRecord* pRecord);
void QxShaderSetParameter(uint32_t uId, const char* pszName, const void* pValues);
// The parameter object; null when the id or the name is not found.
QX::Shader::IShaderParameter* QxShaderGetParameter(uint32_t uId, const char* pszName);
HRESULT QxShaderSetParameterValue(QX::Shader::IShaderParameter* pParameter, const void* pValues);
HRESULT QxShaderSetParameterFour(QX::Shader::IShaderParameter* pParameter, uint32_t a, uint32_t b, uint32_t c, float d);
HRESULT QxShaderSetParameterFourByName(uint32_t uId, const char* pszName, uint32_t a, uint32_t b, uint32_t c, float d);
// Captures the shader's current parameter values in a shader-apply request, appended to the
// list (ordered: order kind 1, 2, 4 with the depth, 8 or 16; another kind queues nothing).
void QxDrawPushShaderApply(uint32_t uId);
void QxDrawPushShaderApplyOrdered(uint32_t uId, uint32_t uKind, float fDepth);

// --- constants ---
void QxShaderResetConstants();
uint32_t QxShaderFindGlobalConstant(const char* pszName);
uint32_t QxShaderFindGlobalConstantIndex(const char* pszName);
int32_t QxShaderSetGlobalConstant(uint32_t uIndex, const float* pValues, uint32_t uComponent);
int32_t QxShaderSetGlobalConstantVector(uint32_t uIndex, const float* pValues);
// The record (null when the registry, its name pool or its value pool is full).
QxShaderConstantRecord* QxShaderRegisterConstant(const char* pszName, const float* pValues, uint32_t uCount);
int32_t QxShaderSetConstantByName(const char* pszName, const float* pValues, uint32_t uComponent);
int32_t QxShaderSetConstantByKey(uint32_t uKey, const float* pValues, uint32_t uComponent);
QxShaderConstantRecord* QxShaderFindConstant(const char* pszName);
QxShaderConstantRecord* QxShaderFindConstantLinear(uint32_t uKey);
QxShaderConstantRecord* QxShaderFindConstantSorted(uint32_t uKey);
int32_t QxShaderFindConstantIndex(uint32_t uKey);
void QxShaderLinkGlobalConstants(QxShaderConstantRecord* pRecords, uint32_t uCount);
// The values a registry record names (the window thread's half), or null.
float* QxShaderConstantValues(const QxShaderConstantRecord* pRecord);
const char* QxShaderConstantName(const QxShaderConstantRecord* pRecord);
uint32_t QxShaderGetConstantCount();
// Chains of nChainBytes bytes; a record or name outside them ends the walk.
void QxShaderApplyMaterialConstants(void* pChain, size_t nChainBytes);
void QxShaderApplyNamedConstants(const QxShaderNamedOverride* pOverride, void* pChain, size_t nChainBytes);
void QxShaderSetMaterialSwitches(uint32_t uWord);
QxShaderNamedOverride* QxShaderGetNamedOverride();
void QxShaderClearNamedOverride();

// --- apply table ---
// Apply records added for the pack's entries (an entry past the limits gets none and is named
// on the debugger output); -2 for a bad pack, -3 when an entry is malformed (earlier entries
// keep their records).
int32_t QxShaderAddPackToApplyTable(const void* pPack, size_t nPackSize);
void QxShaderLinkApplyTable();
uint32_t QxShaderGetApplyCount();
QxShaderApplyRecord* QxShaderFindApply(uint32_t uKey);
// 32-bit handles of apply-table records (index + 1; 0 for null or a record outside the table).
uint32_t QxShaderApplyHandle(const QxShaderApplyRecord* pRecord);
QxShaderApplyRecord* QxShaderApplyFromHandle(uint32_t uHandle);
int32_t QxShaderApplyConstants(QxShaderApplyRecord* pRecord);
int32_t QxShaderApplyConstantsById(uint32_t uKey);
// pDestination: kQxShaderSnapshotSize bytes, 16-byte aligned.
void QxShaderSnapshotApply(void* pDestination, const QxShaderApplyRecord* pRecord);
// The registry record a slot handle of the apply record names, or null.
QxShaderConstantRecord* QxShaderApplySlotRecord(QxShaderApplyRecord* pRecord, uint32_t uHandle);

// The frame hand-off: the half just handed to the render thread becomes the one it reads.
void QxShaderPublishConstants(int32_t nNewWriteHalf);
