/*
 * Answers the options movie's messages from a working copy of the settings. Message 2203 has to
 * come first, because it fills the copy from the save record's current values and clears the
 * changed mark. Edits then change the copy and go straight to ApplyOption, while the record's
 * current values stay as they were until 2205 copies the working values back.
 */
#include "ui/UICtrlSetting.h"

#include <cstdio>

#include "core/Task.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "win32/messages.h"
#include "win32/misc.h"

namespace {

void PostQuit(void*) { PostQuitMessage(0); }

// A two-letter code as text: the high byte first.
void CodeText(uint16_t uCode, SUIMovieValue* pAnswer) {
  // The code 0x656E gives 0x65 and 0x6E, the text "en"; the third byte ends the string.
  const char sz[3] = {static_cast<char>(uCode >> 8), static_cast<char>(uCode & 0xFF), 0};
  pAnswer->SetText(sz);
}

}  // namespace

COrv7UICtrlSetting::COrv7UICtrlSetting() : COrv7UICtrl(5) { m_working.Clear(); }

void COrv7UICtrlSetting::OnMovieMessage(void* /*pMovie*/, int32_t nMessageId, SUIMovieValue* pAnswer,
                                        int32_t nArgs, const SUIMovieValue* pArgs) {
  // A missing argument reads as 0, so a message sent with too few acts on key or index 0 instead
  // of reading past the array.
  auto A = [&](int32_t n) { return n < nArgs && pArgs ? pArgs[n].AsInt() : 0; };
  auto Answer = [&](int32_t n) {
    if (pAnswer) pAnswer->nValue = n;
  };
  COrv7SavePropertySetting& setting = GetSaveRecord().GetSetting();
  const COrv7PropertyLanguage& language = COrv7Property::GetInstance().m_language;
  switch (nMessageId) {
    case 2200: Answer(m_working.GetValue(A(0))); break;
    case 2201:
    case 2202: {
      const int32_t nKey = A(0);
      const int32_t nOld = m_working.GetValue(nKey);
      // Message 2202 takes the default of the same key and ignores a second argument; from here on
      // both messages share one path.
      const int32_t nValue = nMessageId == 2201 ? A(1) : setting.GetDefaults().GetValue(nKey);
      m_working.SetValue(nKey, nValue);
      if (nOld != nValue) {
        // The mark records that an edit happened, not a difference from the record: going from 5
        // to 7 and back to 5 still answers 1 to message 2204.
        m_nChanged = 1;
        char line[80];
        std::snprintf(line, sizeof(line), "COrv7UICtrlSetting: option %d set to %d\n", nKey, nValue);
        OutputDebugStringA(line);
      }
      COrv7SavePropertySetting::ApplyOption(nKey, nValue);
      break;
    }
    case 2203:
      setting.GetCurrent().CopyTo(m_working);
      m_nChanged = 0;
      m_nEntryValue = A(0);
      break;
    case 2204: Answer(m_nChanged == 1 ? 1 : 0); break;
    case 2205:
      m_working.CopyTo(setting.GetCurrent());
      OutputDebugStringA("COrv7UICtrlSetting: the options committed\n");
      break;
    case 2207: GetSaveLoadManager().Request(A(0) == 1 ? 9 : 10); break;
    case 2208: Answer(language.CountVoiceLanguages()); break;
    case 2209: Answer(language.GetVoiceLanguageAt(A(0))); break;
    case 2210:
      if (pAnswer) CodeText(language.GetVoiceLanguageAt(A(0)), pAnswer);
      break;
    case 2211: Answer(m_nEntryValue); break;
    case 2212: GetSaveLoadManager().Request(2); break;
    case 2213: {
      const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
      const int32_t nCategory =
          pInfo ? pInfo->GetParam(static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), 0) : 0;
      // Without aircraft information the category counts as 0, which answers 1.
      Answer(nCategory == 3 || nCategory == 4 || nCategory == 6 ? 0 : 1);
      break;
    }
    case 2214: Answer(language.CountTextLanguages()); break;
    case 2215: Answer(language.GetTextLanguageAt(A(0))); break;
    case 2216:
      if (pAnswer) CodeText(language.GetTextLanguageAt(A(0)), pAnswer);
      break;
    // PostQuitMessage posts to the queue of the thread that calls it, so the thread that runs the
    // task matters here.
    case 10030: RunCallbackAsTask(PostQuit, nullptr); break;
    default: break;
  }
}
