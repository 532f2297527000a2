// The subtitles of a cinema for the frame being played, in the player's text language: caption
// tables (a header, then per text language an offset and a count of {first frame, end frame,
// text id} entries), the caption setting and the rule that forces some captions on.
#pragma once
#include <cstddef>
#include <cstdint>

class COrv7CinemaCaptionManager {
 public:
  static constexpr int32_t kLanguages = 10;
  static constexpr uint32_t kHeaderSize = 8 + kLanguages * 8;
  static constexpr uint32_t kEntrySize = 12;
  static constexpr int32_t kCaptionSettingKey = 200;

  COrv7CinemaCaptionManager() = default;
  virtual ~COrv7CinemaCaptionManager() = default;

  // Every language's entries lie inside uSize.
  static bool CheckCaptionTable(const void* pTable, size_t uSize);
  // "JP" 0 ... "PL" 9 for text, up to "RU" 7 for voice; -1 for another code.
  static int32_t TextLanguageIndex(const char* pszCode);
  static int32_t VoiceLanguageIndex(const char* pszCode);

  // A table that fails CheckCaptionTable is not kept (no default table then).
  void Init(const void* pDefaultTable, size_t uSize, uint8_t bFlag);
  void SetCinemaName(const char* pszName) { m_pszCinemaName = pszName; }
  // Shows the caption of the frame, if any, through the caption sink.
  void Update(int32_t nFrame, int32_t nCutId);
  bool IsForced(int32_t nFrame, int32_t nCutId) const;
  // Text and voice language indices as Init read them.
  int32_t GetTextLanguage() const { return m_nTextLanguage; }
  int32_t GetVoiceLanguage() const { return m_nVoiceLanguage; }
  void SetLanguages(int32_t nText, int32_t nVoice) {
    m_nTextLanguage = nText;
    m_nVoiceLanguage = nVoice;
  }

  // Where a caption's text id goes: the UI manager's caption drawing once it exists. Null
  // restores the default, which keeps the last id (GetLastShown).
  using CaptionSink = void (*)(uint32_t uTextId);
  static void SetCaptionSink(CaptionSink pfn);
  static uint32_t GetLastShown();
  static void ClearLastShown();

 private:
  const uint8_t* m_pDefault = nullptr;
  size_t m_uDefaultSize = 0;
  const uint8_t* m_apTables[kLanguages] = {};
  size_t m_auSizes[kLanguages] = {};
  int32_t m_nTextLanguage = 1;
  int32_t m_nVoiceLanguage = 1;
  const char* m_pszCinemaName = nullptr;
  uint8_t m_bFlag = 0;
};
