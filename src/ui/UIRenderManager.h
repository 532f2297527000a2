// The UI render manager: lays the menu movies out on a 1280 x 720 canvas fitted to the screen
// with bars over the uncovered screen, draws render-target movies into render textures, and
// fills render-pass slots 63, 64, 66 and 14. Render objects are a registry of ids beside it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "render/DrawList2D.h"

class COrv7UIRenderObj {
public:
  COrv7UIRenderObj(int32_t nId, void* p0, void* p1) : m_nId(nId), m_apUser{p0, p1} {}
  virtual ~COrv7UIRenderObj() = default;
  int32_t m_nId;
  void* m_apUser[2];
};

class COrv7UIRenderObjList {
public:
  static constexpr uint32_t kCapacity = 1024;
  ~COrv7UIRenderObjList() { Clear(); }
  // The new object's id, or -1 when the UI heap fails or the list is full.
  int32_t Create(void* p0, void* p1);
  void Release(int32_t nId);
  void Clear();
  void Update() {}
  void Draw(int32_t /*nFlag*/) {}
  uint32_t GetCount() const { return m_uCount; }
  // The program-wide id counter (tests set it to check the wrap).
  static void SetLastId(int32_t nId) { s_nLastId = nId; }

private:
  COrv7UIRenderObj* m_apObj[kCapacity] = {};
  uint32_t m_uCount = 0;
  static int32_t s_nLastId;
};

// One entry of a render-target block: id, pass, render texture, x, y, width, height.
struct SUIRenderTargetEntry {
  uint32_t uId;
  uint32_t uPass;
  uint32_t uTexture;
  uint16_t x, y, w, h;
};

class COrv7UIRenderTarget {
public:
  virtual ~COrv7UIRenderTarget() = default;
  SUIRenderTargetEntry m_entry{};
  const void* m_pBlock = nullptr;
};

// Screen values: back-buffer width and height, render scale and display aspect ratio.
struct SUIScreen {
  float fWidth = 1280.0f;
  float fHeight = 720.0f;
  float fScale = 1.0f;
  float fAspect = 16.0f / 9.0f;
};

// Where the canvas lies: its projection bounds and the 16:9 area on screen in pixels.
struct SUICanvas {
  enum EFit : int32_t { kExact, kPillarBox, kLetterBox };
  int32_t nFit = kExact;
  float fLeft = 0, fRight = 1280, fBottom = 720, fTop = 0;
  float e = 0, f = 0;
  int32_t nAreaX = 0, nAreaY = 0, nAreaW = 0, nAreaH = 0;
};

class COrv7UIRenderManager {
public:
  static constexpr uint32_t kMainListBytes = 0x80000;
  static constexpr uint32_t kTextureListBytes = 0x40000;
  static constexpr uint32_t kMaxTargets = 256;
  static constexpr int32_t kMainTarget = -16;
  static constexpr uint32_t kSlots[4] = {63, 66, 64, 14};
  static constexpr uint32_t kRenderTargetHeaderSize = 12;
  static constexpr uint32_t kRenderTargetEntrySize = 20;
  using DrawMoviesFn = void (*)(void* pMovieList, DrawList2D& list, uint32_t uTarget);

  ~COrv7UIRenderManager() { Finalize(); }
  void Initialize();
  // Fills the four render-pass slots; 1 when a render pass exists.
  int32_t BindEvents();
  void UnbindEvents();
  void Finalize();
  void SetMovieList(void* pMovieList, DrawMoviesFn pfnDraw) {
    m_pMovieList = pMovieList;
    m_pfnDrawMovies = pfnDraw;
  }
  void SetRenderObjList(COrv7UIRenderObjList* pList) { m_pObjList = pList; }
  // Runs in the slot-64 event after the HUD list is submitted (the HUD renderer's own batches).
  void SetHudHook(void (*pfnHud)(void*), void* pUser) {
    m_pfnHud = pfnHud;
    m_pHudUser = pUser;
  }
  // Runs in the slot-66 event after the movie list is submitted (the movies' own batches).
  void SetMovieSubmitHook(void (*pfn)(void*), void* pUser) {
    m_pfnMovies = pfn;
    m_pMoviesUser = pUser;
  }
  bool IsBound() const { return m_bBound; }
  // 0 for a null block, a wrong tag or a block shorter than its entries; else 1.
  int32_t AddRenderTargets(const void* pBlock, uint32_t uSize);
  void RemoveRenderTargets(const void* pBlock);
  void SetRenderTargetPass(uint32_t uPass) { m_uPass = uPass; }
  uint32_t GetTargetCount() const { return static_cast<uint32_t>(m_targets.size()); }
  const COrv7UIRenderTarget& GetTarget(uint32_t u) const { return m_targets[u]; }

  static SUICanvas FitCanvas(const SUIScreen& screen);
  // The frame's UI into both main lists (slot 63).
  void DrawMain(const SUIScreen& screen, bool bFrontEnd);
  // The current pass's render targets into their render textures (slot 14).
  void DrawTargets();
  void SubmitHud();
  void SubmitMovies();

  DrawList2D* GetMovieList() const { return m_pMovies.get(); }
  DrawList2D* GetHudList() const { return m_pHud.get(); }
  uint32_t GetTextureListCount() const { return static_cast<uint32_t>(m_textureLists.size()); }
  DrawList2D* GetTextureList(uint32_t u) const { return u < m_textureLists.size() ? m_textureLists[u].get() : nullptr; }
  // Where the screen values come from (the engine's by default).
  static void SetScreenSource(SUIScreen (*pfnSource)()) { s_pfnScreen = pfnSource; }
  static SUIScreen GetScreen() { return s_pfnScreen(); }
  // The render target of an id, null when none is listed.
  const COrv7UIRenderTarget* FindTarget(uint32_t uId) const {
    for (const COrv7UIRenderTarget& t : m_targets)
      if (t.m_entry.uId == uId) return &t;
    return nullptr;
  }

private:
  void OnBuild();
  void OnSubmitHud() { SubmitHud(); }
  void OnSubmitMovies() { SubmitMovies(); }
  void OnTargets() { DrawTargets(); }

  void* m_pMovieList = nullptr;
  DrawMoviesFn m_pfnDrawMovies = nullptr;
  void (*m_pfnHud)(void*) = nullptr;
  void* m_pHudUser = nullptr;
  void (*m_pfnMovies)(void*) = nullptr;
  void* m_pMoviesUser = nullptr;
  COrv7UIRenderObjList* m_pObjList = nullptr;
  std::unique_ptr<DrawList2D> m_pMovies;
  std::unique_ptr<DrawList2D> m_pHud;
  std::vector<std::unique_ptr<DrawList2D>> m_textureLists;
  std::vector<COrv7UIRenderTarget> m_targets;
  uint32_t m_uPass = 0;
  bool m_bBound = false;
  static SUIScreen (*s_pfnScreen)();
};
