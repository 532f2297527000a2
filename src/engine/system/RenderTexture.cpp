/*
 * Creates render textures from pooled records and redirects drawing into them. The manager builds
 * a record's surfaces and lists it as live; a begin then looks it up, queues a request holding
 * copies of its targets and sets the viewport state to its size. When the queued request executes,
 * it hands those targets to the render target state, which sets them on the device, and the
 * matching end queues the return to the default target. The begin lock stays held from begin to
 * end, so both calls belong on one thread.
 */
#include "engine/system/RenderTexture.h"

#include <cstdio>
#include <new>

#include "d3d9/d3d9.h"
#include "engine/draw/CoreRequests.h"
#include "engine/draw/RequestManager.h"
#include "engine/system/RenderContext.h"
#include "engine/system/TextureContextXenon.h"
#include "engine/system/TextureStore.h"
#include "win32/sync.h"

namespace QX::RenderTexture {

namespace {

constexpr D3DCOLOR kMarkerColor = 0xFF8080FFu;
// Backing store of the record pool. Being static, it gives each record a fixed address, which the
// target state relies on when it matches bound pointers against a record.
alignas(16) unsigned char g_recordStorage[kMaxRenderTextures * sizeof(Record)];

// Formatted only when something records markers.
void Marker(const char* pszFormat, int32_t nValue, bool bValue) {
  if (!D3DPERF_GetStatus()) return;
  char text[64];
  if (bValue) std::snprintf(text, sizeof(text), pszFormat, nValue);
  else std::snprintf(text, sizeof(text), "%s", pszFormat);
  // Direct3D takes 16-bit text, so the bytes are widened one by one, which suits the ASCII names
  // used here. At most 63 units are copied, leaving room for the terminator.
  char16_t wide[64];
  size_t i = 0;
  for (; text[i] && i + 1 < 64; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  wide[i] = 0;
  D3DPERF_SetMarker(kMarkerColor, wide);
}

uint32_t ContextId(Texture::TextureContextCommonXenon* p) {
  uint32_t n = 0;
  if (p) p->GetId(&n);
  return n;
}

IDirect3DDevice9* Device() { return System::DeviceState::Get().GetDevice(); }

// The low two bits pick the mode and 3 folds back to 0, so only 0, 1 and 2 come out.
uint32_t Multisample(uint32_t nFlags) { return (nFlags & 3) == 3 ? 0 : (nFlags & 3); }

// Drops the references the target holds and resets it to its defaults, so a second call does
// nothing. pTexture and pContextTexture are only cleared, never released here, because the
// context's reference is the one the target counts.
void ReleaseColor(ColorTarget& t) {
  if (t.pSurface) t.pSurface->Release();
  for (IDirect3DSurface9*& p : t.apLevel) {
    if (p) p->Release();
    p = nullptr;
  }
  if (t.pContext) t.pContext->Release();
  t = ColorTarget{};
}

void ReleaseDepth(DepthTarget& t) {
  if (t.pSurface) t.pSurface->Release();
  if (t.pContext) t.pContext->Release();
  t = DepthTarget{};
}

// A texture context under the id with the render-target flag, holding one reference.
HRESULT MakeTargetContext(int32_t nId, uint32_t nFormat, uint32_t w, uint32_t h, uint32_t nLevels,
                          Texture::TextureContextCommonXenon** ppOut) {
  *ppOut = nullptr;
  Texture::TextureContextCommonXenon* c = Texture::TextureContextManager::Get().CreateContextReferenced(
      static_cast<uint32_t>(nId), nFormat, w, h, nLevels > 1 ? nLevels : 1, 0);
  if (!c) return E_FAIL;
  c->SetRenderTarget(1);
  HRESULT hr = c->PreCheckTarget();
  if (SUCCEEDED(hr)) hr = c->CreateRenderTarget(nLevels > 1 ? nLevels : 1);
  // On failure the new reference is dropped and *ppOut stays null, so the caller's own clean-up
  // finds no context to release a second time.
  if (FAILED(hr)) {
    c->Release();
    return hr;
  }
  *ppOut = c;
  return 0;
}

// Fills one colour target by id: the back buffer comes from the device, the plain id gets an
// off-screen surface made at the end, and any other id gets a texture context whose level surfaces
// are fetched. On failure the target is released and left in its default state.
HRESULT CreateColor(ColorTarget& t, int32_t nId, uint32_t w, uint32_t h, uint32_t nLevels, uint32_t nFormat,
                    uint32_t nMultisample, uint32_t nTargetFlags, uint32_t nFlags) {
  t = ColorTarget{};
  IDirect3DDevice9* d = Device();
  if (!d) return E_FAIL;
  HRESULT hr = 0;
  if (nId == kBackBufferId) {
    hr = d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &t.pSurface);
  } else if (nId != kPlainSurfaceId) {
    hr = MakeTargetContext(nId, nFormat, w, h, nLevels, &t.pContext);
    if (SUCCEEDED(hr)) hr = t.pContext->GetSurface(&t.pSurface, 0);
    // Level 0 lives in pSurface, so apLevel starts at 1. With nLevels 4 entries 1 to 3 are filled;
    // with 10 the loop stops after entry 7, the highest index the binding code accepts. The first
    // failing level ends the loop and fails the target.
    for (uint32_t k = 1; SUCCEEDED(hr) && k < nLevels && k < 8; ++k) hr = t.pContext->GetSurface(&t.apLevel[k], k);
    if (t.pContext) t.pTexture = t.pContextTexture = t.pContext->GetTexture();
  }
  if (FAILED(hr)) {
    ReleaseColor(t);
    return hr;
  }
  t.nMultisample = nMultisample;
  t.nTileCount = nTargetFlags & 0xF;
  t.nLevels = nLevels;
  t.nBit4Word = (nFlags & 0x10) ? 0 : 1;
  // Reached without a surface for the plain id. The surface is made without multisampling;
  // nMultisample is only recorded in the target. The device lock is held because the render thread
  // uses the same device.
  if (!t.pSurface) {
    System::DeviceState::Get().Lock();
    hr = d->CreateRenderTarget(w, h, nFormat, D3DMULTISAMPLE_NONE, 0, 9, &t.pSurface, nullptr);
    System::DeviceState::Get().Unlock();
    // Any failure fails the target: no null surface is ever bound.
    if (FAILED(hr) || !t.pSurface) {
      ReleaseColor(t);
      return FAILED(hr) ? hr : E_FAIL;
    }
  }
  return 0;
}

HRESULT CreateDepth(DepthTarget& t, int32_t nId, uint32_t w, uint32_t h, uint32_t nFormat, uint32_t nTargetFlags,
                    uint32_t nFlags) {
  t = DepthTarget{};
  IDirect3DDevice9* d = Device();
  if (!d) return E_FAIL;
  HRESULT hr;
  if (nId == kDeviceDepthId) {
    hr = d->GetDepthStencilSurface(&t.pSurface);
  } else if (nId == kPlainSurfaceId) {
    System::DeviceState::Get().Lock();
    // A plain surface asked for as D24FS8 is created as D24S8, yet bFloat below still becomes 1,
    // since it tests the requested format and not the created one.
    hr = d->CreateDepthStencilSurface(w, h, nFormat == D3DFMT_D24FS8 ? D3DFMT_D24S8 : nFormat, D3DMULTISAMPLE_NONE, 0,
                                      0, &t.pSurface, nullptr);
    System::DeviceState::Get().Unlock();
  } else {
    hr = MakeTargetContext(nId, nFormat, w, h, 1, &t.pContext);
    if (SUCCEEDED(hr)) hr = t.pContext->GetSurface(&t.pSurface, 0);
    if (t.pContext) t.pTexture = t.pContextTexture = t.pContext->GetTexture();
  }
  if (SUCCEEDED(hr) && !t.pSurface) hr = E_FAIL;
  if (FAILED(hr)) {
    ReleaseDepth(t);
    return hr;
  }
  t.bFloat = nFormat == D3DFMT_D24FS8 ? 1 : 0;
  // Flag 0x8000 forces mode 0 and wins over 0x10000, which forces mode 1; with neither, the mode
  // follows bFloat. So D24FS8 without flags gives 1 and is bound with a reversed compare, while
  // D24S8 gives 0.
  t.nDepthMode = (nFlags & 0x8000) ? 0 : (nFlags & 0x10000) ? 1 : t.bFloat;
  t.nTileCount = nTargetFlags & 0xF;
  t.nMultisample = Multisample(nFlags);
  t.nBit5Word = (nFlags & 0x20) ? 0 : 1;
  return 0;
}

// Clears without releasing anything, so it may only run on a record that holds no references. The
// ids become -1 because 0 could be mistaken for a real id in a search.
void ResetRecord(Record* r) {
  for (int32_t& n : r->anColorId) n = -1;
  r->nDepthId = -1;
  r->nFlags = 0;
  r->nWidth = r->nHeight = 0;
  for (ColorTarget& c : r->aColor) c = ColorTarget{};
  r->depth = DepthTarget{};
  r->pElement = nullptr;
}

void ReleaseTargets(Record* r) {
  for (ColorTarget& c : r->aColor) ReleaseColor(c);
  ReleaseDepth(r->depth);
}

// The elements keep the creation arguments.
class RenderTextureSingleElement final : public System::RenderElement {
public:
  RenderTextureSingleElement(Record* r, int32_t nId, uint32_t w, uint32_t h, uint32_t f, uint32_t fl)
      : m_pRecord(r), m_nId(nId), m_nWidth(w), m_nHeight(h), m_nFormat(f), m_nFlags(fl) {}
  Record* m_pRecord;
  int32_t m_nId;
  uint32_t m_nWidth, m_nHeight, m_nFormat, m_nFlags;
};
class RenderTextureMultipleElement final : public System::RenderElement {
public:
  RenderTextureMultipleElement(Record* r, uint32_t n, int32_t nDepth, uint32_t w, uint32_t h, uint32_t nLevels,
                               uint32_t f, uint32_t fl)
      : m_pRecord(r), m_nCount(n), m_nDepthId(nDepth), m_nWidth(w), m_nHeight(h), m_nLevels(nLevels), m_nFormat(f),
        m_nFlags(fl) {
    // The ids come from the record, not from the caller's array, so the record's ids must be
    // filled in first. An entry skipped for having no colour format keeps -1 here.
    for (uint32_t i = 0; i < 6; ++i) m_anIds[i] = r->anColorId[i];
  }
  Record* m_pRecord;
  uint32_t m_nCount;
  int32_t m_anIds[6];
  int32_t m_nDepthId;
  uint32_t m_nWidth, m_nHeight, m_nLevels, m_nFormat, m_nFlags;
};
static_assert(sizeof(RenderTextureSingleElement) <= sizeof(Record::aElement), "element fits its record");
static_assert(sizeof(RenderTextureMultipleElement) <= sizeof(Record::aElement), "element fits its record");

// --- requests ---

class RequestBeginBase : public Draw::RequestBase {
public:
  // Copies the targets so that the request can alter flags and clear values without touching the
  // record. The pointers refer to members of this same object, so the request must not be moved or
  // copied, and the copies take no references on the surfaces.
  RequestBeginBase(const ColorTarget* pColor, const DepthTarget* pDepth) {
    if (pColor) {
      m_color = *pColor;
      m_pColor = &m_color;
    }
    if (pDepth) {
      m_depth = *pDepth;
      m_pDepth = &m_depth;
    }
  }
  ColorTarget* m_pColor = nullptr;
  DepthTarget* m_pDepth = nullptr;
  ColorTarget m_color;
  DepthTarget m_depth;
  uint32_t m_nValue = 0;  // surface index, or the flags of the extended form
  bool m_bEx = false;
};

}  // namespace

class RequestBegin final : public RequestBeginBase {
public:
  RequestBegin(const ColorTarget* pColor, const DepthTarget* pDepth, uint32_t nValue, bool bEx)
      : RequestBeginBase(pColor, pDepth) {
    m_nValue = nValue;
    m_bEx = bEx;
  }
  int32_t Execute() override {
    uint32_t nSurface = m_nValue;
    // In the extended form the value carries flags: 0x10 and 0x20 clear the words of the colour
    // and depth copy, and surface 0 is bound. For example 0x10 gives nBit4Word 0 and nBit5Word 1.
    // In the plain form the value is the surface index itself.
    if (m_bEx) {
      if (m_pColor) m_pColor->nBit4Word = (m_nValue & 0x10) ? 0 : 1;
      if (m_pDepth) m_pDepth->nBit5Word = (m_nValue & 0x20) ? 0 : 1;
      nSurface = 0;
    }
    System::RenderTargetState::Get().BindSingle(m_pColor, m_pDepth, nSurface);
    return 0;
  }
};

class RequestBegin4 final : public Draw::RequestBase {
public:
  RequestBegin4(const Record* r, uint32_t nValue, bool bEx) : m_nValue(nValue), m_bEx(bEx) {
    // The low three bits of nFlags count the colour targets and bit 8 marks a depth target. A
    // record may have six colours but the device binding has four slots: with nFlags 0xD the count
    // is 5, colours 0 to 3 are copied, and depth as well.
    const uint32_t n = r->nFlags & 7;
    for (uint32_t i = 0; i < 4; ++i) {
      if (i < n) {
        m_aColor[i] = r->aColor[i];
        m_apColor[i] = &m_aColor[i];
      }
    }
    if (r->nFlags & 8) {
      m_depth = r->depth;
      m_pDepth = &m_depth;
    }
  }
  int32_t Execute() override {
    uint32_t nSurface = m_nValue;
    if (m_bEx) {
      for (ColorTarget* c : m_apColor)
        if (c) c->nBit4Word = (m_nValue & 0x10) ? 0 : 1;
      if (m_pDepth) m_pDepth->nBit5Word = (m_nValue & 0x20) ? 0 : 1;
      nSurface = 0;
    }
    System::RenderTargetState::Get().BindMultiple(m_apColor, m_pDepth, nSurface);
    return 0;
  }
  ColorTarget* m_apColor[4] = {};
  DepthTarget* m_pDepth = nullptr;
  ColorTarget m_aColor[4];
  DepthTarget m_depth;
  uint32_t m_nValue;
  bool m_bEx;
};

namespace {
class RequestEnd final : public Draw::RequestBase {
public:
  explicit RequestEnd(uint32_t nValue) : m_nValue(nValue) {}
  // Passing through the binding lock first waits for a thread that is still changing the binding.
  // Restoring the default also replaces the pointers into the begin request's copies, which last
  // only as long as that request's memory.
  int32_t Execute() override {
    System::RenderTargetState::Get().SyncBinding();
    System::RenderTargetState::Get().RestoreDefaultTarget();
    return 0;
  }
  uint32_t m_nValue;
};

constexpr uint32_t kBeginSize = 720, kBegin4Size = 1840, kEndSize = 16;
static_assert(sizeof(RequestBegin) <= kBeginSize, "begin request fits its arena block");
static_assert(sizeof(RequestBegin4) <= kBegin4Size, "begin request fits its arena block");
static_assert(sizeof(RequestEnd) <= 128, "end request fits its arena block");

// Constructs a request of type T in the request arena. nSize must be at least sizeof(T), which the
// assertions above check for the begin requests, so a member added there may need a larger block.
// Without an arena it returns null and the callers queue nothing.
template <class T, class... A>
T* Build(uint32_t nSize, A&&... args) {
  Draw::RequestManager& rm = Draw::RequestManager::Get();
  if (!rm.HasArena()) return nullptr;
  void* p = nullptr;
  if (Draw::QxDrawAllocRequest(nSize, &p) != 0) rm.SetOverflow();
  return new (p) T(static_cast<A&&>(args)...);
}

}  // namespace

// The low half of a format word picks the colour format and the high half the depth format. For
// example 0x30001 means A8R8G8B8 with D24FS8. Selectors outside the tables give 0.
uint32_t ColorFormatOf(uint32_t w) {
  static const uint32_t k[9] = {0,
                                D3DFMT_A8R8G8B8,
                                D3DFMT_X8R8G8B8,
                                D3DFMT_A16B16G16R16F,
                                D3DFMT_R32F,
                                D3DFMT_G32R32F,
                                D3DFMT_G16R16F,
                                D3DFMT_R5G6B5,
                                D3DFMT_A1R5G5B5};
  const uint32_t c = w & 0xFFFF;
  return c < 9 ? k[c] : 0;
}
uint32_t DepthFormatOf(uint32_t w) {
  switch (w & 0xFFFF0000u) {
    case 0x10000: return D3DFMT_D24S8;
    case 0x20000: return D3DFMT_D24X8;
    case 0x30000: return D3DFMT_D24FS8;
    case 0x40000: return D3DFMT_D16;
    default: return 0;
  }
}
// Packs creation flags into the target word: bits 15 and 16 move down to 11 and 12, bits 4 to 7
// move up to 6 to 9, and the tile count takes the free low nibble. For nFlags 0x8030 and tile 1
// that is 0x800 | 0xC0 | 1 = 0x8C1. The creators read the count back with & 0xF.
uint32_t TargetFlagsOf(uint32_t nFlags, uint32_t nTile) {
  return ((nFlags / 16) & 0x1800) | ((nFlags & 0xF0) * 4) | nTile;
}

// --- the manager ---

RenderTextureManager& RenderTextureManager::Get() {
  static RenderTextureManager s_manager;
  return s_manager;
}

// The list lock guards the live array, the allocation lock the pool and its count, and the begin
// lock is held for the whole span between a begin and its end.
RenderTextureManager::RenderTextureManager() {
  m_listLock.Init();
  m_allocLock.Init();
  m_beginLock.Init();
  m_pool.Init(sizeof(Record), kMaxRenderTextures, g_recordStorage);
}

Record* RenderTextureManager::TakeRecord() {
  EngineLockGuard g(m_allocLock);
  if (m_nHandedOut >= kMaxRenderTextures) return nullptr;
  auto* p = static_cast<Record*>(m_pool.Take());
  if (!p) return nullptr;
  // A slot may have served an earlier render texture, so a fresh Record is constructed over it
  // before use.
  p = new (p) Record;
  ResetRecord(p);
  ++m_nHandedOut;
  return p;
}

// Releases no surfaces, so the targets must be released beforehand. The element is destroyed first
// because it lies inside the slot that is handed back.
void RenderTextureManager::ReturnRecord(Record* p) {
  EngineLockGuard g(m_allocLock);
  if (p->pElement) p->pElement->~RenderElement();
  p->pElement = nullptr;
  m_pool.GiveBack(p);
  --m_nHandedOut;
}

// Listing is the last step of creation, so a search never meets a half-built record. Live records
// are a subset of those handed out, so the array has room for each of them.
void RenderTextureManager::AddLive(Record* p) {
  EngineLockGuard g(m_listLock);
  if (m_nLive < kMaxRenderTextures) m_apLive[m_nLive++] = p;
}

void RenderTextureManager::RemoveLive(Record* p) {
  EngineLockGuard g(m_listLock);
  for (uint32_t i = 0; i < m_nLive; ++i) {
    if (m_apLive[i] != p) continue;
    // Closing the gap keeps creation order, and with it the rule that a search returns the oldest
    // record for an id. Removing A from A, B, C leaves B, C and a null third slot.
    for (uint32_t j = i + 1; j < m_nLive; ++j) m_apLive[j - 1] = m_apLive[j];
    m_apLive[--m_nLive] = nullptr;
    return;
  }
}

Record* RenderTextureManager::Find(int32_t nId) {
  if (nId == kPlainSurfaceId) return nullptr;  // every empty id slot holds -1
  // The lock covers the search only. The returned record stays valid until it is destroyed, so a
  // caller must not keep it beyond that.
  EngineLockGuard g(m_listLock);
  for (uint32_t i = 0; i < m_nLive; ++i) {
    Record* r = m_apLive[i];
    for (int32_t n : r->anColorId)
      if (n == nId) return r;
    if (r->nDepthId == nId) return r;
  }
  return nullptr;
}

// Makes a render texture with one colour slot and optional depth, both under one id, and returns 1
// on success and 0 on failure. A format word of 0 creates no surface and still succeeds.
int32_t RenderTextureManager::Create(int32_t nId, uint32_t w, uint32_t h, uint32_t nLevels, uint32_t nFormat,
                                     uint32_t nFlags) {
  Record* r = TakeRecord();
  if (!r) return 0;
  const uint32_t nColor = ColorFormatOf(nFormat), nDepth = DepthFormatOf(nFormat);
  const bool bColor = (nFormat & 0xFFFF) != 0, bDepth = (nFormat & 0xFFFF0000u) != 0;
  const uint32_t nTarget = TargetFlagsOf(nFlags, 1), nMs = Multisample(nFlags);
  r->anColorId[0] = nId;
  r->nWidth = w;
  r->nHeight = h;
  HRESULT hr = 0;
  if (bColor) {
    r->nFlags = 1;
    hr = CreateColor(r->aColor[0], nId, w, h, nLevels, nColor, nMs, nTarget, nFlags);
  }
  if (SUCCEEDED(hr) && bDepth) {
    // The colour count is 1 even for a depth-only format, because a colour surface is then made to
    // go with it.
    r->nFlags = 1 | 8;
    r->nDepthId = nId;
    // A depth-only render texture gets a plain colour surface of its size; with a colour target
    // the id already names it, so the depth target is a plain surface.
    if (!bColor) hr = CreateColor(r->aColor[0], kPlainSurfaceId, w, h, 1, D3DFMT_A8R8G8B8, nMs, nTarget, nFlags);
    if (SUCCEEDED(hr)) hr = CreateDepth(r->depth, bColor ? kPlainSurfaceId : nId, w, h, nDepth, nTarget, nFlags);
  }
  // Targets not reached yet are still in their default state, so releasing the whole record is
  // correct at whichever step the failure came.
  if (FAILED(hr)) {
    ReleaseTargets(r);
    ReturnRecord(r);
    return 0;
  }
  r->pElement = new (r->aElement) RenderTextureSingleElement(r, nId, w, h, nFormat, nFlags);
  AddLive(r);
  return 1;
}

int32_t RenderTextureManager::CreateMultiple(uint32_t nCount, const int32_t* pIds, int32_t nDepthId, uint32_t w,
                                             uint32_t h, uint32_t nLevels, const uint32_t* pFormats, uint32_t nFlags) {
  if (!pIds || !pFormats || nCount == 0 || nCount > 6) return 0;
  Record* r = TakeRecord();
  if (!r) return 0;
  const uint32_t nMs = Multisample(nFlags);
  // Multisampled sets get tile count 2, others 1. This is what later decides whether a clear is
  // kept by the target or left to the caller.
  const uint32_t nTarget = TargetFlagsOf(nFlags, nMs ? 2 : 1);
  r->nWidth = w;
  r->nHeight = h;
  r->nFlags = nCount;
  HRESULT hr = 0;
  for (uint32_t j = 0; j < nCount && SUCCEEDED(hr); ++j) {
    // An entry without colour format leaves a gap: its id stays -1 and its target empty, but it
    // still counts in nFlags, so later entries keep their index.
    if (!(pFormats[j] & 0xFFFF)) continue;
    r->anColorId[j] = pIds[j];
    hr = CreateColor(r->aColor[j], pIds[j], w, h, nLevels, ColorFormatOf(pFormats[j]), nMs, nTarget, nFlags);
  }
  if (SUCCEEDED(hr) && (pFormats[0] & 0xFFFF0000u)) {
    // Only the first format word decides about depth. The lookup can also hit a record through one
    // of its colour ids, hence the check that the id really names its depth target. The new record
    // is not listed yet, so it cannot find itself.
    Record* pShared = nDepthId != kPlainSurfaceId ? Find(nDepthId) : nullptr;
    if (pShared && (pShared->nDepthId != nDepthId || !(pShared->nFlags & 8))) pShared = nullptr;
    if (pShared) {
      // The targets share the surface; each holds its own reference.
      r->depth = pShared->depth;
      if (r->depth.pSurface) r->depth.pSurface->AddRef();
      if (r->depth.pContext) r->depth.pContext->AddRef();
    } else {
      hr = CreateDepth(r->depth, nDepthId, w, h, DepthFormatOf(pFormats[0]), nTarget, nFlags);
    }
    if (SUCCEEDED(hr)) {
      r->nDepthId = nDepthId;
      r->nFlags |= 8;
    }
  }
  if (FAILED(hr)) {
    ReleaseTargets(r);
    ReturnRecord(r);
    return 0;
  }
  r->pElement = new (r->aElement) RenderTextureMultipleElement(r, nCount, nDepthId, w, h, nLevels, pFormats[0], nFlags);
  AddLive(r);
  return 1;
}

int32_t RenderTextureManager::CreateCubeMap(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }

void RenderTextureManager::Destroy(int32_t nId) {
  Record* r = Find(nId);
  if (!r) return;
  // The list the render thread runs may bind these targets (its requests point at the record):
  // they are released once it has finished it; the list being built finds them cleared.
  if (!Draw::RequestManager::OnRenderThread()) Draw::RequestManager::Get().WaitIdle();
  // Unlisting comes first so that no further begin can find the record, and the target state
  // forgets its pointers before the surfaces behind them are released.
  RemoveLive(r);
  System::RenderTargetState::Get().Forget(r);
  const int32_t nDepthId = (r->nFlags & 8) ? r->nDepthId : kPlainSurfaceId;
  ReleaseTargets(r);
  // Render textures sharing the depth id drop it too; the device's own depth surface stays
  // with its other holders (the frame buffer among them).
  if (nDepthId != kPlainSurfaceId && nDepthId != kDeviceDepthId) {
    // Here the list lock is held while Forget takes the binding lock. Code that holds the binding
    // lock must therefore not search the list, or the two threads could wait for each other.
    EngineLockGuard g(m_listLock);
    for (uint32_t i = 0; i < m_nLive; ++i) {
      Record* o = m_apLive[i];
      if (!(o->nFlags & 8) || o->nDepthId != nDepthId) continue;
      System::RenderTargetState::Get().Forget(o);
      ReleaseDepth(o->depth);
      // The sharing record lives on without depth: nFlags 9 becomes 1, and its next begin binds no
      // depth surface and turns the depth test off.
      o->nFlags &= ~8u;
      o->nDepthId = -1;
    }
  }
  ReturnRecord(r);
}

ColorTarget* RenderTextureManager::GetColorTarget(int32_t nId) {
  if (nId == kPlainSurfaceId) return nullptr;
  Record* r = Find(nId);
  if (!r) return nullptr;
  for (uint32_t i = 0; i < 6; ++i)
    if (r->anColorId[i] == nId) return &r->aColor[i];
  // The id matched only as a depth id, so the record's first colour target stands for it. The
  // pointer leads into the record and ends with it.
  return &r->aColor[0];
}

DepthTarget* RenderTextureManager::GetDepthTarget(int32_t nId) {
  if (nId == kPlainSurfaceId) return nullptr;
  Record* r = Find(nId);
  return r && (r->nFlags & 8) ? &r->depth : nullptr;
}

// The outputs are cleared first, so an unknown id or an element above 5 leaves nulls and 0. The
// surfaces are handed out without an added reference, and the format is read from the surface
// itself, not from the creation arguments.
void RenderTextureManager::GetInfo(int32_t nId, uint32_t nElement, IDirect3DSurface9** ppSurface,
                                   IDirect3DSurface9** ppDepth, uint32_t* pFormat, const uint32_t** ppDesc) {
  if (ppSurface) *ppSurface = nullptr;
  if (ppDepth) *ppDepth = nullptr;
  if (pFormat) *pFormat = 0;
  if (ppDesc) *ppDesc = nullptr;
  Record* r = nId == kPlainSurfaceId ? nullptr : Find(nId);
  if (!r || nElement >= 6) return;
  ColorTarget& c = r->aColor[nElement];
  if (ppSurface) *ppSurface = c.pSurface;
  if (ppDepth) *ppDepth = (r->nFlags & 8) ? r->depth.pSurface : nullptr;
  if (pFormat && c.pSurface) {
    D3DSURFACE_DESC d{};
    if (SUCCEEDED(c.pSurface->GetDesc(&d))) *pFormat = d.Format;
  }
  if (ppDesc) *ppDesc = c.anDesc;
}

// Mode 0 binds one element, with nValue as its index; mode 1 binds the texture with nValue as
// surface index; mode 2 takes nValue as flags. An unknown id returns 0 before the lock is entered;
// after a return of 1 the lock stays held until the end call.
int32_t RenderTextureManager::BeginCommon(int32_t nId, int32_t nMode, uint32_t nValue) {
  Record* r = Find(nId);
  if (!r) return 0;
  m_beginLock.Enter();
  m_nBeginOwner = GetCurrentThreadId();
  ++m_nBeginDepth;
  for (void*& p : m_apOpen) p = nullptr;
  const bool bEx = nMode == 2;
  const DepthTarget* pDepth = (r->nFlags & 8) ? &r->depth : nullptr;
  Draw::IRequestBase* pRequest = nullptr;
  if (nMode == 0 || (r->nFlags & 7) <= 1) {
    const uint32_t nElement = nMode == 0 ? nValue : 0;
    const ColorTarget* pColor = nElement < 6 && r->aColor[nElement].pSurface ? &r->aColor[nElement] : nullptr;
    auto* p = Build<RequestBegin>(kBeginSize, pColor, pDepth, nMode == 0 ? 0u : nValue, bEx);
    // The slot records the request's type: 0 and 2 hold the single form, 1 and 3 the four-colour
    // form, with 2 and 3 for the extended mode. The clear offer casts back by these indices, so
    // both places must agree.
    m_apOpen[bEx ? 2 : 0] = p;
    pRequest = p;
  } else {
    auto* p = Build<RequestBegin4>(kBegin4Size, r, nValue, bEx);
    m_apOpen[bEx ? 3 : 1] = p;
    pRequest = p;
  }
  if (pRequest) Draw::RequestManager::Get().Append(pRequest);
  System::ViewportState& vp = System::GetSystemState().viewport;
  // The size is saved before it is overwritten, because the end call rebuilds the full viewport
  // from these two values.
  m_fSavedWidth = vp.fBufferWidth;
  m_fSavedHeight = vp.fBufferHeight;
  vp.SetBufferSize(static_cast<float>(r->nWidth), static_cast<float>(r->nHeight));
  vp.SetViewport(0, 0, static_cast<float>(r->nWidth), static_cast<float>(r->nHeight), 0, 1);
  return 1;
}

int32_t RenderTextureManager::BeginElement(int32_t nId, uint32_t nElement) { return BeginCommon(nId, 0, nElement); }
int32_t RenderTextureManager::Begin(int32_t nId, uint32_t nSurface) { return BeginCommon(nId, 1, nSurface); }
int32_t RenderTextureManager::BeginEx(int32_t nId, uint32_t nFlags) { return BeginCommon(nId, 2, nFlags); }

void RenderTextureManager::EndCommon(bool, uint32_t nValue) {
  // Only the thread that holds an open begin may end it.
  if (m_nBeginDepth == 0 || m_nBeginOwner != GetCurrentThreadId()) return;
  if (auto* p = Build<RequestEnd>(kEndSize, nValue)) Draw::RequestManager::Get().Append(p);
  System::ViewportState& vp = System::GetSystemState().viewport;
  vp.SetBufferSize(m_fSavedWidth, m_fSavedHeight);
  vp.SetViewport(0, 0, m_fSavedWidth, m_fSavedHeight, 0, 1);
  for (void*& p : m_apOpen) p = nullptr;
  // The owner is cleared before the lock is left, since after that another thread may begin and
  // write its own id.
  if (--m_nBeginDepth == 0) m_nBeginOwner = 0;
  m_beginLock.Leave();
}

void RenderTextureManager::End(uint32_t nValue) { EndCommon(false, nValue); }
void RenderTextureManager::EndEx(uint32_t nValue) { EndCommon(true, nValue); }

// Lets the open render texture keep a clear, and returns 1 when the caller need not clear. The
// values go into the copies inside the begin request, which is already queued, so they take effect
// when that request executes and binds.
int32_t RenderTextureManager::OfferClear(const Draw::ClearParams& c) {
  if (m_nBeginDepth == 0 || m_nBeginOwner != GetCurrentThreadId()) return 0;
  ColorTarget* pColor = nullptr;
  DepthTarget* pDepth = nullptr;
  if (auto* p = static_cast<RequestBeginBase*>(m_apOpen[0] ? m_apOpen[0] : m_apOpen[2])) {
    pColor = p->m_pColor;
    pDepth = p->m_pDepth;
  } else if (auto* q = static_cast<RequestBegin4*>(m_apOpen[1] ? m_apOpen[1] : m_apOpen[3])) {
    pColor = q->m_apColor[0];
    pDepth = q->m_pDepth;
  } else {
    return 0;
  }
  uint32_t nPresent = 0, nTook = 0;
  // A tiled target keeps the clear for its tiles; an untiled one leaves it to the caller.
  auto offer = [&](auto* pTarget) {
    if (!pTarget) return;
    ++nPresent;
    if (pTarget->nTileCount <= 1) return;
    pTarget->fRed = c.fRed;
    pTarget->fGreen = c.fGreen;
    pTarget->fBlue = c.fBlue;
    pTarget->fAlpha = c.fAlpha;
    pTarget->fDepth = c.fDepth;
    pTarget->nStencil = c.nStencil;
    pTarget->bClear = c.nFlags;
    ++nTook;
  };
  offer(pColor);
  offer(pDepth);
  // Each present target must have taken the clear. With a tiled colour target and a depth target
  // shared from an untiled render texture, nPresent is 2 and nTook 1, so the answer is 0 and the
  // caller clears.
  return nPresent > 0 && nTook == nPresent ? 1 : 0;
}

}  // namespace QX::RenderTexture

namespace QX::System {

using RenderTexture::ColorTarget;
using RenderTexture::DepthTarget;

RenderTargetState& RenderTargetState::Get() {
  static RenderTargetState s_state;
  return s_state;
}

// Keeps the pointers, not copies, so both targets must outlive their time as default. The new
// default is bound at once and without a clear, as it is when it is restored after a render
// texture.
void RenderTargetState::SetDefaultTarget(ColorTarget* pColor, DepthTarget* pDepth) {
  EngineLockGuard g(m_lock);
  m_apDefaultColor[0] = pColor;
  m_apDefaultColor[1] = m_apDefaultColor[2] = m_apDefaultColor[3] = nullptr;
  m_pDefaultDepth = pDepth;
  for (int i = 0; i < 4; ++i) m_apColor[i] = m_apDefaultColor[i];
  m_pDepth = m_pDefaultDepth;
  ApplyBinding(0);
}

void RenderTargetState::RestoreDefaultTarget() {
  EngineLockGuard g(m_lock);
  for (int i = 0; i < 4; ++i) m_apColor[i] = m_apDefaultColor[i];
  m_pDepth = m_pDefaultDepth;
  ApplyBinding(0);
}

void RenderTargetState::BindSingle(ColorTarget* pColor, DepthTarget* pDepth, uint32_t nSurface) {
  EngineLockGuard g(m_lock);
  m_apColor[0] = pColor;
  m_apColor[1] = m_apColor[2] = m_apColor[3] = nullptr;
  m_pDepth = pDepth;
  ApplyBinding(nSurface);
  // The clear must follow the binding, because the device clears whatever is bound at that moment.
  ClearOnBegin();
}

void RenderTargetState::BindMultiple(ColorTarget* const* ppColor, DepthTarget* pDepth, uint32_t nSurface) {
  EngineLockGuard g(m_lock);
  for (int i = 0; i < 4; ++i) m_apColor[i] = ppColor ? ppColor[i] : nullptr;
  m_pDepth = pDepth;
  ApplyBinding(nSurface);
  ClearOnBegin();
}

uint32_t RenderTargetState::GetBoundColorCount() {
  EngineLockGuard g(m_lock);
  uint32_t n = 0;
  while (n < 4 && m_apColor[n]) ++n;
  return n;
}
ColorTarget* RenderTargetState::GetBoundColorTarget(uint32_t n) {
  EngineLockGuard g(m_lock);
  return n < 4 ? m_apColor[n] : nullptr;
}
DepthTarget* RenderTargetState::GetBoundDepthTarget() {
  EngineLockGuard g(m_lock);
  return m_pDepth;
}
int32_t RenderTargetState::IsDepthReversed() {
  EngineLockGuard g(m_lock);
  return m_pDepth && m_pDepth->nDepthMode == 1 ? 1 : 0;
}
int32_t RenderTargetState::IsDepthFloat() {
  EngineLockGuard g(m_lock);
  return m_pDepth ? static_cast<int32_t>(m_pDepth->bFloat) : 0;
}
uint32_t RenderTargetState::GetBoundDepthFormat() {
  EngineLockGuard g(m_lock);
  D3DSURFACE_DESC d{};
  if (!m_pDepth || !m_pDepth->pSurface || FAILED(m_pDepth->pSurface->GetDesc(&d))) return 0;
  return d.Format;
}
void RenderTargetState::SyncBinding() {
  m_lock.Enter();
  m_lock.Leave();
}

void RenderTargetState::Forget(const RenderTexture::Record* r) {
  EngineLockGuard g(m_lock);
  // Membership goes by address: a pointer matches when it lies within the record's array of six
  // colour targets.
  auto inColor = [r](const ColorTarget* p) { return p >= r->aColor && p < r->aColor + 6; };
  for (int i = 0; i < 4; ++i) {
    if (inColor(m_apColor[i])) m_apColor[i] = nullptr;
    if (inColor(m_apDefaultColor[i])) m_apDefaultColor[i] = nullptr;
  }
  if (m_pDepth == &r->depth) m_pDepth = nullptr;
  if (m_pDefaultDepth == &r->depth) m_pDefaultDepth = nullptr;
}

// Sends the current binding to the device; the callers hold the binding lock. Without a device it
// does nothing, but the stored pointers remain.
void RenderTargetState::ApplyBinding(uint32_t nSurface) {
  IDirect3DDevice9* d = DeviceState::Get().GetDevice();
  if (!d) return;
  if (m_pDepth && m_pDepth->pSurface) {
    d->SetRenderState(D3DRS_ZENABLE, 1);
    // Mode 1 is reversed depth, where nearer means larger, so the compare is 7 (greater or equal)
    // instead of 4 (less or equal).
    d->SetRenderState(D3DRS_ZFUNC, m_pDepth->nDepthMode == 1 ? 7 : 4);
    d->SetDepthStencilSurface(m_pDepth->pSurface);
    if (m_pDepth->pContext) RenderTexture::Marker("DepthTexture = %d", static_cast<int32_t>(RenderTexture::ContextId(m_pDepth->pContext)), true);
    else RenderTexture::Marker("DepthBuffer", 0, false);
  } else {
    d->SetRenderState(D3DRS_ZENABLE, 0);
    d->SetDepthStencilSurface(nullptr);
  }
  for (DWORD slot = 0; slot < 4; ++slot) {
    ColorTarget* c = m_apColor[slot];
    IDirect3DSurface9* s = nullptr;
    // Index 0 is the main surface, 1 to 7 pick a level, and a higher index gives none. Slots 1 to
    // 3 are then set to null, which unbinds what an earlier pass left there.
    if (c) s = nSurface == 0 ? c->pSurface : (nSurface < 8 ? c->apLevel[nSurface] : nullptr);
    if (!s && slot == 0) continue;  // the device keeps a colour target in slot 0
    d->SetRenderTarget(slot, s);
    if (!s) continue;
    if (c->pContext) RenderTexture::Marker("RenderTexture = %d", static_cast<int32_t>(RenderTexture::ContextId(c->pContext)), true);
    else RenderTexture::Marker("Framebuffer", 0, false);
  }
}

void RenderTargetState::ClearOnBegin() {
  ColorTarget* c = m_apColor[0];
  IDirect3DDevice9* d = DeviceState::Get().GetDevice();
  if (!c || !c->bClear || !d) return;
  // bClear only switches the clear on: the mask is always 7, meaning colour, depth and stencil.
  // The values come from the first colour target alone, even when several are bound.
  d->Clear(0, nullptr, 7, Draw::RequestClear::PackColor(c->fRed, c->fGreen, c->fBlue, c->fAlpha), c->fDepth,
           c->nStencil);
}

}  // namespace QX::System
