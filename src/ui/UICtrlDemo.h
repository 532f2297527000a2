// The cut-scene overlay controller (id 9): gaze buttons, the free-camera mark, the scene-change
// caption and the skip prompt, turned each frame from one-frame requests into calls on the
// overlay movie; it reports when the player skipped.
#pragma once
#include <cstdint>

#include "ui/UICtrl.h"

class COrv7UICtrlDemo : public COrv7UICtrl {
public:
  static constexpr int32_t kMovie = 100250;
  static constexpr int32_t kSceneTextRows = 24;

  COrv7UICtrlDemo() : COrv7UICtrl(9) {}
  void SetCtrlId() override { m_nId = 9; }
  // Loads the overlay movie when it is not playing: 0 with a movie, -1 without.
  int32_t Open() override;
  void Close() override;
  void Update() override;
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;
  // Never released by the per-frame check; with the UI.
  int32_t IsReleasable(int32_t nForce) override { return nForce == 1 ? 1 : 0; }

  // The one-frame requests (n = 0, 1, 2).
  void RequestSceneText() { m_bSceneText = 1; }
  void RequestShowGaze(int32_t n) {
    if (n >= 0 && n < 3) m_abGazeShow[n] = 1;
  }
  void RequestPressGaze(int32_t n) {
    if (n >= 0 && n < 3) m_abGazePress[n] = 1;
  }
  void RequestShowFreeCamera() { m_bFreeCameraShow = 1; }
  void RequestShowSkip() {
    m_bSkipShow = 1;
    m_bSkipPressed = 0;
  }
  void RequestHideSkip() {
    m_bSkipHide = 1;
    m_bSkipPressed = 0;
  }
  bool IsSkipPressed() const { return m_bSkipPressed != 0; }
  // The row becomes the first with the key and variant; 0 when none matches.
  void SelectSceneText(int32_t nKey, int32_t nVariant);
  int32_t GetSceneTextRow() const { return m_nSceneRow; }
  int32_t GetMovieHandle() const { return m_nMovieHandle; }

private:
  bool IsMoviePlaying() const;
  int32_t m_nMovieHandle = 0;
  uint8_t m_bSceneText = 0;
  int32_t m_nSceneRow = 0;
  uint8_t m_abGazeShow[3] = {};
  uint8_t m_abGazeShown[3] = {};
  uint8_t m_abGazePress[3] = {};
  uint8_t m_bFreeCameraShow = 0;
  uint8_t m_bFreeCameraShown = 0;
  uint8_t m_bSkipShow = 0;
  uint8_t m_bSkipHide = 0;
  uint8_t m_bSkipPressed = 0;
};
