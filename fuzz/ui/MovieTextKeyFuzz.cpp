// Input: a movie text field's key (any bytes; a zero ends it), read by the movie text manager's
// key reader and UTF-8 decoder, then drawn, played out and measured with the prompt line built
// from the input's first bytes. The literal text is never longer than the bytes before its '@'
// nor than 4096 characters; the style name lies inside the key; a "#U" number is 0 to 9999.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ui/TextDataList.h"
#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"
#include "ui/VexilTextManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bUp = false;
  if (!s_bUp) {
    COrv7UIMemory::Initialize();
    s_bUp = true;
  }
  static COrv7TextDataList s_list;
  if (s_list.IsEmpty()) {
    s_list.Add(1, "US", u"Ok");
    s_list.Add(2, "US", u"Back");
  }
  static auto s_pTexts = std::make_unique<COrv7VexilTextManager>();
  COrv7VexilTextManager& texts = *s_pTexts;
  texts.SetSources(&s_list, nullptr, nullptr);
  texts.Clear();
  for (size_t i = 0; i < uSize && i < 40; ++i) texts.RegisterButtonMessage(pData[i] % 48, i, 1 + pData[i] % 3);

  // The key in a block of exactly its size with the terminator, so a read past it is caught.
  std::vector<char> key(uSize + 1, 0);
  if (uSize) std::memcpy(key.data(), pData, uSize);
  const size_t nKey = std::strlen(key.data());
  const COrv7VexilTextManager::SResolved r = texts.ResolveText(key.data());
  if (r.bNumbered && (r.nNumber < 0 || r.nNumber > 9999)) std::abort();
  if (r.nKind == COrv7VexilTextManager::kLiteral && r.pszText) {
    size_t n = 0;
    while (r.pszText[n]) ++n;
    if (n > size_t(COrv7VexilTextManager::kMaxText)) std::abort();
    const bool bPrompt = nKey > 2 && key[0] == '#' && key[1] == '#';
    if (!bPrompt) {
      if (!r.pszStyle) std::abort();
      const size_t nCut = nKey < size_t(COrv7VexilTextManager::kMaxKey) ? nKey : size_t(COrv7VexilTextManager::kMaxKey);
      const size_t nBefore = nCut - std::strlen(r.pszStyle) - 1;
      if (n > nBefore) std::abort();
      if (std::strncmp(r.pszStyle, key.data() + nBefore + 1, std::strlen(r.pszStyle)) != 0) std::abort();
    }
  }
  COrv7UIDrawContext context;
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  texts.DrawMovieText(key.data(), nullptr, -1, -1, &context, kIdentity, 0x11, 0);
  texts.PlayTextOut(key.data(), nullptr);
  texts.Update(1.0f / 60.0f);
  int32_t a[6];
  texts.MeasureLabel(key.data(), a);
  if (texts.GetCachedCount() > COrv7VexilTextManager::kCacheSize) std::abort();
  return 0;
}
