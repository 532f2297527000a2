// Controller 5, the options screen: a working copy of the settings that the screen's movie reads
// and writes by message, brightness and volumes applied at once, commit into the save record,
// the save jobs, the language lists and the quit request.
#pragma once
#include "save/SettingParamList.h"
#include "ui/UICtrl.h"

class COrv7UICtrlSetting : public COrv7UICtrl {
public:
  COrv7UICtrlSetting();
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;
  void SetCtrlId() override { m_nId = 5; }

  COrv7SettingParamList m_working;
  int32_t m_nChanged = 0;
  int32_t m_nEntryValue = 0;
};
