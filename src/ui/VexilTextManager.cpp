/*
 * Resolves the keys held by movie text fields and draws the texts they stand for. ResolveText
 * sorts a key into prompt line, literal or label, and its result can point into the shared buffers
 * m_acKey and m_aszText, so it must be used up before the next resolve. DrawMovieText and
 * PlayTextOut look up texts with a reveal effect through FindOrTake, which hands out slots of a
 * fixed pool. Update then has to follow the frame's draws: it advances the reveal clocks and
 * returns untouched slots to the free list.
 */
#include "ui/VexilTextManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/NameHash.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/system/QxTextUtf.h"
#include "online/RespawnControl.h"
#include "ui/TextDataList.h"
#include "ui/text/TextStyle.h"
#include "win32/misc.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strncpy leaves no terminator when the name fills the space; the zero fill and the limit of uSize
// - 1 guarantee one. A null name gives an empty string.
void CopyName(char* pOut, size_t uSize, const char* pszIn) {
  std::memset(pOut, 0, uSize);
  if (pszIn) std::strncpy(pOut, pszIn, uSize - 1);
}

// Counts at most uMax units, so a text without a terminator in that range still ends the loop;
// null counts as 0.
size_t Length16(const char16_t* p, size_t uMax) {
  size_t n = 0;
  while (p && n < uMax && p[n]) ++n;
  return n;
}

void Report(const char* pszWhat, const char* pszName) {
  char sz[160];
  std::snprintf(sz, sizeof(sz), "VexilText: %s \"%.64s\"\n", pszWhat, pszName ? pszName : "");
  OutputDebugStringA(sz);
}

}  // namespace

COrv7VexilTextManager::COrv7VexilTextManager() {
  m_pPool = new COrv7VexilText[kCacheSize];
  // Must follow the allocation, since it writes through m_pPool; it also gives m_anBucket its
  // first values, as that array has no initialiser.
  Clear();
}

COrv7VexilTextManager::~COrv7VexilTextManager() { delete[] m_pPool; }

COrv7VexilTextManager& COrv7VexilTextManager::GetInstance() {
  static COrv7VexilTextManager s_manager;
  return s_manager;
}

void COrv7VexilTextManager::SetSources(const COrv7TextDataList* pTexts, const COrv7FontManager* pFonts,
                                       const COrv7TextStyleManager* pStyles) {
  m_pTexts = pTexts;
  m_pFonts = pFonts;
  m_pStyles = pStyles;
}

const COrv7TextDataList& COrv7VexilTextManager::Texts() const {
  return m_pTexts ? *m_pTexts : COrv7TextDataList::GetGlobal();
}

void COrv7VexilTextManager::Clear() {
  std::fill(std::begin(m_anBucket), std::end(m_anBucket), int16_t(-1));
  for (int32_t i = 0; i < kCacheSize; ++i) {
    m_pPool[i].m_bLive = 0;
    // Chains all slots into the free list: 0 to 1, 1 to 2, up to 1023, whose link of -1 ends it.
    m_pPool[i].m_nNext = static_cast<int16_t>(i + 1 < kCacheSize ? i + 1 : -1);
  }
  m_nFree = 0;
  m_nLive = 0;
  m_nPrompts = 0;
}

void COrv7VexilTextManager::ResetCounts() {
  m_nDraws = 0;
  m_szLastLabel[0] = 0;
}

void COrv7VexilTextManager::SetPromptStyle(const char* pszName) { CopyName(m_acPromptStyle, kStyleNameSize, pszName); }
void COrv7VexilTextManager::SetSmallPromptStyle(const char* pszName) {
  CopyName(m_acSmallStyle, kStyleNameSize, pszName);
}
// Size 3 leaves room for two letters and the terminator, so a longer name is cut to its first two.
void COrv7VexilTextManager::SetLanguage(const char* pszLanguage) { CopyName(m_acLanguage, 3, pszLanguage); }

// ---- keys ------------------------------------------------------------------------------------

COrv7VexilTextManager::SResolved COrv7VexilTextManager::ResolveText(const char* pszKey) {
  SResolved r;
  m_aszText[0] = 0;
  if (!pszKey) return r;
  // The key is read to at most kMaxKey bytes into a buffer of its own (so a label or style name
  // cut there is terminated).
  size_t n = 0;
  while (n < size_t(kMaxKey) && pszKey[n]) ++n;
  std::memcpy(m_acKey, pszKey, n);
  m_acKey[n] = 0;
  const char* k = m_acKey;
  // Keys with "##" never reach the label lookup. An unknown one comes back as a label without
  // text, which DrawMovieText skips silently because the key starts with '#'.
  if (n > 2 && k[0] == '#' && k[1] == '#') {
    if (std::strcmp(k, kSmallPromptKey) == 0) ComposePrompts(true, &r);
    else if (std::strcmp(k, kPromptKey) == 0) ComposePrompts(false, &r);
    else r.nKind = kLabel;  // no text
    return r;
  }
  // "#U" and four decimal digits: the cache key; other characters after "#U" keep the key a
  // plain label.
  if (n > 6 && k[0] == '#' && k[1] == 'U' && IsDigit(k[2]) && IsDigit(k[3]) && IsDigit(k[4]) && IsDigit(k[5])) {
    r.bNumbered = true;
    // "#U0042Hello@Title" gives number 42 and leaves "Hello@Title" to resolve; the test n > 6
    // means that at least one character follows the digits.
    r.nNumber = (k[2] - '0') * 1000 + (k[3] - '0') * 100 + (k[4] - '0') * 10 + (k[5] - '0');
    k += 6;
    n -= 6;
  }
  // The last '@' splits the key, so "a@b@Title" gives the text "a@b" in style "Title". The search
  // starts at 1, so a leading '@' alone does not make a literal with empty text.
  const char* pAt = nullptr;
  for (size_t i = 1; i < n; ++i)
    if (k[i] == '@') pAt = k + i;
  if (pAt) {
    // Decoding stops at the first invalid sequence; the buffer keeps a terminator.
    QxTextUtf8ToUtf16(m_aszText, sizeof(char16_t) * kMaxText, k, size_t(pAt - k));
    m_aszText[kMaxText] = 0;
    r.nKind = kLiteral;
    r.pszText = m_aszText;
    r.pszStyle = pAt + 1;
    return r;
  }
  const COrv7TextDataList::SText t = Texts().FindTextByName(k, m_acLanguage);
  r.nKind = kLabel;
  r.pszText = t.pszText;
  // A label without text gets no style either; callers test both pointers before using them.
  r.pszStyle = t.pszText ? t.pszLabel : nullptr;
  return r;
}

void COrv7VexilTextManager::ComposePrompts(bool bSmall, SResolved* pOut) {
  size_t nLine = 0;
  m_aszText[0] = 0;
  for (int32_t i = 0; i < m_nPrompts; ++i) {
    const char16_t* psz = Texts().FindTextById(nullptr, m_aPrompt[i].uLabelId, m_acLanguage);
    // A prompt without text is skipped before the separator is written, so it leaves no double
    // gap.
    if (!psz) continue;
    const size_t nText = Length16(psz, kMaxText);
    // The 3 covers two spaces and the terminator. The first prompt that does not fit ends the
    // line, even if a later, shorter one would.
    if (nLine + nText + 3 > size_t(kMaxText)) break;
    if (nLine) {
      m_aszText[nLine++] = u' ';
      m_aszText[nLine++] = u' ';
    }
    std::memcpy(m_aszText + nLine, psz, nText * sizeof(char16_t));
    nLine += nText;
    m_aszText[nLine] = 0;
  }
  pOut->nKind = kLiteral;
  pOut->pszText = m_aszText;
  if (bSmall) {
    pOut->pszStyle = m_acSmallStyle;
    return;
  }
  // The full-size prompt line is laid out once just to count its lines; two or more switch it to
  // the small style.
  COrv7Text text;
  Prepare(text, m_acPromptStyle);
  TextLayout layout;
  text.Layout(m_aszText, &layout);
  pOut->pszStyle = layout.nLines < 2 ? m_acPromptStyle : m_acSmallStyle;
  ClearTextLayout(&layout);
}

void COrv7VexilTextManager::RegisterButtonMessage(int32_t nOrder, int32_t nKeyCode, uint32_t uLabelId) {
  int32_t i = 0;
  while (i < m_nPrompts && m_aPrompt[i].nOrder < nOrder) ++i;
  // An order already present is replaced before the capacity test, so a full list still accepts
  // updates to its entries.
  if (i < m_nPrompts && m_aPrompt[i].nOrder == nOrder) {
    m_aPrompt[i].nKeyCode = nKeyCode;
    m_aPrompt[i].uLabelId = uLabelId;
    return;
  }
  if (m_nPrompts >= kMaxPrompts) return;
  // The ranges overlap, hence memmove. Inserting order 20 into 10, 30 stops at i = 1 and moves one
  // entry up.
  std::memmove(&m_aPrompt[i + 1], &m_aPrompt[i], sizeof(SPrompt) * size_t(m_nPrompts - i));
  m_aPrompt[i] = SPrompt{nOrder, nKeyCode, uLabelId};
  ++m_nPrompts;
}

// ---- the cache -------------------------------------------------------------------------------

uint32_t COrv7VexilTextManager::Bucket(const int32_t* pKey, const void* pMovie, const char16_t* pSource,
                                       uint32_t uHash) {
  uint64_t h = uint32_t(pKey[0]) * 0x9E3779B1u ^ uint32_t(pKey[1]) * 0x85EBCA77u;
  h ^= reinterpret_cast<uintptr_t>(pMovie) * 0xC2B2AE3Du;
  h ^= reinterpret_cast<uintptr_t>(pSource) * 0x27D4EB2Fu;
  h ^= uHash * 0x165667B1u;
  // The mask below keeps the low 10 bits, so the high bits are folded down first to let them
  // influence the bucket.
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 32;
  // Works as a modulo because kCacheSize is a power of two: 1024 - 1 is ten set bits.
  return uint32_t(h) & (kCacheSize - 1);
}

COrv7VexilText* COrv7VexilTextManager::FindOrTake(const int32_t* pKey, const void* pMovie, const char16_t* pSource,
                                                  uint32_t uHash) {
  const uint32_t b = Bucket(pKey, pMovie, pSource, uHash);
  for (int16_t i = m_anBucket[b]; i >= 0; i = m_pPool[i].m_nNext) {
    COrv7VexilText& t = m_pPool[i];
    // The whole key is compared, so entries sharing a bucket stay apart. Literals pass a null
    // source and are told apart by their hash.
    if (t.m_anKey[0] == pKey[0] && t.m_anKey[1] == pKey[1] && t.m_pMovie == pMovie && t.m_pSource == pSource &&
        t.m_uSourceHash == uHash) {
      t.m_bUsed = 1;
      return &t;
    }
  }
  // A full cache draws the text without keeping it (its reveal starts again every frame).
  if (m_nFree < 0) return nullptr;
  const int16_t i = m_nFree;
  COrv7VexilText& t = m_pPool[i];
  // The free list and the buckets share m_nNext, so the next free slot must be read before the
  // link is overwritten with the bucket's head.
  m_nFree = t.m_nNext;
  t.m_nNext = m_anBucket[b];
  m_anBucket[b] = i;
  t.m_bLive = 1;
  ++m_nLive;
  t.m_text.Reset();
  t.m_anKey[0] = pKey[0];
  t.m_anKey[1] = pKey[1];
  t.m_pMovie = pMovie;
  t.m_pSource = pSource;
  t.m_uSourceHash = uHash;
  t.m_bUsed = 1;
  t.m_bOutRunning = 0;
  t.m_fOutLeft = 0.0f;
  t.m_fReveal = 0.0f;
  return &t;
}

void COrv7VexilTextManager::Update(float fElapsed) {
  for (uint32_t b = 0; b < uint32_t(kCacheSize); ++b) {
    // Points at the link that leads to the entry, so the head of a bucket and an entry in its
    // middle are unlinked in the same way.
    int16_t* pLink = &m_anBucket[b];
    while (*pLink >= 0) {
      const int16_t i = *pLink;
      COrv7VexilText& t = m_pPool[i];
      if (!t.m_bUsed) {
        *pLink = t.m_nNext;
        t.m_bLive = 0;
        t.m_nNext = m_nFree;
        m_nFree = i;
        --m_nLive;
        // The link already names the next entry; advancing here would skip it.
        continue;
      }
      // A draw or a PlayTextOut call has to set the mark again before the next Update, or the slot
      // is freed there.
      t.m_bUsed = 0;
      t.m_fReveal = std::max(t.m_fReveal, 0.0f) + fElapsed;
      if (t.m_bOutRunning) {
        t.m_fOutLeft = std::max(t.m_fOutLeft - fElapsed, 0.0f);
        // While the text plays out, the reveal time follows the time left: from 0.5 with frames of
        // 0.2 it goes 0.3, 0.1, 0.
        t.m_fReveal = t.m_fOutLeft;
      }
      pLink = &t.m_nNext;
    }
  }
}

// ---- drawing ---------------------------------------------------------------------------------

void COrv7VexilTextManager::Prepare(COrv7Text& text, const char* pszStyle) const {
  text.SetFontManager(m_pFonts);
  text.SetStyleManager(m_pStyles);
  text.SetLanguage(m_acLanguage);
  // Clears whatever style the object had before. DrawMovieText then reads an empty font name as a
  // sign that no style was applied.
  text.GetStyle() = COrv7TextStyle{};
  text.ApplyStyle(pszStyle);
}

int32_t COrv7VexilTextManager::DrawMovieText(const char* pszKey, const void* pMovie, int32_t nKeyLow, int32_t nKeyHigh,
                                             COrv7UIDrawContext* pContext, const float* pMatrix16,
                                             uint32_t uStateWord, uint32_t uColour) {
  const SResolved r = ResolveText(pszKey);
  if (!r.pszText || !r.pszStyle) {
    if (r.nKind == kLabel && !r.pszText && pszKey && pszKey[0] != '#') Report("no text for", pszKey);
    return 0;
  }
  const char* pszStyle = r.pszStyle;
  if (std::strcmp(pszStyle, "SearchResultListItemLeft") == 0 || std::strcmp(pszStyle, "OnlineMemberListItemLeft") == 0 ||
      std::strcmp(pszStyle, "OnlineMemberListItemLeftSmall") == 0)
    pszStyle = "OnlineStatusGamerTag";

  COrv7Text local;
  Prepare(local, pszStyle);
  if (!local.GetStyle().m_acFontName[0]) {
    Report("no style", pszStyle);
    return 0;
  }
  COrv7Text* pText = &local;
  if (local.GetStyle().m_values.uRevealKind != 0) {
    // A number in the key replaces both ids of the caller, so the same numbered text shares its
    // clock across fields of one movie.
    const int32_t anKey[2] = {r.bNumbered ? r.nNumber : nKeyLow, r.bNumbered ? 0 : nKeyHigh};
    const bool bLiteral = r.nKind == kLiteral;
    // A literal lies in the shared buffer, whose address is the same for different texts, so its
    // contents are hashed instead.
    const uint32_t uHash =
        bLiteral ? CalcCrc32Buffer(r.pszText, uint32_t(Length16(r.pszText, kMaxText) * sizeof(char16_t))) : 0;
    // With a full cache this is null and the local object is drawn, without a reveal time being
    // set.
    if (COrv7VexilText* pCached = FindOrTake(anKey, pMovie, bLiteral ? nullptr : r.pszText, uHash)) {
      pText = &pCached->m_text;
      pText->SetFontManager(m_pFonts);
      pText->SetStyleManager(m_pStyles);
      pText->SetLanguage(m_acLanguage);
      pText->GetStyle() = local.GetStyle();
      pText->SetRevealTime(pCached->m_fReveal);
    }
  }
  pText->SetDrawContext(pContext);
  pText->SetTransform(pMatrix16);
  pText->SetStateWord(uStateWord);
  pText->SetColour(uColour);

  const bool bRespawn = pszKey && std::strcmp(pszKey, kRespawnKey) == 0;
  const COrv7RespawnControl* pRespawn = bRespawn ? COrv7RespawnControl::GetCurrent() : nullptr;
  // The value -1 stands for no wait and fails both tests below, so other keys are drawn once in
  // the caller's colour.
  const float fWait = pRespawn ? pRespawn->GetRemainingTime() : -1.0f;
  if (fWait > 0.0f) pText->SetColour(kRespawnColour);
  pText->DrawString(r.pszText);
  if (fWait > 0.0f) {
    char szTime[64];
    std::snprintf(szTime, sizeof(szTime), "%5.2f", double(fWait));
    char16_t szWide[64];
    QxTextUtf8ToUtf16(szWide, sizeof(szWide) - sizeof(char16_t), szTime, std::strlen(szTime));
    szWide[63] = 0;
    D3DXMATRIX move, current, m;
    D3DXMatrixTranslation(&move, kRespawnTimeX, kRespawnTimeY, 0.0f);
    QxMatrixGet(&current);
    // D3DX multiplies row vectors, so with the move on the left the offset is applied in the
    // layout space of the current matrix, before that matrix's own scaling.
    D3DXMatrixMultiply(&m, &move, &current);
    pText->SetTransform(&m.m[0][0]);
    pText->DrawString(szWide);
  }
  return 1;
}

void COrv7VexilTextManager::DrawText(const char* pszLabel, COrv7UIDrawContext* pContext, const float* pTransform) {
  ++m_nDraws;
  CopyName(m_szLastLabel, sizeof(m_szLastLabel), pszLabel);
  // The ids -1, -1 and the null movie match what PlayTextOut uses, so IsTextPlaying finds the
  // entry this draw created.
  DrawMovieText(pszLabel, nullptr, -1, -1, pContext, pTransform, COrv7Text::kDefaultStateWord, 0);
}

int32_t COrv7VexilTextManager::PlayTextOut(const char* pszKey, const void* pMovie) {
  const SResolved r = ResolveText(pszKey);
  if (!r.pszText || !r.pszStyle) return 0;
  COrv7Text probe;
  Prepare(probe, r.pszStyle);
  const TextStyleValues& v = probe.GetStyle().m_values;
  // A speed of 0 also has to stop here because it is a divisor below.
  if (v.uRevealKind == 0 || v.nRevealSpeed == 0) return 0;
  const int32_t anKey[2] = {r.bNumbered ? r.nNumber : -1, r.bNumbered ? 0 : -1};
  const bool bLiteral = r.nKind == kLiteral;
  const uint32_t uHash =
      bLiteral ? CalcCrc32Buffer(r.pszText, uint32_t(Length16(r.pszText, kMaxText) * sizeof(char16_t))) : 0;
  COrv7VexilText* t = FindOrTake(anKey, pMovie, bLiteral ? nullptr : r.pszText, uHash);
  if (!t) return 0;
  // Later calls just report. The lookup above marks the entry as used, so a finished text keeps
  // answering 0 as long as it is asked or drawn each frame.
  if (t->m_bOutRunning) return t->m_fOutLeft <= 0.0f ? 0 : 1;
  Prepare(t->m_text, r.pszStyle);
  TextLayout layout;
  t->m_text.Layout(r.pszText, &layout);
  float fLeft = 0.0f;
  // Kind 1 treats the speed as glyphs per second: 30 glyphs at 60 take 0.5 s. Kind 2 treats it as
  // tenths of a second: 5 is 0.5 s.
  if (v.uRevealKind == 1) fLeft = float(layout.nGlyphs) / float(v.nRevealSpeed);
  else if (v.uRevealKind == 2) fLeft = float(v.nRevealSpeed) * 0.1f;
  ClearTextLayout(&layout);
  t->m_fOutLeft = fLeft;
  t->m_bOutRunning = 1;
  t->m_text.NewSeed();
  return 1;
}

void COrv7VexilTextManager::MeasureLabel(const char* pszLabel, int32_t* pSix) {
  if (!pSix) return;
  // Zeroed first, so an unknown label yields six zeros rather than old values.
  std::fill(pSix, pSix + 6, 0);
  if (!pszLabel) return;
  const COrv7TextDataList::SText t = Texts().FindTextByName(pszLabel, m_acLanguage);
  if (!t.pszText) return;
  COrv7Text text;
  Prepare(text, t.pszLabel);
  TextLayout layout;
  text.Layout(t.pszText, &layout);
  const int32_t a[6] = {layout.nX, layout.nY, layout.nWidth, layout.nHeight, layout.nLines, layout.nGlyphs};
  std::copy(a, a + 6, pSix);
  ClearTextLayout(&layout);
}
