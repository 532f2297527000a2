// The game's drawing interface of one UI movie: the display list's shapes become triangle lists
// on the UI draw context with the movie's colour transform, blend modes and masks; bitmap fills
// come from the movie's texture set; fills of top-level buttons take the menu controllers'
// overrides (colours, map images, the replay progress bar, the filter image) and the movie's
// texture replacement; dynamic texts go to the movie text manager.
#pragma once
#include <cstdint>

#include "vexil/Renderer.h"

class COrv7UIDrawContext;
class COrv7VexilMovie;

// A texture reference: the texel rectangle (x, y, width, height) and the texture (-1 none).
struct SOrv7VexilTexRef {
  float afRect[4] = {};
  int32_t nTexture = -1;
  float afDest[4] = {};  // x, y, width, height on screen, for the callers that give one
};

// A provider of texture replacements for the fills of a movie's buttons.
class COrv7VexilTexReplace {
public:
  virtual ~COrv7VexilTexReplace() = default;
  // 1 draws with the reference as filled in; any other answer hides the fill.
  virtual int32_t GetReplacement(const char* pszName, SOrv7VexilTexRef* pRef) = 0;
};

class COrv7VexilRenderer : public vexil::Renderer {
public:
  // The replay bar's place, size and colour.
  static constexpr float kReplayBarX = 128.0f, kReplayBarY = 625.0f;
  static constexpr int32_t kReplayBarHeight = 17;
  static constexpr float kReplayBarFullWidth = 1025.0f;
  static constexpr uint32_t kReplayBarColour = 0x049B12u;
  // The filter image the button "btn_filter" shows while the render pass's slot 25 is on.
  static constexpr uint32_t kFilterSlot = 25;
  static constexpr int32_t kFilterTexture = 52;

  void SetOwner(COrv7VexilMovie* pMovie) { m_pOwner = pMovie; }
  void SetContext(COrv7UIDrawContext* pContext) { m_pContext = pContext; }
  COrv7VexilMovie* GetOwner() const { return m_pOwner; }
  COrv7UIDrawContext* GetContext() const { return m_pContext; }

  void SetPlayer(vexil::Player* pPlayer) override { m_pPlayer = pPlayer; }
  void SetMovie(vexil::Movie*) override {}
  void SetZ(float) override {}
  void SetMatrix(const float* pMatrix) override;
  void SetColorTransform(const int16_t* pColorTransform) override;
  void SetFill(const vexil::InternedName* pOwnerName, int32_t nBitmapId, const int16_t* pColor, bool bRepeat) override;
  void DrawTriangles(uint16_t nVertices, const void* pVertices, uint32_t nIndices, const uint16_t* pIndices,
                     const float* pBounds) override;
  void BeginText() override {}
  void SetFont(const void*, float, const int16_t* pColor) override;
  bool DrawTextField(const vexil::InternedName* pName, const char* pUtf8, const int16_t* pColors) override;
  float GetGlyphAdvance(const char*) override { return 16.0f; }
  void DrawGlyph(const char*, float, float) override {}
  void EndText() override {}
  void BeginMask() override { s_state.bMaskWrite = 1; }
  void EndMask() override { s_state.bMaskWrite = 0; }
  void BeginMasked() override { s_state.bMaskTest = 1; }
  void EndMasked() override { s_state.bMaskTest = 0; }
  void PushBlendMode(uint16_t nMode) override;
  void PopBlendMode() override;

  // The controllers' overrides of a button's fill: 1 keeps the fill visible, 0 hides it.
  int32_t ApplyOverrides(const char* pszName);

  // Colour channel: truncate(255 x clamp(f x m + a)), each 8.8 value clamped to 0..1.
  static uint32_t Channel(int16_t f, int16_t m, int16_t a);
  // The state word of the current mask and blend scope.
  uint32_t StateWord() const;
  static uint32_t BlendBits(int32_t nMode);

  // The per-draw state (tests read it).
  int32_t GetBlendMode() const { return s_state.nBlendMode; }
  int32_t GetBlendDepth() const { return s_state.nBlendDepth; }
  const int16_t* GetFillColour() const { return s_state.anFill; }
  const SOrv7VexilTexRef& GetTexRef() const { return s_state.tex; }
  bool IsFillVisible() const { return s_state.bFillVisible != 0; }
  bool IsReplayBar() const { return s_state.bReplayBar != 0; }
  bool IsColourOverridden() const { return s_state.bColourOverridden != 0; }

private:
  static void WorldMatrix(float* pOut16, float fTx, float fTy, const float* pMatrix6);
  void SetMatrixConstants(float fTx, float fTy, const float* pMatrix6);
  void DrawReplayBar();
  uint32_t Colour(const int16_t* pColour) const;

  COrv7VexilMovie* m_pOwner = nullptr;
  COrv7UIDrawContext* m_pContext = nullptr;
  vexil::Player* m_pPlayer = nullptr;

  // The per-draw state the player sets between the draws of one movie render. Movies draw one
  // at a time on the window thread, and the player balances the blend scopes and masks, so the
  // renderers share one state (a movie stays within the UI heap's 4 KB a movie).
  struct SState {
    float afMatrix[6] = {1, 0, 0, 1, 0, 0};
    int16_t anColorTransform[8] = {256, 256, 256, 256, 0, 0, 0, 0};
    int16_t anFill[4] = {256, 256, 256, 256};
    int16_t anText[4] = {256, 256, 256, 256};
    int32_t nBlendMode = 0;
    int32_t nBlendDepth = 0;
    SOrv7VexilTexRef tex;
    uint8_t bFillVisible = 1;
    uint8_t bColourOverridden = 0;
    uint8_t bReplayBar = 0;
    uint8_t bDestOverride = 0;
    uint8_t bMaskWrite = 0;
    uint8_t bMaskTest = 0;
  };
  static SState s_state;

public:
  // Back to the state before any draw (tests).
  static void ResetState() { s_state = SState{}; }
};

// The movies' interface sounds: index 0 to 36 plays its cue; other indexes play nothing.
class COrv7VexilSound {
public:
  static constexpr int32_t kCount = 37;
  // The cue of an index, -1 outside 0..36.
  static int32_t CueOf(int32_t nIndex);
  static void PlaySe(int32_t nIndex);
};
