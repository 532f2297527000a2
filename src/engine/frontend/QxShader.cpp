/*
 * Keeps the shader module's constant registry and apply table on top of the shader contexts. Packs
 * register shaders, then QxShaderAddPackToApplyTable turns their entries into apply records and
 * registry constants, and QxShaderLinkApplyTable sorts the registry and rebuilds the links and the
 * map that lookups by key or built-in index use, so it has to run after the packs are added.
 * Constant values exist in two halves: setters write the current half, and the hand-off hook
 * publishes it for QxShaderApplyConstants to read. Material chains and snapshots feed the same
 * path, the first by writing registry values, the second by freezing them beside a copied apply
 * record.
 */
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxShaderPrepare.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

#include "d3d9/d3d9.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/EngineSync.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/SpriteBatcher.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/shader/QsxrPack.h"
#include "engine/shader/ShaderContext.h"
#include "engine/shader/VertexFormat.h"
#include "engine/system/RenderContext.h"
#include "engine/texture/IdRegistry.h"

using QX::Shader::IShaderContext;
using QX::Shader::IShaderParameter;
using QX::Shader::ShaderContextManager;
using QX::Shader::ShaderContextXenon;
using QX::Shader::ShaderImplement;

namespace {

// One constant name the engine knows, with its fixed key. The key is stored, not computed from the
// name, so a new entry needs its own unused nonzero value. bPerObject becomes the kPerObject flag
// of the registry record when the constants are linked.
struct SBuiltIn {
  const char* pszName;
  uint32_t nKey;
  uint8_t bPerObject;
};
// A name's position here is the index that g_anLink and QxShaderSetGlobalConstant use, so
// inserting an entry shifts the indices behind it. The sort order of the names plays no part in
// the lookup, which goes through a hash index.
constexpr SBuiltIn kBuiltIns[] = {
    {"ORV_mDirCol", 0x7F79491Cu, 0},
    {"ORV_mDirVec", 0x3F97FB11u, 0},
    {"ORV_mLocal", 0x647F2486u, 1},
    {"ORV_mMapRotY", 0x4BC67FE1u, 0},
    {"ORV_mMaskColor1", 0xA9759615u, 0},
    {"ORV_mMaskColor2", 0x5A999355u, 0},
    {"ORV_mShadowMap", 0x30FEE0ECu, 0},
    {"ORV_mShadowMap1", 0x3DC5FDD8u, 0},
    {"ORV_mShadowMap2", 0x3BC79232u, 0},
    {"ORV_mView", 0x400D8056u, 0},
    {"ORV_mWorldInverseTranspose", 0x992C32ECu, 1},
    {"ORV_vAmbCol", 0xEEE08D6Du, 0},
    {"ORV_vCamOriginPos", 0x05F1C766u, 0},
    {"ORV_vCamPos", 0x60E843CFu, 0},
    {"ORV_vCameraOriginPosition", 0x1EB02D11u, 1},
    {"ORV_vCanopyParam", 0xE2988981u, 0},
    {"ORV_vCommonParam1", 0xE30CE008u, 0},
    {"ORV_vCommonParam2", 0x85B7F8B9u, 0},
    {"ORV_vDirCol1", 0xF91587A8u, 0},
    {"ORV_vDirVec1", 0x280E9437u, 0},
    {"ORV_vFogColor", 0xFB4F5416u, 0},
    {"ORV_vFogHeightParam", 0xDED7BD08u, 0},
    {"ORV_vFresnelParam", 0x767DC7B4u, 0},
    {"ORV_vHairAmbColor", 0xAB585CB9u, 0},
    {"ORV_vHairParam1", 0xA5BB6CAEu, 0},
    {"ORV_vHairParam2", 0x096BB8E3u, 0},
    {"ORV_vHairSpecColor", 0x5C381A84u, 0},
    {"ORV_vHairSurfColor", 0xBE46CE13u, 0},
    {"ORV_vHighlightParam", 0x264E8505u, 0},
    {"ORV_vIBLParam", 0xA4C015F0u, 0},
    {"ORV_vMapMeshSpecularCol", 0x9D1EDE69u, 0},
    {"ORV_vMapObjAmbCol", 0xA98A3A2Au, 0},
    {"ORV_vMapObjDirCol", 0xC39C8B48u, 0},
    {"ORV_vMapParam2PS", 0xBB5434B6u, 0},
    {"ORV_vMapParamPS", 0x41B89C7Du, 0},
    {"ORV_vMapParamVS", 0x4340AC03u, 0},
    {"ORV_vMapPartsSpecularCol", 0x960228F3u, 0},
    {"ORV_vNeonParam", 0x02E794A1u, 0},
    {"ORV_vProjParam1", 0x3E33790Cu, 0},
    {"ORV_vRimLightMtr", 0xAB00C70Au, 0},
    {"ORV_vRotEYE", 0x94C5B071u, 0},
    {"ORV_vScreen", 0xC5EC4537u, 0},
    {"ORV_vShadowParam", 0xA81CE0D8u, 0},
    {"ORV_vShadowParamNear", 0xC1AB8642u, 0},
    {"ORV_vSkinParam1", 0xB08109FCu, 0},
    {"ORV_vSkinParam2", 0x3D1CEE2Au, 0},
    {"ORV_vSkinSssScale", 0xF4EA3EC3u, 0},
    {"ORV_vSpecularCol", 0x2AC77F9Eu, 0},
    {"ORV_vSpecularCol1", 0x9EF05F1Au, 0},
    {"ORV_vSpecularCol2", 0xF1F2EE2Eu, 0},
    {"ORV_vSpecularParam", 0xC8915C81u, 0},
    {"ORV_vSpecularParam2", 0x6197B8A4u, 0},
    {"ORV_vTestParam1", 0xF80DA12Bu, 0},
    {"ORV_vTestParam2", 0xBBFD9500u, 0},
    {"ORV_vTestParam3", 0xFDFEF758u, 0},
    {"ORV_vTestParam4", 0x03C1AFE6u, 0},
    {"ORV_vTexMask1Col", 0x7C9176EDu, 0},
    {"ORV_vTexMask2Col", 0x28B99CFEu, 0},
    {"ORV_vTexMask3Col", 0x7F1E7E90u, 0},
    {"ORV_vTexMask4Col", 0xC3872994u, 0},
    {"ORV_vWORLDPOS", 0x13848302u, 0},
    {"ORV_vWorldPos", 0xDEFB660Eu, 0},
    {"ORV_vWrkBlend1", 0x20526895u, 0},
    {"ORV_vWrkBlend2", 0x869526BAu, 0},
    {"ClipEnable_NONE", 0x1FDEB07Bu, 0},
    {"ocean_vColor", 0xC77076B7u, 0},
    {"ocean_vParam1", 0x94FBE4CFu, 0},
    {"ocean_vParam2", 0x6E919E34u, 0},
    {"ocean_vParam3", 0x22ED4D90u, 0},
    {"ocean_vParam4", 0x911C6177u, 0},
    {"tree_vParam", 0xD0DFA166u, 0},
    {"vOceanParam", 0x068C6972u, 0},
};
constexpr uint32_t kBuiltInCount = sizeof(kBuiltIns) / sizeof(kBuiltIns[0]);
static_assert(kBuiltInCount == 72, "72 built-in constants");

constexpr uint32_t kMaxRecords = 64;
constexpr uint32_t kNamePool = 4096;
// A unit is four floats, so a vector takes one unit and a 16-float matrix four. One half holds 128
// units, or 2048 bytes.
constexpr uint32_t kValueUnits = 128;
constexpr uint32_t kMaxPerList = 16;
// Marks nValues as a unit index into the value pool rather than a byte offset from the record. The
// tag also keeps unit 0 distinct from nValues 0, which means no values.
constexpr uint32_t kPoolTag = 0x80000000u;
// The same bit in another field: in a slot of an apply record it marks a byte offset into a
// snapshot instead of a 1-based registry index.
constexpr uint32_t kCopyTag = 0x80000000u;
constexpr uint8_t kPerObject = 0x01;
// Set on a constant record once an apply record with kApplyOnce has uploaded it; later uploads
// under kApplyOnce skip it.
constexpr uint8_t kUploadedOnce = 0x10;
constexpr uint8_t kSnapshot = 2;
constexpr uint8_t kApplyOnce = 4;

// The apply table, the registry with its pools (two value halves) and the apply map's nodes,
// in one block of engine memory.
uint8_t* g_pBlock = nullptr;
QxShaderApplyRecord* g_pApply = nullptr;
uint32_t g_nApplyCapacity = 0;
uint32_t g_nApplyCount = 0;
QxShaderConstantRecord* g_pRecords = nullptr;
uint32_t g_nRecordCount = 0;
char* g_pNames = nullptr;
uint32_t g_nNameCursor = 0;
// The two halves lie one after the other. Unit u of half h starts at float (h * 128 + u) * 4, so
// unit 3 of half 1 starts at float 524.
float* g_pValues = nullptr;  // [2][kValueUnits][4]
uint32_t g_nUnitCursor = 0;
QX::Texture::IdMap g_applyMap;
bool g_bSorted = false;
// Zero means the built-in has no registry record. A byte is enough because the registry holds at
// most 64 records.
uint8_t g_anLink[kBuiltInCount] = {};  // registry index + 1
QxShaderNamedOverride g_override{};
// The half that holds the newest values. WriteHalf and QxShaderPublishConstants compare against it
// to decide whether a half has to be brought up to date before use.
int32_t g_nLastWriteHalf = 0;
// The half QxShaderApplyConstants reads. It is atomic because the store in
// QxShaderPublishConstants releases the values written before it to a thread that loads it with
// acquire.
std::atomic<int32_t> g_nReadHalf{0};

uint32_t Read32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The half the window thread writes; its first write of a frame starts from the latest values.
int32_t WriteHalf() {
  QX::Draw::RequestManager& m = QX::Draw::RequestManager::Get();
  const int32_t h = m.HasArena() ? m.Arena().nCurrent & 1 : 0;
  // The copy has to come before the caller's write: a setter may change one component, and the
  // rest of the half must already hold the newest values. Later calls in the same frame find the
  // halves equal and skip it.
  if (h != g_nLastWriteHalf && g_pValues) {
    std::memcpy(g_pValues + h * kValueUnits * 4, g_pValues + g_nLastWriteHalf * kValueUnits * 4, kValueUnits * 16);
    g_nLastWriteHalf = h;
  }
  return h;
}

// Resolves nValues to floats. A pooled record has one place per half, while an untagged nValues is
// a byte offset from the record itself, as in snapshot copies, and gives the same floats whichever
// half is asked for.
float* ValuesIn(const QxShaderConstantRecord* r, int32_t nHalf) {
  if (!r || !r->nValues) return nullptr;
  if (r->nValues & kPoolTag) {
    const uint32_t u = r->nValues & ~kPoolTag;
    return g_pValues && u < kValueUnits ? g_pValues + (static_cast<size_t>(nHalf) * kValueUnits + u) * 4 : nullptr;
  }
  return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(const_cast<QxShaderConstantRecord*>(r)) + r->nValues);
}

// Registry handles are index + 1, so 0 stands for no record and a handle past the current count
// gives null as well.
QxShaderConstantRecord* RecordAt(uint32_t nIndexPlusOne) {
  return nIndexPlusOne && nIndexPlusOne <= g_nRecordCount ? &g_pRecords[nIndexPlusOne - 1] : nullptr;
}
// The inverse of RecordAt. A pointer outside the used part of the registry, such as a record
// copied into a snapshot, gives 0.
uint32_t IndexOf(const QxShaderConstantRecord* r) {
  return r && g_pRecords && r >= g_pRecords && r < g_pRecords + g_nRecordCount
             ? static_cast<uint32_t>(r - g_pRecords) + 1
             : 0;
}

// Works on an unsorted registry, which is what registration needs, since new records are appended
// and sorted later by QxShaderLinkApplyTable.
QxShaderConstantRecord* FirstWithKey(uint32_t nKey) {
  for (uint32_t i = 0; i < g_nRecordCount; ++i)
    if (g_pRecords[i].nKey == nKey) return &g_pRecords[i];
  return nullptr;
}
// Binary search, so the registry must be in key order. Constants registered after the last
// QxShaderLinkApplyTable break that order until it runs again.
QxShaderConstantRecord* FirstWithKeySorted(uint32_t nKey) {
  QxShaderConstantRecord* e = g_pRecords + g_nRecordCount;
  QxShaderConstantRecord* p = std::lower_bound(
      g_pRecords, e, nKey, [](const QxShaderConstantRecord& r, uint32_t k) { return r.nKey < k; });
  return p != e && p->nKey == nKey ? p : nullptr;
}

// Values into a record: component 0 all of its floats, component c (1-based) float c alone.
int32_t StoreValues(QxShaderConstantRecord* r, const float* pValues, uint32_t nComponent) {
  if (!r || !pValues) return 0;
  float* v = ValuesIn(r, WriteHalf());
  if (!v) return 0;
  // A component past nCount writes nothing, yet the call still returns 1. With nCount 4, component
  // 4 sets the w float and component 5 leaves the record unchanged.
  if (nComponent == 0) std::memcpy(v, pValues, static_cast<size_t>(r->nCount) * 4);
  else if (nComponent <= r->nCount) v[nComponent - 1] = pValues[0];
  return 1;
}

// Looks up a context and narrows it to the class that holds the Direct3D objects. An unknown id
// and a context of another class both give null, so callers need a single test.
ShaderContextXenon* Native(uint32_t nId) {
  IShaderContext* p = nullptr;
  if (ShaderContextManager::Get().Lookup(nId, &p) != 0 || !p) return nullptr;
  // The class is final: its exact type is tested first, the full cast is for the rest.
  if (&typeid(*p) == &typeid(ShaderContextXenon)) return static_cast<ShaderContextXenon*>(p);
  return dynamic_cast<ShaderContextXenon*>(p);
}
// The lookup's result code is not looked at here, which is why p starts as null.
IShaderContext* Context(uint32_t nId) {
  IShaderContext* p = nullptr;
  ShaderContextManager::Get().Lookup(nId, &p);
  return p;
}

}  // namespace

// --- module and packs ---

int32_t QxShaderInitialize(uint32_t nHeapSize, uint32_t nCapacity) {
  // A repeated call succeeds and keeps the first heap size and capacity.
  if (g_pBlock) return 1;
  if (nCapacity == 0 || nCapacity > 0x10000) return 0;
  const size_t nApply = static_cast<size_t>(nCapacity) * sizeof(QxShaderApplyRecord);
  const size_t nRegistry = kMaxRecords * sizeof(QxShaderConstantRecord);
  const size_t nValues = 2 * kValueUnits * 16;
  // One map node more than there are apply records.
  const size_t nNodes = static_cast<size_t>(nCapacity + 1) * QX::Texture::IdMap::kNodeSize;
  const size_t nTotal = nApply + nRegistry + kNamePool + nValues + nNodes;
  // The block is taken before the shader module is initialized, so a failure of either step can be
  // undone by freeing this one allocation. The layout is apply records, registry, names, the two
  // value halves, then map nodes; the pointers set below must follow the same order as the sizes
  // summed above.
  auto* p = static_cast<uint8_t*>(QX::EngineMemory::Get().Allocate(nTotal, 16));
  if (!p) return 0;
  if (!ShaderImplement::Get().Initialize(nHeapSize, nCapacity)) {
    QX::EngineMemory::Get().Free(p);
    return 0;
  }
  std::memset(p, 0, nTotal);
  g_pBlock = p;
  g_pApply = reinterpret_cast<QxShaderApplyRecord*>(p);
  g_nApplyCapacity = nCapacity;
  g_pRecords = reinterpret_cast<QxShaderConstantRecord*>(p + nApply);
  g_pNames = reinterpret_cast<char*>(p + nApply + nRegistry);
  g_pValues = reinterpret_cast<float*>(p + nApply + nRegistry + kNamePool);
  g_applyMap.Init(nCapacity + 1, p + nApply + nRegistry + kNamePool + nValues);
  g_nApplyCount = g_nRecordCount = g_nNameCursor = g_nUnitCursor = 0;
  g_bSorted = false;
  std::memset(g_anLink, 0, sizeof(g_anLink));
  g_nLastWriteHalf = 0;
  g_nReadHalf = 0;
  // From here a hand-off publishes the values written during the frame. The hook is installed
  // after the value pool and both half indices are set, because it uses them.
  QX::Draw::RequestManager::SetHandOffHook(&QxShaderPublishConstants);
  // Without a device the vertex declarations are not created here, and initialization still
  // succeeds.
  if (IDirect3DDevice9* d = QX::System::DeviceState::Get().GetDevice()) {
    const uint32_t n = QX::Shader::VertexFormatTable::Get().Create(d);
    QX::EngineDebugPrint("QX::Shader: %u vertex declarations\n", n);
  }
  QX::Sprite::SetupSpriteBatchers();
  return 1;
}

// Undoes the initialization, returning 0 when there is nothing to undo. The hook goes and the map
// is detached before the block is freed, since both work on memory inside it.
int32_t QxShaderFinalize() {
  if (!g_pBlock) return 0;
  QX::Sprite::TeardownSpriteBatchers();
  QX::Draw::RequestManager::SetHandOffHook(nullptr);
  QX::Shader::VertexFormatTable::Get().Release();
  g_applyMap.Init(0, nullptr);
  ShaderImplement::Get().Finalize();
  QX::EngineMemory::Get().Free(g_pBlock);
  g_pBlock = nullptr;
  g_pApply = nullptr;
  g_pRecords = nullptr;
  g_pNames = nullptr;
  g_pValues = nullptr;
  g_nApplyCapacity = g_nApplyCount = g_nRecordCount = g_nNameCursor = g_nUnitCursor = 0;
  std::memset(g_anLink, 0, sizeof(g_anLink));
  return 1;
}

// Registers entries until the pack ends or one fails; entries registered before a failure stay
// registered. With flag bit 0 the ids count up from uFirstId, so three entries from 100 become
// 100, 101 and 102; otherwise the entry's own id is used. Flag bit 1 is passed on to the
// registration. Returns the number registered, or -1 for a failed registration, -2 for a pack or
// module that cannot be used or an unsupported entry, -3 for a bad id or a reading error.
int32_t QxShaderCreateFromPack(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags,
                               uint32_t uGroup) {
  QX::Shader::QsxrReader r;
  if (r.Begin(pPack, nPackSize) != 0 || !ShaderImplement::Get().IsInitialized()) return -2;
  int32_t nDone = 0;
  uint32_t nNext = uFirstId;
  QX::Shader::QsxrEntry e;
  int32_t rc;
  while ((rc = r.Next(&e)) == 1) {
    uint32_t nId;
    if (uFlags & 1) {
      nId = nNext++;
    } else {
      // An entry's own id must have its top bit clear. Ids counted up from uFirstId are not tested
      // this way.
      if (static_cast<int32_t>(e.nId) < 0) return -3;
      nId = e.nId;
    }
    const HRESULT hr = ShaderImplement::Get().RegisterShaderEntry(uGroup, nId, e, (uFlags >> 1) & 1);
    if (hr == E_NOTIMPL) return -2;
    if (hr != 0) return -1;
    ++nDone;
  }
  return rc < 0 ? -3 : nDone;
}

int32_t QxShaderCreateFromPackDefaultGroup(const void* pPack, size_t nPackSize, uint32_t uFirstId, uint32_t uFlags) {
  return QxShaderCreateFromPack(pPack, nPackSize, uFirstId, uFlags, 0);
}
void QxShaderReleaseGroup(uint32_t uGroup) { ShaderImplement::Get().ReleaseGroup(uGroup); }
void QxShaderReleaseAll() { ShaderImplement::Get().ReleaseAll(); }
uint32_t QxShaderGetGroupCount(uint32_t uGroup) { return ShaderImplement::Get().GetGroupCount(uGroup); }
uint32_t QxShaderGetGroupMember(uint32_t uGroup, uint32_t uIndex) {
  return ShaderImplement::Get().GetGroupId(uGroup, uIndex);
}
// Fills three consecutive words, so pRecord must have room for three.
int32_t QxShaderGetHeapInfo(uint32_t* pRecord) {
  if (!pRecord) return 0;
  QX::Shader::GetShaderParameterHeapInfo(&pRecord[0], &pRecord[1], &pRecord[2]);
  return 1;
}
ShaderImplement* QxShaderGetModule() { return &ShaderImplement::Get(); }
ShaderContextManager* QxShaderGetManager() { return &ShaderContextManager::Get(); }
uint32_t QxShaderGetPackEntryCount(const void* pPack, size_t nPackSize) {
  QX::Shader::QsxrReader r;
  return r.Begin(pPack, nPackSize) == 0 ? r.GetCount() : 0;
}

// --- per shader ---

IDirect3DVertexShader9* QxShaderGetVertexShader(uint32_t uId) {
  ShaderContextXenon* p = Native(uId);
  return p ? p->GetVertexShader() : nullptr;
}
IDirect3DPixelShader9* QxShaderGetPixelShader(uint32_t uId) {
  ShaderContextXenon* p = Native(uId);
  return p ? p->GetPixelShader() : nullptr;
}
IDirect3DVertexDeclaration9* QxShaderGetVertexDeclaration(uint32_t uId) {
  ShaderContextXenon* p = Native(uId);
  return p ? p->GetDeclaration() : nullptr;
}
void QxShaderSetVertexDeclaration(uint32_t uId, IDirect3DVertexDeclaration9* pDeclaration) {
  if (ShaderContextXenon* p = Native(uId)) p->SetDeclaration(pDeclaration);
}
IShaderContext* QxShaderGetContext(uint32_t uId) { return Context(uId); }
// Returns the result of the last call made: the declaration's when the context has one, otherwise
// the pixel shader's. A context without a declaration leaves the device's current one in place.
HRESULT QxShaderSetOnDevice(IDirect3DDevice9* pDevice, uint32_t uId) {
  ShaderContextXenon* p = Native(uId);
  if (!pDevice || !p) return E_FAIL;
  pDevice->SetVertexShader(p->GetVertexShader());
  HRESULT hr = pDevice->SetPixelShader(p->GetPixelShader());
  if (p->GetDeclaration()) hr = pDevice->SetVertexDeclaration(p->GetDeclaration());
  return hr;
}
void QxShaderApply(uint32_t uId) {
  if (IShaderContext* p = Context(uId)) p->Apply();
}
void QxShaderReloadPixelShader(uint32_t uId, const char* pszPath) {
  if (IShaderContext* p = Context(uId)) {
    p->ReloadPixelShader(pszPath);
    // The context is applied at once after the reload.
    p->Apply();
  }
}
int32_t QxShaderHook16(uint32_t uId, uint32_t uValue) {
  IShaderContext* p = Context(uId);
  return p ? p->Hook16(uValue) : 0;
}
void QxShaderUploadParameters(const QxShaderUploadRecord* pRecord) {
  if (!pRecord || !pRecord->pValues) return;
  if (IShaderContext* p = Context(pRecord->nId)) p->UploadParameterValues(static_cast<const uint8_t*>(pRecord->pValues));
}
// Offers the values to both stages, since the caller does not say which one has the parameter.
void QxShaderSetParameter(uint32_t uId, const char* pszName, const void* pValues) {
  IShaderContext* p = Context(uId);
  if (!p || !pValues) return;
  p->SetVertexParameter(pszName, pValues);
  p->SetPixelParameter(pszName, pValues);
}
IShaderParameter* QxShaderGetParameter(uint32_t uId, const char* pszName) {
  IShaderContext* p = Context(uId);
  IShaderParameter* q = nullptr;
  if (!p || p->FindParameter(pszName, &q) != 0) return nullptr;
  return q;
}
HRESULT QxShaderSetParameterValue(IShaderParameter* pParameter, const void* pValues) {
  return pParameter && pValues ? pParameter->SetValue(pValues) : E_INVALIDARG;
}
HRESULT QxShaderSetParameterFour(IShaderParameter* pParameter, uint32_t a, uint32_t b, uint32_t c, float d) {
  return pParameter ? pParameter->SetValues4(a, b, c, d) : E_INVALIDARG;
}
HRESULT QxShaderSetParameterFourByName(uint32_t uId, const char* pszName, uint32_t a, uint32_t b, uint32_t c,
                                       float d) {
  return QxShaderSetParameterFour(QxShaderGetParameter(uId, pszName), a, b, c, d);
}

// Queues an apply of the shader together with a copy of its parameter values as they are now, so
// changes made before the request runs do not reach it. uKind must be exactly one of the bits 1 to
// 16; a combination such as 3 queues nothing, and neither does an unknown id or a missing arena.
void QxDrawPushShaderApplyOrdered(uint32_t uId, uint32_t uKind, float fDepth) {
  if (uKind != 1 && uKind != 2 && uKind != 4 && uKind != 8 && uKind != 16) return;
  QX::Draw::RequestManager& m = QX::Draw::RequestManager::Get();
  IShaderContext* p = Context(uId);
  if (!p || !m.HasArena()) return;
  QX::Draw::RequestBuildScope g;  // the hand-off comes before or after the request, not inside
  void* pRequest = nullptr;
  if (QX::Draw::QxDrawAllocRequest(sizeof(QX::Shader::RequestShaderApply), &pRequest) != 0) m.SetOverflow();
  uint32_t nSize = 0;
  p->GetParameterSize(&nSize);
  uint8_t* pValues = nullptr;
  if (nSize) {
    void* pBuffer = nullptr;
    if (QX::Draw::QxDrawAllocRequest(nSize, &pBuffer) != 0) m.SetOverflow();
    pValues = static_cast<uint8_t*>(pBuffer);
    // WriteParameterValues takes the address of its pointer, so it gets a copy; pValues must stay
    // at the start of the buffer for the request.
    uint8_t* pCursor = pValues;
    p->WriteParameterValues(&pCursor);
  }
  auto* r = new (pRequest) QX::Shader::RequestShaderApply(uId, pValues);
  m.Queue(r, uKind, fDepth);
}
void QxDrawPushShaderApply(uint32_t uId) { QxDrawPushShaderApplyOrdered(uId, 1, 0.0f); }

// --- constants ---

void QxShaderResetConstants() {
  if (!g_pBlock) return;
  std::memset(g_pNames, 0, kNamePool);
  g_nNameCursor = g_nUnitCursor = g_nRecordCount = g_nApplyCount = 0;
  g_bSorted = false;
  std::memset(g_anLink, 0, sizeof(g_anLink));
  g_override.anWord[0] = g_override.anWord[4] = 0;
  g_applyMap.Reset();
}

// Gives the key of a built-in name and 0 for any other name. Names outside the table therefore
// share key 0, and with it a single registry record.
uint32_t QxShaderFindGlobalConstant(const char* pszName) {
  const uint32_t n = QxShaderFindGlobalConstantIndex(pszName);
  return n ? kBuiltIns[n - 1].nKey : 0;
}
namespace {
// The built-in names by a hash of the name, each slot the first table entry of its name + 1.
struct BuiltInNameIndex {
  static constexpr uint32_t kSlots = 256;
  static uint32_t Hash(const char* p) {
    uint32_t h = 2166136261u;
    // The 32-bit FNV-1a hash; the multiplication wraps, as unsigned arithmetic allows.
    for (; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return h;
  }
  BuiltInNameIndex() {
    for (uint32_t i = 0; i < kBuiltInCount; ++i) {
      // Find already works while the table is being filled, and a name listed twice keeps its
      // first entry.
      if (Find(kBuiltIns[i].pszName)) continue;
      uint32_t k = Hash(kBuiltIns[i].pszName) & (kSlots - 1);
      while (anSlot[k]) k = (k + 1) & (kSlots - 1);
      anSlot[k] = static_cast<uint8_t>(i + 1);
    }
  }
  // Linear probing from the name's home slot, wrapping at 256. An empty slot ends the search, so
  // the table must never be full; the assertion below keeps it under half full.
  uint32_t Find(const char* pszName) const {
    for (uint32_t k = Hash(pszName) & (kSlots - 1); anSlot[k]; k = (k + 1) & (kSlots - 1))
      if (std::strcmp(kBuiltIns[anSlot[k] - 1].pszName, pszName) == 0) return anSlot[k];
    return 0;
  }
  // The initializer runs before the constructor's body, whose first Find depends on seeing empty
  // slots.
  uint8_t anSlot[kSlots] = {};
};
// Index + 1 has to fit a byte, and 72 entries in 256 slots keep the probe runs short and certain
// to end.
static_assert(kBuiltInCount < 255 && kBuiltInCount * 2 < BuiltInNameIndex::kSlots);
}  // namespace

// Returns index + 1, with 0 for a name that is not built in, whereas QxShaderSetGlobalConstant
// takes the plain index. For ORV_mDirCol this gives 1 and the setter wants 0. The hash index is
// built on the first call.
uint32_t QxShaderFindGlobalConstantIndex(const char* pszName) {
  if (!pszName) return 0;
  static const BuiltInNameIndex s_index;
  return s_index.Find(pszName);
}
// Has an effect only once the constant is registered and linked; until then g_anLink holds 0 and
// the call returns 0.
int32_t QxShaderSetGlobalConstant(uint32_t uIndex, const float* pValues, uint32_t uComponent) {
  if (uIndex >= kBuiltInCount) return 0;
  return StoreValues(RecordAt(g_anLink[uIndex]), pValues, uComponent);
}
// Writes the whole constant: 64 bytes for a matrix record, 16 for a vector. pValues must therefore
// hold 16 floats when the linked record is a matrix.
int32_t QxShaderSetGlobalConstantVector(uint32_t uIndex, const float* pValues) {
  if (uIndex >= kBuiltInCount || !pValues) return 0;
  QxShaderConstantRecord* r = RecordAt(g_anLink[uIndex]);
  float* v = r ? ValuesIn(r, WriteHalf()) : nullptr;
  if (!v) return 0;
  std::memcpy(v, pValues, r->nCount == 16 ? 64 : 16);
  return 1;
}

// Returns the existing record when the key is already registered, without touching its values or
// size, so the first registration decides both. A new record needs a count of 4 or 16 and room in
// the records, names and units; all three are tested before anything is changed.
QxShaderConstantRecord* QxShaderRegisterConstant(const char* pszName, const float* pValues, uint32_t uCount) {
  if (!g_pBlock || !pszName) return nullptr;
  const uint32_t nKey = QxShaderFindGlobalConstant(pszName);
  if (QxShaderConstantRecord* r = FirstWithKey(nKey)) return r;
  const size_t nName = std::strlen(pszName) + 1;
  if ((uCount != 4 && uCount != 16) || g_nRecordCount >= kMaxRecords || nName > kNamePool - g_nNameCursor ||
      uCount / 4 > kValueUnits - g_nUnitCursor)
    return nullptr;
  QxShaderConstantRecord& r = g_pRecords[g_nRecordCount++];
  r.nKey = nKey;
  // Name offset + 1, so that 0 can mean no name while the first name sits at offset 0.
  r.nName = g_nNameCursor + 1;
  std::memcpy(g_pNames + g_nNameCursor, pszName, nName);
  g_nNameCursor += static_cast<uint32_t>(nName);
  r.nValues = kPoolTag | g_nUnitCursor;
  // Both halves get the initial value, so the constant reads the same whichever half is published
  // next.
  for (int32_t h = 0; h < 2; ++h) {
    float* v = g_pValues + (static_cast<size_t>(h) * kValueUnits + g_nUnitCursor) * 4;
    if (pValues) std::memcpy(v, pValues, static_cast<size_t>(uCount) * 4);
    else std::memset(v, 0, static_cast<size_t>(uCount) * 4);
  }
  g_nUnitCursor += uCount / 4;
  r.nCount = static_cast<uint16_t>(uCount);
  r.nFlags = 0;
  r.nSpare = 0;
  return &r;
}

int32_t QxShaderSetConstantByName(const char* pszName, const float* pValues, uint32_t uComponent) {
  return StoreValues(FirstWithKey(QxShaderFindGlobalConstant(pszName)), pValues, uComponent);
}
int32_t QxShaderSetConstantByKey(uint32_t uKey, const float* pValues, uint32_t uComponent) {
  return StoreValues(QxShaderFindConstantSorted(uKey), pValues, uComponent);
}
QxShaderConstantRecord* QxShaderFindConstant(const char* pszName) {
  return FirstWithKey(QxShaderFindGlobalConstant(pszName));
}
QxShaderConstantRecord* QxShaderFindConstantLinear(uint32_t uKey) { return FirstWithKey(uKey); }
// Valid for lookups after QxShaderLinkApplyTable has put the registry in key order;
// QxShaderFindConstantLinear does not need that.
QxShaderConstantRecord* QxShaderFindConstantSorted(uint32_t uKey) {
  return g_pRecords ? FirstWithKeySorted(uKey) : nullptr;
}
int32_t QxShaderFindConstantIndex(uint32_t uKey) {
  QxShaderConstantRecord* r = QxShaderFindConstantSorted(uKey);
  return r ? static_cast<int32_t>(r - g_pRecords) : -1;
}
// The pointer leads into the half being written now. Fetch it again each frame, because after a
// hand-off the same address belongs to the half being read.
float* QxShaderConstantValues(const QxShaderConstantRecord* pRecord) { return ValuesIn(pRecord, WriteHalf()); }
const char* QxShaderConstantName(const QxShaderConstantRecord* pRecord) {
  return pRecord && pRecord->nName && pRecord->nName <= kNamePool && g_pNames ? g_pNames + pRecord->nName - 1 : nullptr;
}
uint32_t QxShaderGetConstantCount() { return g_nRecordCount; }

// Connects each built-in to the registry record with its name and sets that record's kPerObject
// flag from the table. Sorting the registry changes the indices, so this has to run again after
// each sort.
void QxShaderLinkGlobalConstants(QxShaderConstantRecord* pRecords, uint32_t uCount) {
  // Links name registry records only: the built-in entries keep registry indices.
  if (!pRecords || pRecords != g_pRecords) return;
  uCount = std::min(uCount, g_nRecordCount);
  for (uint32_t i = 0; i < kBuiltInCount; ++i) {
    g_anLink[i] = 0;
    for (uint32_t j = 0; j < uCount; ++j) {
      const char* n = QxShaderConstantName(&pRecords[j]);
      if (n && std::strcmp(n, kBuiltIns[i].pszName) == 0) {
        g_anLink[i] = static_cast<uint8_t>(j + 1);
        pRecords[j].nFlags = static_cast<uint8_t>((pRecords[j].nFlags & ~kPerObject) | kBuiltIns[i].bPerObject);
        break;
      }
    }
  }
}

// Bit 1 of the word drives the x float and bit 2 the w float; y and z keep their values. With
// uWord 0x2, x becomes 1 and w becomes 0. The lookup returns index + 1, here 17, hence the
// subtraction before each set.
void QxShaderSetMaterialSwitches(uint32_t uWord) {
  const uint32_t n = QxShaderFindGlobalConstantIndex("ORV_vCommonParam1");
  const float x = (uWord & 0x2) ? 1.0f : 0.0f, w = (uWord & 0x4) ? 1.0f : 0.0f;
  QxShaderSetGlobalConstant(n - 1, &x, 1);
  QxShaderSetGlobalConstant(n - 1, &w, 4);
}

namespace {

// One record of a material chain, checked against the chain's bytes.
struct SChainRecord {
  QxShaderMaterialParameter* pHeader;
  float* pValues;
  uint32_t nCount;
  const char* pszName;  // null when none
};

bool ChainRecordAt(uint8_t* pChain, size_t nBytes, size_t nOffset, SChainRecord* pOut) {
  // The offset is compared with the size first, so the unsigned subtraction cannot wrap; the later
  // tests build on this one.
  if (nOffset > nBytes || nBytes - nOffset < sizeof(QxShaderMaterialParameter)) return false;
  auto* h = reinterpret_cast<QxShaderMaterialParameter*>(pChain + nOffset);
  // Any count other than 16 is treated as a vector of four floats, and the space test uses the
  // same rule.
  const uint32_t nCount = h->nCount == 16 ? 16 : 4;
  if (nBytes - nOffset - sizeof(QxShaderMaterialParameter) < nCount * 4u) return false;
  const char* pszName = nullptr;
  if (h->nName) {
    // The name offset counts from the record, not from the chain, and the terminating zero must
    // lie within the chain's bytes so that string calls on the name stay inside it.
    if (h->nName >= nBytes - nOffset) return false;
    const uint8_t* n = pChain + nOffset + h->nName;
    if (!std::memchr(n, 0, nBytes - nOffset - h->nName)) return false;
    pszName = reinterpret_cast<const char*>(n);
  }
  *pOut = SChainRecord{h, reinterpret_cast<float*>(pChain + nOffset + sizeof(QxShaderMaterialParameter)), nCount,
                       pszName};
  return true;
}

// Copies the parameter object's current value into the record (when it has one and a name).
void RefreshFromParameter(SChainRecord& r) {
  if (!r.pszName || !r.pHeader->nParameter) return;
  IShaderParameter* p = QX::Shader::ParameterFromHandle(r.pHeader->nParameter);
  if (!p) return;
  float* s = nullptr;
  if (r.nCount == 16) p->GetMatrixStorage(&s);
  else p->GetVectorStorage(&s);
  if (s) std::memcpy(r.pValues, s, static_cast<size_t>(r.nCount) * 4);
}

template <class F>
void WalkChain(void* pChain, size_t nBytes, F&& f) {
  auto* c = static_cast<uint8_t*>(pChain);
  if (!c) return;
  size_t nOffset = 0;
  // Passes each record to f with its position, which is what gives a record its meaning. nNext
  // counts bytes from the current record. Zero ends the chain, and so does a step shorter than a
  // header, so every step moves forward; the walk also ends at the first record that does not fit.
  for (uint32_t n = 0; n < 0x10000; ++n) {
    SChainRecord r;
    if (!ChainRecordAt(c, nBytes, nOffset, &r)) return;
    f(n, r);
    const uint32_t nNext = r.pHeader->nNext;
    if (nNext == 0 || nNext < sizeof(QxShaderMaterialParameter)) return;
    nOffset += nNext;
  }
}

}  // namespace

// Writes a material's values into the registry through the built-in links. Record 1 holds the
// switch word, and the odd records from 5 on hold constants; the other records are passed over.
void QxShaderApplyMaterialConstants(void* pChain, size_t nChainBytes) {
  WalkChain(pChain, nChainBytes, [](uint32_t n, SChainRecord& r) {
    if (n == 1) {
      QxShaderSetMaterialSwitches(Read32(r.pValues));
    } else if (n >= 5 && (n & 1)) {
      RefreshFromParameter(r);
      if (!r.pszName) return;
      if (r.pHeader->nCachedIndex == 0 && std::strlen(r.pszName) >= 3) {
        // The first three characters of a chain name are a prefix and are skipped. With such a
        // prefix, ORV_vFogColor is found as 21, cached in the record, and resolved through
        // g_anLink[20]. Later passes skip the string lookup, while a name that is not built in is
        // looked up again each time.
        const uint32_t i = QxShaderFindGlobalConstantIndex(r.pszName + 3);
        r.pHeader->nCachedIndex = static_cast<uint8_t>(i);  // 0: not a built-in
      }
      if (const uint32_t i = r.pHeader->nCachedIndex) {
        QxShaderConstantRecord* g = i <= kBuiltInCount ? RecordAt(g_anLink[i - 1]) : nullptr;
        float* v = g ? ValuesIn(g, WriteHalf()) : nullptr;
        // The smaller of the two counts limits the copy, so a matrix in the chain cannot run over
        // the units behind a vector record.
        if (v) std::memcpy(v, r.pValues, static_cast<size_t>(std::min<uint32_t>(r.nCount, g->nCount)) * 4);
      }
    }
  });
}

// Like QxShaderApplyMaterialConstants, but finds constants by the key stored in the chain, which
// needs a sorted registry. When the first word of record 0 equals word 0 of the override, word 1
// replaces the switch word and words 5 to 8 replace the values under the key in word 4. The
// replacements are written into the chain itself.
void QxShaderApplyNamedConstants(const QxShaderNamedOverride* pOverride, void* pChain, size_t nChainBytes) {
  if (!pOverride) return;
  bool bMatched = false;
  uint32_t nKey = 0;
  WalkChain(pChain, nChainBytes, [&](uint32_t n, SChainRecord& r) {
    if (n == 0) {
      bMatched = Read32(r.pValues) == pOverride->anWord[0];
    } else if (n == 1) {
      if (bMatched) std::memcpy(r.pValues, &pOverride->anWord[1], 4);
      QxShaderSetMaterialSwitches(Read32(r.pValues));
    } else if (n >= 4 && !(n & 1)) {
      // An even record from 4 on carries the key for the odd record after it, stored with its high
      // byte first. The bytes 7F 79 49 1C read as 0x1C49797F on a little-endian machine and swap
      // to 0x7F79491C, the key of ORV_mDirCol.
      nKey = __builtin_bswap32(Read32(r.pValues));
    } else if (n >= 5) {
      if (bMatched && pOverride->anWord[4] == nKey) std::memcpy(r.pValues, &pOverride->anWord[5], 16);
      // This runs after the override, so a named record with a parameter object ends up with that
      // object's current value.
      RefreshFromParameter(r);
      QxShaderConstantRecord* g = QxShaderFindConstantSorted(nKey);
      float* v = g ? ValuesIn(g, WriteHalf()) : nullptr;
      if (v) std::memcpy(v, r.pValues, static_cast<size_t>(std::min<uint32_t>(r.nCount, g->nCount)) * 4);
    }
  });
}

QxShaderNamedOverride* QxShaderGetNamedOverride() { return &g_override; }
// Clears the two words that are compared with a chain; the replacement values in the other words
// stay.
void QxShaderClearNamedOverride() { g_override.anWord[0] = g_override.anWord[4] = 0; }

// --- apply table ---

namespace {

// A constant checked but not yet registered. Its name and values still point into the pack, so a
// plan lives no longer than the pack's memory.
struct SPlanned {
  const char* pszName;
  const uint8_t* pValues;
  uint32_t nCount;
  IShaderParameter* pParameter;
};

// The registered constants of one list that the shader has, in order; false past the limits.
bool PlanList(IShaderContext* pContext, bool bVertex, const QX::Shader::QsxrEntry& e, SPlanned* pOut,
              uint32_t* pCount) {
  *pCount = 0;
  const uint8_t* pRecords = bVertex ? e.pVertexRecords : e.pPixelRecords;
  const uint32_t n = bVertex ? e.nVertexCount : e.nPixelCount;
  for (uint32_t i = 0; i < n; ++i) {
    // Parameter records are 32 bytes apart, and each is read against the bounds of its entry.
    QX::Shader::QsxrParameterItem it;
    if (!QX::Shader::ReadQsxrParameterRecord(e.pEntry, e.nEntryBytes, pRecords + static_cast<size_t>(i) * 32, &it))
      return false;
    // An empty item, or one the shader does not have, is skipped and uses up no slot. Without a
    // context that goes for each readable item, and the plan stays empty.
    if (it.nCount == 0 || !pContext) continue;
    IShaderParameter* p = nullptr;
    if (bVertex) pContext->FindVertexParameter(it.pszName, &p);
    else pContext->FindPixelParameter(it.pszName, &p);
    if (!p) continue;
    if (*pCount >= kMaxPerList || (it.nCount != 4 && it.nCount != 16)) return false;
    pOut[(*pCount)++] = SPlanned{it.pszName, it.pValues, it.nCount, p};
  }
  return true;
}

// Whether the registry can take the planned constants (names outside the table share key 0).
bool RegistryHasRoom(const SPlanned* pPlan, uint32_t nPlanned) {
  uint32_t nRecords = g_nRecordCount, nNames = g_nNameCursor, nUnits = g_nUnitCursor;
  // Enough for a full plan of 16 vertex and 16 pixel constants.
  uint32_t anNew[32];
  uint32_t nNew = 0;
  for (uint32_t i = 0; i < nPlanned; ++i) {
    const uint32_t k = QxShaderFindGlobalConstant(pPlan[i].pszName);
    // A key that is registered already, or was counted earlier in this plan, costs nothing more.
    // Two new names outside the table both have key 0 and so count as one record, just as
    // registration will treat them.
    if (FirstWithKey(k) || std::find(anNew, anNew + nNew, k) != anNew + nNew) continue;
    anNew[nNew++] = k;
    ++nRecords;
    nNames += static_cast<uint32_t>(std::strlen(pPlan[i].pszName)) + 1;
    nUnits += pPlan[i].nCount / 4;
  }
  return nRecords <= kMaxRecords && nNames <= kNamePool && nUnits <= kValueUnits;
}

bool EnoughValues(const SPlanned& p) { return p.pValues != nullptr; }

}  // namespace

// Adds one apply record per pack entry that fits and returns how many were added. An entry past
// the limits is reported and skipped, and the rest of the pack still goes on. Call
// QxShaderLinkApplyTable once the packs are in.
int32_t QxShaderAddPackToApplyTable(const void* pPack, size_t nPackSize) {
  QX::Shader::QsxrReader reader;
  if (!g_pBlock || reader.Begin(pPack, nPackSize) != 0) return -2;
  int32_t nAdded = 0;
  QX::Shader::QsxrEntry e;
  int32_t rc;
  while ((rc = reader.Next(&e)) == 1) {
    uint32_t nKey = e.nId;
    IShaderContext* pContext = Context(nKey);
    if (!pContext) {
      // An entry whose shader is not registered is planned against the context under the shared
      // fallback key, and its record is stored under that key.
      nKey = kQxShaderNoRecordKey;
      pContext = Context(nKey);
    }
    SPlanned aPlan[2 * kMaxPerList];
    uint32_t nVertex = 0, nPixel = 0;
    const bool bFits = g_nApplyCount < g_nApplyCapacity && PlanList(pContext, true, e, aPlan, &nVertex) &&
                       PlanList(pContext, false, e, aPlan + kMaxPerList, &nPixel);
    // The plan keeps the pixel constants at a fixed offset of 16; here they are packed behind the
    // vertex ones, so index nVertex separates the two lists.
    SPlanned aAll[2 * kMaxPerList];
    std::copy(aPlan, aPlan + nVertex, aAll);
    std::copy(aPlan + kMaxPerList, aPlan + kMaxPerList + nPixel, aAll + nVertex);
    // Everything is tested before the first change, so a refused entry leaves the registry and the
    // apply table as they were.
    if (!bFits || !RegistryHasRoom(aAll, nVertex + nPixel) ||
        !std::all_of(aAll, aAll + nVertex + nPixel, EnoughValues)) {
      QX::EngineDebugPrint("QxShaderAddPackToApplyTable: shader 0x%08X is past the apply-table limits, no apply record\n",
                           e.nId);
      continue;
    }
    QxShaderApplyRecord& a = g_pApply[g_nApplyCount++];
    std::memset(&a, 0, sizeof(a));
    a.nKey = nKey;
    a.nContext = ShaderContextManager::Get().HandleOf(pContext);
    for (uint32_t i = 0; i < nVertex + nPixel; ++i) {
      const SPlanned& p = aAll[i];
      float afValues[16];
      // The values are copied into an aligned array first, since pack bytes come with no promise
      // of float alignment.
      std::memcpy(afValues, p.pValues, static_cast<size_t>(p.nCount) * 4);
      QxShaderConstantRecord* r = QxShaderRegisterConstant(p.pszName, afValues, p.nCount);
      if (i < nVertex) {
        a.anVertexParameters[a.nVertexCount] = QX::Shader::ParameterHandle(p.pParameter);
        a.anVertexRecords[a.nVertexCount++] = IndexOf(r);
      } else {
        a.anPixelParameters[a.nPixelCount] = QX::Shader::ParameterHandle(p.pParameter);
        a.anPixelRecords[a.nPixelCount++] = IndexOf(r);
      }
    }
    ++nAdded;
  }
  // Sorting moves records, so handles and pointers taken before this call may name other shaders,
  // and the map entries from an earlier link are out of date until QxShaderLinkApplyTable rebuilds
  // them.
  std::sort(g_pApply, g_pApply + g_nApplyCount,
            [](const QxShaderApplyRecord& x, const QxShaderApplyRecord& y) { return x.nKey < y.nKey; });
  g_bSorted = false;
  return rc < 0 ? -3 : nAdded;
}

// Sorts the registry by key and repairs everything that refers to it by index: the built-in links,
// the slots of the apply records and the apply map. Registry indices and record pointers held
// elsewhere must be fetched again afterwards.
void QxShaderLinkApplyTable() {
  if (!g_pBlock) return;
  // The slots hold registry indices, which the sort makes meaningless, so each is first turned
  // into its name; the name pool itself does not move. An apply record takes 32 places, 0 to 15
  // for vertex slots and 16 to 31 for pixel slots.
  std::vector<const char*> names(static_cast<size_t>(g_nApplyCount) * 32, nullptr);
  for (uint32_t i = 0; i < g_nApplyCount; ++i) {
    const QxShaderApplyRecord& a = g_pApply[i];
    for (uint32_t j = 0; j < 16; ++j) {
      names[i * 32 + j] = QxShaderConstantName(RecordAt(a.anVertexRecords[j]));
      names[i * 32 + 16 + j] = QxShaderConstantName(RecordAt(a.anPixelRecords[j]));
    }
  }
  std::stable_sort(g_pRecords, g_pRecords + g_nRecordCount,
                   [](const QxShaderConstantRecord& x, const QxShaderConstantRecord& y) { return x.nKey < y.nKey; });
  QxShaderLinkGlobalConstants(g_pRecords, g_nRecordCount);
  g_applyMap.Reset();
  for (uint32_t i = 0; i < g_nApplyCount; ++i) {
    QxShaderApplyRecord& a = g_pApply[i];
    for (uint32_t j = 0; j < 16; ++j) {
      const char* v = names[i * 32 + j];
      const char* p = names[i * 32 + 16 + j];
      // Finds the record again at its new place. A slot with index 4 whose record sorts to the
      // front becomes 1, and an empty slot stays 0.
      a.anVertexRecords[j] = v ? IndexOf(FirstWithKeySorted(QxShaderFindGlobalConstant(v))) : 0;
      a.anPixelRecords[j] = p ? IndexOf(FirstWithKeySorted(QxShaderFindGlobalConstant(p))) : 0;
    }
    // Apply records can share a key, the fallback key above all. The map takes the first one in
    // table order, and the others remain reachable by handle.
    if (!g_applyMap.Contains(a.nKey)) g_applyMap.Insert(a.nKey, &a);
  }
  g_bSorted = true;
  QX::EngineDebugPrint("QxShaderLinkApplyTable: %u apply records, %u constants\n", g_nApplyCount, g_nRecordCount);
}

uint32_t QxShaderGetApplyCount() { return g_nApplyCount; }

QxShaderApplyRecord* QxShaderFindApply(uint32_t uKey) {
  // The map is filled by QxShaderLinkApplyTable, so records added since then are not found through
  // it.
  if (!g_pBlock || !g_applyMap.GetCapacity()) return nullptr;
  return static_cast<QxShaderApplyRecord*>(g_applyMap.FindValue(uKey));
}

uint32_t QxShaderApplyHandle(const QxShaderApplyRecord* pRecord) {
  // A record outside the table, such as a snapshot, has no handle and gives 0.
  if (!pRecord || !g_pApply || pRecord < g_pApply || pRecord >= g_pApply + g_nApplyCount) return 0;
  return static_cast<uint32_t>(pRecord - g_pApply) + 1;
}

QxShaderApplyRecord* QxShaderApplyFromHandle(uint32_t uHandle) {
  if (!uHandle || !g_pApply || uHandle > g_nApplyCount) return nullptr;
  return &g_pApply[uHandle - 1];
}

// Turns a slot into its constant record. A tagged slot is an offset from pRecord and must lie
// behind the apply record and within the snapshot size; it makes sense only together with the
// snapshot it was read from.
QxShaderConstantRecord* QxShaderApplySlotRecord(QxShaderApplyRecord* pRecord, uint32_t uHandle) {
  if (!pRecord || !uHandle) return nullptr;
  if (uHandle & kCopyTag) {
    const uint32_t o = uHandle & ~kCopyTag;
    if (o < sizeof(QxShaderApplyRecord) || o + sizeof(QxShaderConstantRecord) > kQxShaderSnapshotSize) return nullptr;
    return reinterpret_cast<QxShaderConstantRecord*>(reinterpret_cast<uint8_t*>(pRecord) + o);
  }
  return RecordAt(uHandle);
}

namespace {
// Sets the record's parameters from the registry values of half h.
int32_t ApplyFromHalf(QxShaderApplyRecord* pRecord, int32_t h) {
  if (!pRecord) return 0;
  // With kApplyOnce set, per-object constants are still uploaded at each call, while the others go
  // through once.
  const bool bOnce = (pRecord->nFlags & kApplyOnce) != 0;
  auto apply = [&](uint32_t nParameter, uint32_t nSlot) {
    IShaderParameter* p = QX::Shader::ParameterFromHandle(nParameter);
    QxShaderConstantRecord* r = QxShaderApplySlotRecord(pRecord, nSlot);
    if (!p || !r) return;
    if (bOnce && !(r->nFlags & kPerObject)) {
      if (r->nFlags & kUploadedOnce) return;
      // The mark sits on the constant record, not on the apply record, so registry constants
      // shared by several apply records share it too.
      r->nFlags |= kUploadedOnce;
    }
    if (const float* v = ValuesIn(r, h)) p->SetValue(v);
  };
  for (uint32_t i = 0; i < pRecord->nVertexCount && i < 16; ++i)
    apply(pRecord->anVertexParameters[i], pRecord->anVertexRecords[i]);
  for (uint32_t i = 0; i < pRecord->nPixelCount && i < 16; ++i)
    apply(pRecord->anPixelParameters[i], pRecord->anPixelRecords[i]);
  return 1;
}
}  // namespace

// Uses the published half, so values being set for the next frame do not show up in it. The
// acquire load pairs with the release store in QxShaderPublishConstants.
int32_t QxShaderApplyConstants(QxShaderApplyRecord* pRecord) {
  return ApplyFromHalf(pRecord, g_nReadHalf.load(std::memory_order_acquire));
}

// Uses the half being written, for callers that need the values set so far in this frame.
int32_t QxShaderPrepareApply(QxShaderApplyRecord* pRecord) { return ApplyFromHalf(pRecord, WriteHalf()); }

int32_t QxShaderApplyConstantsById(uint32_t uKey) {
  QxShaderApplyRecord* p = QxShaderFindApply(uKey);
  return p ? QxShaderApplyConstants(p) : 0;
}

// Copies an apply record with its constants into pDestination, which must have
// kQxShaderSnapshotSize bytes. Ordinary constants are frozen at their current values, while
// per-object ones keep their reference to the pool and are read when the snapshot is applied.
void QxShaderSnapshotApply(void* pDestination, const QxShaderApplyRecord* pRecord) {
  if (!pDestination || !pRecord) return;
  auto* d = static_cast<uint8_t*>(pDestination);
  auto* s = reinterpret_cast<QxShaderApplyRecord*>(d);
  std::memset(d, 0, kQxShaderSnapshotSize);
  std::memcpy(d, pRecord, 144);
  // Replaces the copied flags, so kApplyOnce does not carry over and the snapshot uploads its
  // constants each time it is applied.
  s->nFlags = kSnapshot;
  const int32_t h = WriteHalf();
  uint32_t nCursor = sizeof(QxShaderApplyRecord);
  auto copy = [&](uint32_t nSlot, uint32_t* pSlot) {
    const QxShaderConstantRecord* r = QxShaderApplySlotRecord(const_cast<QxShaderApplyRecord*>(pRecord), nSlot);
    // Asks for the largest case, a 16-byte record with a 64-byte matrix, even when a vector
    // follows. A constant that does not pass gets slot 0, which the apply step skips.
    if (!r || nCursor + 16 + 64 > kQxShaderSnapshotSize) {
      *pSlot = 0;
      return;
    }
    auto* c = reinterpret_cast<QxShaderConstantRecord*>(d + nCursor);
    // The values come from pRecord's own constant, not from the copy c, whose nValues is about to
    // change.
    const float* v = ValuesIn(r, h);
    *c = *r;
    *pSlot = kCopyTag | nCursor;
    nCursor += 16;
    if (!(r->nFlags & kPerObject)) {
      if (!v) {
        c->nValues = 0;
        return;
      }
      c->nValues = 16;  // the values follow the copy
      std::memcpy(d + nCursor, v, r->nCount == 4 ? 16 : 64);
      // The cursor moves by what was used: 32 bytes in all for a vector, 80 for a matrix, and 16
      // for a per-object constant.
      nCursor += r->nCount == 4 ? 16 : 64;
    }
  };
  for (uint32_t i = 0; i < 16; ++i) s->anVertexRecords[i] = 0, s->anPixelRecords[i] = 0;
  for (uint32_t i = 0; i < pRecord->nVertexCount && i < 16; ++i) copy(pRecord->anVertexRecords[i], &s->anVertexRecords[i]);
  for (uint32_t i = 0; i < pRecord->nPixelCount && i < 16; ++i) copy(pRecord->anPixelRecords[i], &s->anPixelRecords[i]);
}

// Called through the hand-off hook with the half that will be written next; the other half becomes
// the one to read.
void QxShaderPublishConstants(int32_t nNewWriteHalf) {
  if (!g_pValues) return;
  const int32_t nPublished = 1 - (nNewWriteHalf & 1);
  // Without a write in the finished frame, the half to publish still holds older values. If half 0
  // is published while the newest values are in half 1, they are copied over first. The next
  // WriteHalf then sees a change of half and copies them on again.
  if (g_nLastWriteHalf != nPublished) {
    std::memcpy(g_pValues + nPublished * kValueUnits * 4, g_pValues + g_nLastWriteHalf * kValueUnits * 4,
                kValueUnits * 16);
    g_nLastWriteHalf = nPublished;
  }
  // Stored last, so a reader that sees the new index also sees the values copied above.
  g_nReadHalf.store(nPublished, std::memory_order_release);
}
