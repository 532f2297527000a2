// The movie text manager: movie text fields hold keys, not display text. A key names a label of
// the text tables, a literal text with its style ("text@Style"), or the controller-button prompt
// line ("##ButtonMessage"); "#U" and four digits in front give the cache key. Texts with a reveal
// effect are kept in a cache of 1024 between frames (freed after one frame without a draw) so that
// their reveal clock runs on; PlayTextOut runs a text's reveal backwards. The HUD draws through it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ui/Text.h"

class COrv7UIDrawContext;
class COrv7TextDataList;
class COrv7FontManager;
class COrv7TextStyleManager;

// One cached text: the text object and its key, movie, source and reveal state.
class COrv7VexilText {
public:
  virtual ~COrv7VexilText() = default;
  COrv7Text m_text;
  int32_t m_anKey[2] = {-1, -1};
  const void* m_pMovie = nullptr;
  const char16_t* m_pSource = nullptr;
  uint32_t m_uSourceHash = 0;
  uint8_t m_bUsed = 0;
  uint8_t m_bOutRunning = 0;
  float m_fOutLeft = 0.0f;
  float m_fReveal = 0.0f;
  // Pool bookkeeping: live in the cache, next in its bucket.
  uint8_t m_bLive = 0;
  int16_t m_nNext = -1;
};

class COrv7VexilTextManager {
public:
  static constexpr int32_t kCacheSize = 1024;
  static constexpr int32_t kMaxPrompts = 32;
  static constexpr int32_t kMaxKey = 4096;
  static constexpr int32_t kMaxText = 4096;
  static constexpr int32_t kStyleNameSize = 32;
  // The prompt line that uses the small style for two lines or more.
  static constexpr const char* kPromptKey = "##ButtonMessage";
  static constexpr const char* kSmallPromptKey = "##ButtonMessageSmall";
  // The respawn-wait text: recoloured and followed by the time while the wait runs.
  static constexpr const char* kRespawnKey = "C06100_000";
  static constexpr uint32_t kRespawnColour = 0xFF516956u;
  static constexpr float kRespawnTimeX = 750.0f, kRespawnTimeY = 320.0f;

  COrv7VexilTextManager();
  virtual ~COrv7VexilTextManager();
  COrv7VexilTextManager(const COrv7VexilTextManager&) = delete;
  COrv7VexilTextManager& operator=(const COrv7VexilTextManager&) = delete;
  // The UI manager's text manager.
  static COrv7VexilTextManager& GetInstance();

  // Where texts, fonts and styles are found (the UI's registries; null: the global text list,
  // no fonts, no styles).
  void SetSources(const COrv7TextDataList* pTexts, const COrv7FontManager* pFonts,
                  const COrv7TextStyleManager* pStyles);
  const COrv7FontManager* GetFonts() const { return m_pFonts; }
  const COrv7TextStyleManager* GetStyles() const { return m_pStyles; }

  // Draws the key's text with the 4x4 matrix, state word and colour (0: the style's). 1 when a
  // text was drawn, 0 when the key resolves to nothing or no style of its name exists.
  int32_t DrawMovieText(const char* pszKey, const void* pMovie, int32_t nKeyLow, int32_t nKeyHigh,
                        COrv7UIDrawContext* pContext, const float* pMatrix16, uint32_t uStateWord, uint32_t uColour);
  // 1 while the text's out-animation runs (started by the first call), 0 when the text has no
  // reveal effect or its out-animation has ended.
  int32_t PlayTextOut(const char* pszKey, const void* pMovie);
  // x, y, width, height, line count and glyph count of the label's text in its own style.
  void MeasureLabel(const char* pszLabel, int32_t* pSix);
  // Once a rendered frame with the frame time: frees the texts not drawn since the last call and
  // runs the reveal clocks of the others.
  void Update(float fElapsed);

  // The HUD's forms: the label drawn with no movie and the default state word; IsTextPlaying is
  // PlayTextOut with no movie.
  void DrawText(const char* pszLabel, COrv7UIDrawContext* pContext, const float* pTransform);
  int32_t IsTextPlaying(const char* pszLabel) { return PlayTextOut(pszLabel, nullptr); }

  // Prompts of the key bindings that apply this step, ascending and unique by message order: a
  // second entry of an order replaces the first; at most kMaxPrompts orders (further ones are
  // dropped).
  struct SPrompt {
    int32_t nOrder;
    int32_t nKeyCode;
    uint32_t uLabelId;
  };
  void RegisterButtonMessage(int32_t nOrder, int32_t nKeyCode, uint32_t uLabelId);
  void ClearButtonMessages() { m_nPrompts = 0; }
  int32_t GetPromptCount() const { return m_nPrompts; }
  const SPrompt& GetPrompt(int32_t i) const { return m_aPrompt[i]; }

  // Style names of the prompt line (cut to 31 characters) and the UI language (two letters).
  void SetPromptStyle(const char* pszName);
  void SetSmallPromptStyle(const char* pszName);
  const char* GetPromptStyle() const { return m_acPromptStyle; }
  const char* GetSmallPromptStyle() const { return m_acSmallStyle; }
  void SetLanguage(const char* pszLanguage);
  const char* GetLanguage() const { return m_acLanguage; }

  // Cached texts live now.
  int32_t GetCachedCount() const { return m_nLive; }
  int32_t GetDrawCount() const { return m_nDraws; }
  const char* GetLastLabel() const { return m_szLastLabel; }
  void ResetCounts();
  // Drops every cached text and prompt (tests, and the UI manager's finalise).
  void Clear();

  // What a key resolves to.
  enum EKind : int32_t { kNone, kLabel, kLiteral };
  struct SResolved {
    int32_t nKind = kNone;
    const char16_t* pszText = nullptr;  // the table's text, or the manager's buffer
    const char* pszStyle = nullptr;     // the label, or the style name after the '@'
    bool bNumbered = false;             // "#U" and four digits
    int32_t nNumber = 0;
  };
  // Resolves the key (read to at most kMaxKey bytes) into the manager's buffers; a later call
  // overwrites them.
  SResolved ResolveText(const char* pszKey);

private:
  void ComposePrompts(bool bSmall, SResolved* pOut);
  COrv7VexilText* FindOrTake(const int32_t* pKey, const void* pMovie, const char16_t* pSource, uint32_t uHash);
  static uint32_t Bucket(const int32_t* pKey, const void* pMovie, const char16_t* pSource, uint32_t uHash);
  void Prepare(COrv7Text& text, const char* pszStyle) const;
  const COrv7TextDataList& Texts() const;

  COrv7VexilText* m_pPool = nullptr;  // kCacheSize texts
  int16_t m_anBucket[kCacheSize];
  int16_t m_nFree = -1;  // free list through m_nNext
  int32_t m_nLive = 0;
  COrv7VexilText m_aSpare[2];
  char m_acLanguage[3] = {'U', 'S', 0};
  SPrompt m_aPrompt[kMaxPrompts] = {};
  int32_t m_nPrompts = 0;
  char m_acPromptStyle[kStyleNameSize] = "MenuButton";
  char m_acSmallStyle[kStyleNameSize] = "MenuButtonSmall";
  char16_t m_aszText[kMaxText + 1] = {};
  char m_acKey[kMaxKey + 1] = {};
  const COrv7TextDataList* m_pTexts = nullptr;
  const COrv7FontManager* m_pFonts = nullptr;
  const COrv7TextStyleManager* m_pStyles = nullptr;
  int32_t m_nDraws = 0;
  char m_szLastLabel[32] = {};
};
