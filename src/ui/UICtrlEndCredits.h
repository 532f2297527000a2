// The end-credits controller (id 11): lays the lines of the end-credits data out once as texts of
// the credits text table, scrolls them up under the credits movie, holds at the end, fades out
// and reports the credits finished. The analog inputs push the list back and forth.
#pragma once
#include <cstdint>

#include "ui/UICtrl.h"

class COrv7UIDrawContext;

// The two analog scroll inputs the end credits weight their fast speed with (sum at most 1).
extern float UiScrollInputs[2];

// The layout record of the end-credits data, read and checked against its bytes.
struct SOrv7EndCreditsRecord {
  static constexpr uint32_t kHeaderSize = 40;
  static constexpr uint32_t kLineSize = 12;
  int32_t nTextIdCount = 0;
  int32_t nLineCount = 0;
  int32_t nMinLineHeight = 0;
  int32_t nScrollTime = 0;
  int32_t nHoldTime = 0;
  int32_t nFadeTime = 0;
  int32_t nResumeDelay = 0;
  int32_t nSlowSpeed = 0;
  int32_t nFastSpeed = 0;
  const uint8_t* pLines = nullptr;
  const uint8_t* pTextIds = nullptr;

  // False when the bytes are too short for the counts, a count or the line height is negative or
  // a line's texts reach past the text id table.
  bool Read(const void* pData, uint32_t uSize);
  int32_t LineFirst(int32_t nLine) const;
  int32_t LineCount(int32_t nLine) const;
  uint8_t LineFlag(int32_t nLine, int32_t nColumn) const { return pLines[nLine * kLineSize + 8 + (nColumn & 3)]; }
  int32_t TextId(int32_t nIndex) const;
};

class COrv7UICtrlEndCredits : public COrv7UICtrl {
public:
  enum EState : int32_t { kIdle = 0, kStart = 1, kLayingOut = 2, kRunning = 3, kFinished = 4 };
  enum EPhase : int32_t { kAuto = 0, kManual = 1, kFadingOut = 2 };
  // How far beyond the visible window a text is still drawn.
  static constexpr float kDrawMargin = 90.0f;

  COrv7UICtrlEndCredits();
  ~COrv7UICtrlEndCredits() override;
  void SetCtrlId() override { m_nId = 11; }
  void Close() override { FreePositions(); }
  void Update() override;
  int32_t IsReleasable(int32_t nForce) override { return nForce == 1 ? 1 : 0; }
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;

  // 1 when every line is placed, 0 while more is to do, -1 on failure (nothing is kept then).
  int32_t Layout(int32_t nStart);
  void Draw(COrv7UIDrawContext* pContext);

  // The main loop's window-active flag: the credits scroll only while it is set.
  static void SetWindowActive(bool bActive) { s_bWindowActive = bActive; }
  static bool IsWindowActive() { return s_bWindowActive; }

  uint8_t m_bLayoutDone = 0;
  // (offset, height) per text id, from the UI heap.
  float* m_pfPositions = nullptr;
  int32_t m_nPositionCount = 0;
  float m_fEndPosition = 0.0f;
  float m_fScroll = 0.0f;
  float m_fSpeed = 0.0f;
  float m_fHoldTimer = 0.0f;
  float m_fResumeTimer = 0.0f;
  float m_fAlpha = 0.0f;
  float m_fScrollInput = 0.0f;
  int32_t m_nState = kIdle;
  int32_t m_nPhase = kAuto;
  int32_t m_nColumn = 0;
  uint8_t m_bSkipAllowed = 1;
  // Texts the last Draw drew.
  int32_t m_nDrawnTexts = 0;

private:
  void FreePositions();
  int32_t Fail();
  void Run(const SOrv7EndCreditsRecord& record, float fDelta);
  static void DrawHook(COrv7UIDrawContext* pContext);

  const void* m_pLaidOutData = nullptr;
  float m_fLayoutPosition = 0.0f;
  static int32_t s_nLineCursor;
  static inline bool s_bWindowActive = true;
};
