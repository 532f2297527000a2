// The menu basis controller (id 1): the service desk of the menu movies. It answers the
// general movie services (movies, kept values, render objects, controllers, the overlay movie)
// and the game-state, display and platform messages.
#pragma once
#include <cstdint>

#include "sound/SoundPlayer.h"
#include "ui/UICtrl.h"
#include "ui/UISelectList.h"

struct COrv7UIMovie;

// The display settings and platform pages the display messages reach; the process shell
// installs the real ones over its settings file and the display-mode lists. Without them the
// lists are empty and nothing changes.
class IOrv7UIDisplayServices {
public:
  virtual ~IOrv7UIDisplayServices() = default;
  // List 0 windowed sizes, 1 full-screen modes.
  virtual int32_t GetModeCount(int32_t nList) = 0;
  // The entry's display name; false past the end.
  virtual bool GetModeName(int32_t nList, int32_t nIndex, char* pszOut, uint32_t uBytes) = 0;
  // Current sizes take the entry (clamped to the list), committed ones the current.
  virtual void TryMode(int32_t nList, int32_t nIndex) = 0;
  // The index of the mode in use of that list; the last index when none matches.
  virtual int32_t GetCurrentModeIndex(int32_t nList) = 0;
  virtual int32_t GetStartupModeIndex() = 0;
  // Committed sizes take the current ones.
  virtual void CommitSizes() = 0;
  virtual int32_t GetFullScreenInit() = 0;
  virtual void RequestAntialias(float fLevel) = 0;
  virtual float GetAntialias() = 0;
  virtual void RequestVsync(int32_t bOn) = 0;
  virtual int32_t GetVsync() = 0;
  virtual void RequestAspect(int32_t nCode) = 0;
};

class COrv7UICtrlBasis : public COrv7UICtrl {
public:
  static constexpr uint32_t kTextBytes = 2048;
  static constexpr uint32_t kVariableBytes = 128;
  static constexpr uint32_t kFunctionResultBytes = 256;

  COrv7UICtrlBasis() : COrv7UICtrl(1) {}
  void SetCtrlId() override { m_nId = 1; }
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;
  void Close() override;

  // The overlay movie: data id 100411 (mode 1) or 100410 (mode 0).
  void OpenCtrlMovie(int32_t nMode, int32_t nRenderTarget, const char* pszLabel);
  void CloseCtrlMovie();
  void FadeInCtrlMovie();
  int32_t GetCtrlMovieHandle() const { return m_nCtrlMovieHandle; }

  // The list the display messages work on: 1 full-screen, 0 windowed.
  static int32_t GetFullScreenList() { return s_nFullScreenList; }
  static void SetFullScreenList(int32_t n) { s_nFullScreenList = n != 0; }
  // Null restores the empty least form.
  static void SetDisplayServices(IOrv7UIDisplayServices* p);
  // The last "BRIX debug" line written (tests).
  static const char* GetLastTrace();

  // The save record's aircraft-list test: 1 when the list has entries and fewer of them pass
  // than it holds (kind 1: known to the aircraft information; 2: known and not installed as
  // downloadable content).
  static int32_t TestAircraftList(int32_t nKind);
  // The UI group's nested package (DPL 0x7A6D040F) is loaded and has a package at index 1.
  static constexpr uint32_t kNestedUIPackageId = 0x7A6D040Fu;
  static bool HasNestedUIPackage();

  // One step of the records screen's count-up.
  void StepCountUp();

  int32_t m_nRecordPage = 0;
  COrv7UISelectListStats m_statsList;
  COrv7UISelectListSkillSlot m_skillSlotList;
  COrv7UISelectListSkillEquip m_skillEquipList;
  COrv7UISelectListSkillUsable m_skillUsableList;
  float m_fCountUpProgress = 0.0f;
  COrv7SoundHandle m_countUpSound;
  COrv7UISelectListResultDetail m_resultDetailList;
  COrv7UISelectListResultRanking m_resultRankingList;
  COrv7UISelectListReplay m_replayList;

private:
  void CallWithArgs(COrv7UIMovie* pMovie, SUIMovieValue* pAnswer, int32_t nArgs, const SUIMovieValue* pArgs,
                    int32_t nStrings);
  bool OnGeneral(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                 const SUIMovieValue* pArgs);
  bool OnGameState(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                   const SUIMovieValue* pArgs);
  // Key registration on the calling movie's key input, and the global input level.
  void OnKeys(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
              const SUIMovieValue* pArgs);
  bool OnDisplay(int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs, const SUIMovieValue* pArgs);
  bool OnInput(int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs, const SUIMovieValue* pArgs);
  bool OnRecord(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                const SUIMovieValue* pArgs);
  bool OnSkill(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
               const SUIMovieValue* pArgs);
  bool OnReplay(COrv7UIMovie* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                const SUIMovieValue* pArgs);
  // Frees the replay list's buffers and lets the save-load manager release its index.
  void CleanUpReplayList();

  int32_t m_nCtrlMovieHandle = 0;
  int32_t m_nCtrlMovieMode = 0;
  static int32_t s_nFullScreenList;
};
