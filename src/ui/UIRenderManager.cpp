/*
 * Records the UI's draws into draw lists and submits them from rendering events. BindEvents places
 * four events in the render pass: one builds the main lists through DrawMain, two submit the HUD
 * and movie lists, and one handles the render textures. The movies themselves are drawn by a
 * callback that gets the list and a target id, 0 for the main screen. FitCanvas places the 1280 by
 * 720 canvas on the actual screen. AddRenderTargets keeps its entries sorted by texture, which
 * DrawTargets relies on to open each texture once per pass.
 */
#include "ui/UIRenderManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/math/ScreenSize.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/system/DisplaySettings.h"
#include "engine/system/RenderHost.h"
#include "render/RenderPass.h"
#include "render/RenderingEvent.h"
#include "ui/UIMemory.h"

int32_t COrv7UIRenderObjList::s_nLastId = 0;

namespace {
constexpr float kCanvasW = 1280.0f, kCanvasH = 720.0f, kWide = 16.0f / 9.0f;

// Whole pixels of a screen value, saturated; 0 for a value that is not a number.
int32_t Pixels(float f) {
  // Only NaN differs from itself. Converting NaN or an out-of-range float to an integer is
  // undefined, hence this test and the clamp.
  if (!(f == f)) return 0;
  return static_cast<int32_t>(std::clamp(f, -16777216.0f, 16777216.0f));
}

// The screen's values with the defaults for a size, scale or aspect that is not a finite
// positive number (a screen not yet set up).
SUIScreen Sane(const SUIScreen& s) {
  auto ok = [](float f) { return std::isfinite(f) && f > 0.0f; };
  const SUIScreen d;
  SUIScreen r = s;
  // Width and height are replaced together, so a good value is never paired with a default one.
  // The aspect below then follows from the size chosen here.
  if (!ok(s.fWidth) || !ok(s.fHeight)) {
    r.fWidth = d.fWidth;
    r.fHeight = d.fHeight;
  }
  if (!ok(s.fScale)) r.fScale = d.fScale;
  if (!ok(s.fAspect)) r.fAspect = r.fWidth / r.fHeight;
  return r;
}

// Assembled byte by byte, little-endian, so the data needs no alignment.
uint32_t Read32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The back buffer's size (the canvas size until the settings are read), the render scale and
// the display aspect.
SUIScreen EngineScreen() {
  SUIScreen s;
  if (zylib::GetScreenWidth() > 0.0f && zylib::GetScreenHeight() > 0.0f) {
    s.fWidth = zylib::GetScreenWidth();
    s.fHeight = zylib::GetScreenHeight();
  }
  if (QxDisplayAspectRatio > 0.0f) s.fAspect = QxDisplayAspectRatio;
  // The back buffer is the display size times the render scale (the antialias factor).
  const float fScale = QX::System::GetDisplaySettings().fAppliedScale;
  if (fScale > 0.0f) s.fScale = fScale;
  return s;
}

// Writes two triangles as six vertices of x, y and z, so v must have room for 18 floats.
void Quad(float* v, float x0, float y0, float x1, float y1) {
  const float a[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 6; ++i) {
    v[i * 3] = a[i][0];
    v[i * 3 + 1] = a[i][1];
    v[i * 3 + 2] = 0.0f;
  }
}
constexpr int32_t kTriangleList = 4;
}  // namespace

SUIScreen (*COrv7UIRenderManager::s_pfnScreen)() = EngineScreen;

// Returns the new id, or -1 when the list is full or the UI heap has no room. Ids come from one
// counter shared by all lists and restart at 1 after 0x7FFFFFFE, so they stay positive.
int32_t COrv7UIRenderObjList::Create(void* p0, void* p1) {
  if (m_uCount >= kCapacity) return -1;
  void* p = COrv7UIMemory::Alloc(sizeof(COrv7UIRenderObj));
  if (!p) return -1;
  s_nLastId = s_nLastId >= 0x7FFFFFFE ? 1 : s_nLastId + 1;
  m_apObj[m_uCount++] = new (p) COrv7UIRenderObj(s_nLastId, p0, p1);
  return s_nLastId;
}

// Removes every object with the id. The index stays put after a removal because the next object
// has moved into that place.
void COrv7UIRenderObjList::Release(int32_t nId) {
  for (uint32_t i = 0; i < m_uCount;) {
    if (m_apObj[i]->m_nId != nId) {
      ++i;
      continue;
    }
    COrv7UIRenderObj* p = m_apObj[i];
    // The object leaves the list before its destructor runs, so the list never holds a destroyed
    // object.
    std::memmove(&m_apObj[i], &m_apObj[i + 1], (m_uCount - i - 1) * sizeof(m_apObj[0]));
    m_apObj[--m_uCount] = nullptr;
    p->~COrv7UIRenderObj();
    COrv7UIMemory::Free(p);
  }
}

void COrv7UIRenderObjList::Clear() {
  for (uint32_t i = 0; i < m_uCount; ++i) {
    m_apObj[i]->~COrv7UIRenderObj();
    COrv7UIMemory::Free(m_apObj[i]);
    m_apObj[i] = nullptr;
  }
  m_uCount = 0;
}

void COrv7UIRenderManager::Initialize() {
  BindEvents();
  m_pMovies = std::make_unique<DrawList2D>("UI Vexil", kMainListBytes);
  m_pHud = std::make_unique<DrawList2D>("UI HUD", kMainListBytes);
  m_textureLists.clear();
  m_textureLists.push_back(std::make_unique<DrawList2D>("", kTextureListBytes));
  // Reserved up to the limit AddRenderTargets enforces, so its inserts do not reallocate.
  m_targets.reserve(kMaxTargets);
  m_uPass = 0;
}

int32_t COrv7UIRenderManager::BindEvents() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return 0;
  using Event = COrv7RenderingEvent<COrv7UIRenderManager>;
  static_assert(sizeof(Event) <= kRenderingEventStorage);
  // Built in place in the slot's own storage, hence the size check above. The event holds a plain
  // pointer to this manager, so UnbindEvents has to run before the manager goes away.
  new (pPass->GetEvent(63)) Event(this, &COrv7UIRenderManager::OnBuild);
  new (pPass->GetEvent(66)) Event(this, &COrv7UIRenderManager::OnSubmitMovies);
  new (pPass->GetEvent(64)) Event(this, &COrv7UIRenderManager::OnSubmitHud);
  new (pPass->GetEvent(14)) Event(this, &COrv7UIRenderManager::OnTargets);
  m_bBound = true;
  return 1;
}

void COrv7UIRenderManager::UnbindEvents() {
  if (!m_bBound) return;
  m_bBound = false;
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  if (!pPass) return;
  for (uint32_t uSlot : kSlots) {
    // Resets a slot only while it still holds an event of this manager; one that another owner has
    // since put there stays.
    auto* pEvent = dynamic_cast<COrv7RenderingEvent<COrv7UIRenderManager>*>(pPass->PeekEvent(uSlot));
    if (pEvent && pEvent->GetTarget() == this) pPass->ResetEvent(uSlot);
  }
}

void COrv7UIRenderManager::Finalize() {
  // Comes first so that no event can call in while the lists are being destroyed.
  UnbindEvents();
  m_textureLists.clear();
  m_pMovies.reset();
  m_pHud.reset();
  m_targets.clear();
}

int32_t COrv7UIRenderManager::AddRenderTargets(const void* pBlock, uint32_t uSize) {
  const uint8_t* b = static_cast<const uint8_t*>(pBlock);
  if (!b || uSize < kRenderTargetHeaderSize || std::memcmp(b, "RTP ", 4) != 0) return 0;
  const uint32_t uCount = Read32(b + 8);
  // The 64-bit product cannot wrap for a huge count. A block that fails here leaves the present
  // targets unchanged; a good one replaces them all, whichever block they came from.
  if (uint64_t{uCount} * kRenderTargetEntrySize > uSize - kRenderTargetHeaderSize) return 0;
  m_targets.clear();
  for (uint32_t i = 0; i < uCount && m_targets.size() < kMaxTargets; ++i) {
    const uint8_t* e = b + kRenderTargetHeaderSize + i * kRenderTargetEntrySize;
    COrv7UIRenderTarget t;
    t.m_entry = {Read32(e), Read32(e + 4), Read32(e + 8), Read16(e + 12), Read16(e + 14), Read16(e + 16),
                 Read16(e + 18)};
    // Kept as the key by which RemoveRenderTargets finds the entries of this block.
    t.m_pBlock = pBlock;
    auto it = m_targets.begin();
    while (it != m_targets.end() && it->m_entry.uTexture <= t.m_entry.uTexture) ++it;
    // Sorted by texture, with equal textures in block order, so entries of one texture are
    // neighbours.
    m_targets.insert(it, t);
  }
  // Every render texture keeps its own draw list, so a second texture in a pass is drawn too.
  uint32_t uTextures = 0;
  for (size_t i = 0; i < m_targets.size(); ++i)
    if (i == 0 || m_targets[i].m_entry.uTexture != m_targets[i - 1].m_entry.uTexture) ++uTextures;
  while (m_textureLists.size() < uTextures) m_textureLists.push_back(std::make_unique<DrawList2D>("", kTextureListBytes));
  return 1;
}

void COrv7UIRenderManager::RemoveRenderTargets(const void* pBlock) {
  for (auto it = m_targets.begin(); it != m_targets.end();) {
    if (it->m_pBlock == pBlock) it = m_targets.erase(it);
    else ++it;
  }
}

// Widens the canvas range on one axis to match the display aspect and gives the canvas's pixel
// area. At 2560 by 1080, scale 1, e is 213.3, x runs from -213.3 to 1493.3 and the area is 1920
// wide from x 320. At 1280 by 800, f is 40, y runs from -40 to 760 and the area is 720 high from y
// 40.
SUICanvas COrv7UIRenderManager::FitCanvas(const SUIScreen& screen) {
  const SUIScreen s = Sane(screen);
  SUICanvas c;
  const float a = s.fAspect, sc = s.fScale;
  // Divided by the render scale, the area is in display pixels: a 2560 by 1440 back buffer at
  // scale 2 gives 1280 by 720.
  c.nAreaW = Pixels(s.fWidth / sc);
  c.nAreaH = Pixels(s.fHeight / sc);
  if (a > kWide) {
    c.nFit = SUICanvas::kPillarBox;
    c.e = (a * kCanvasH - kCanvasW) / 2.0f;
    c.fLeft = -c.e;
    c.fRight = kCanvasW + c.e;
    c.nAreaW = Pixels(s.fHeight * kWide / sc);
    c.nAreaX = Pixels((s.fWidth - s.fHeight * kWide) / 2.0f / sc);
  } else if (a < kWide) {
    c.nFit = SUICanvas::kLetterBox;
    c.f = (kCanvasW / a - kCanvasH) / 2.0f;
    c.fBottom = kCanvasH + c.f;
    c.fTop = -c.f;
    c.nAreaH = Pixels(s.fWidth * 9.0f / 16.0f / sc);
    c.nAreaY = Pixels((s.fHeight - s.fWidth * 9.0f / 16.0f) / 2.0f / sc);
  }
  return c;
}

void COrv7UIRenderManager::OnBuild() {
  DrawMain(s_pfnScreen(), QxSystemGetFrontEndMode() != 0);
}

void COrv7UIRenderManager::DrawMain(const SUIScreen& given, bool bFrontEnd) {
  if (!m_pObjList || !m_pMovies || !m_pHud) return;
  const SUIScreen screen = Sane(given);
  // The UI's draw leaves the random sequence as it found it.
  const int nSeed = std::rand();
  m_pObjList->Draw(0);
  float afScreen[16], afCanvas[16];
  // Bottom is the height and top is 0, so y grows downwards from the upper left corner.
  OrthoOffCenter(afScreen, 0.0f, screen.fWidth, screen.fHeight, 0.0f, 0.0f, 1.0f);
  SUICanvas c = FitCanvas(screen);
  OrthoOffCenter(afCanvas, c.fLeft, c.fRight, c.fBottom, c.fTop, 0.0f, 1.0f);

  m_pHud->BeginDraw(kMainTarget);
  m_pHud->SetProjection(afScreen);
  m_pHud->EndDraw();

  DrawList2D& list = *m_pMovies;
  list.BeginDraw(kMainTarget);
  list.SetProjection(afCanvas);
  list.SetScissor(c.nAreaX, c.nAreaY, c.nAreaW, c.nAreaH);
  if (m_pMovieList && m_pfnDrawMovies) m_pfnDrawMovies(m_pMovieList, list, 0);
  // In front-end mode the bars beside the canvas are drawn after the movies and so cover them.
  // Projection, blend and shader are set again because the callback may have changed them.
  if (bFrontEnd && c.nFit != SUICanvas::kExact) {
    list.SetProjection(afCanvas);
    list.SetBlendPreset(0);
    list.SetShader(DrawList2D::kDefaultShader);
    // The movies' scissor ends at the canvas edge and would cut the bars away, so it is opened to
    // the whole screen.
    list.SetScissor(0, 0, Pixels(screen.fWidth) + 1, Pixels(screen.fHeight) + 1);
    if (c.nFit == SUICanvas::kPillarBox) {
      // One unit more than needed, so the bar reaches past the screen edge: with e at 213.3 the
      // left bar starts at -214.3.
      const float e = c.e + 1.0f;
      if (float* v = list.BeginVertices(kTriangleList, 6)) Quad(v, -e, 0.0f, 0.0f, 721.0f);
      if (float* v = list.BeginVertices(kTriangleList, 6)) Quad(v, kCanvasW, 0.0f, kCanvasW + e, 721.0f);
    } else {
      const float f = c.f + 1.0f;
      if (float* v = list.BeginVertices(kTriangleList, 6)) Quad(v, 0.0f, -f, kCanvasW, 0.0f);
      if (float* v = list.BeginVertices(kTriangleList, 6)) Quad(v, 0.0f, kCanvasH, kCanvasW, kCanvasH + f);
    }
  }
  list.EndDraw();
  // Reseeding from the number taken before drawing makes later random numbers independent of how
  // many the draw callbacks used.
  std::srand(static_cast<unsigned>(nSeed));
}

void COrv7UIRenderManager::SubmitHud() {
  if (m_pHud) m_pHud->Submit();
  // The hook runs after the list is submitted, and also when there is no list.
  if (m_pfnHud) m_pfnHud(m_pHudUser);
}

void COrv7UIRenderManager::SubmitMovies() {
  if (m_pMovies) m_pMovies->Submit();
  if (m_pfnMovies) m_pfnMovies(m_pMoviesUser);
}

// Draws the current pass's entries in runs of equal texture. For textures 5, 5, 9 it opens 5 once,
// draws both entries, closes it, then opens 9 with the next list.
void COrv7UIRenderManager::DrawTargets() {
  DrawList2D* pList = nullptr;
  uint32_t uNext = 0;
  bool bOpen = false;
  uint32_t uTexture = 0;
  for (const COrv7UIRenderTarget& t : m_targets) {
    if (t.m_entry.uPass != m_uPass) continue;
    if (!bOpen || t.m_entry.uTexture != uTexture) {
      if (bOpen) {
        if (pList) {
          pList->EndDraw();
          pList->Submit();
        }
        QxSystemEndRenderTexture();
      }
      uTexture = t.m_entry.uTexture;
      bOpen = true;
      QxSystemBeginRenderTexture(uTexture);
      pList = GetTextureList(uNext++);
      if (pList) {
        pList->BeginDraw(static_cast<int32_t>(uTexture));
        // Cleared once per texture, not per entry, or a later entry would wipe the earlier ones.
        pList->RecordClear(7);
      }
    }
    if (!pList) continue;
    const SUIRenderTargetEntry& e = t.m_entry;
    float afProj[16];
    // The range starts at the entry's own x and y, so movies draw in the texture's pixel
    // coordinates, not relative to the entry's corner.
    OrthoOffCenter(afProj, e.x, float(e.x) + e.w, float(e.y) + e.h, e.y, 0.0f, 1.0f);
    pList->SetProjection(afProj);
    pList->SetViewport(e.x, e.y, e.w, e.h, 0.0f, 1.0f);
    pList->SetScissor(e.x, e.y, e.w, e.h);
    if (m_pMovieList && m_pfnDrawMovies) m_pfnDrawMovies(m_pMovieList, *pList, e.uId);
  }
  // The loop closes a texture only when the next one starts, so the last is closed here. The list
  // is submitted before the render texture ends.
  if (bOpen) {
    if (pList) {
      pList->EndDraw();
      pList->Submit();
    }
    QxSystemEndRenderTexture();
  }
}
