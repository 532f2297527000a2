// The mission-select controller (id 8): the list of selectable missions, their records in the
// save data, and the picture of the highlighted mission, loaded from its image package on demand
// and shown as the movie's "mission_img".
#pragma once
#include <cstdint>

#include "ui/UICtrl.h"
#include "ui/UITexture.h"
#include "ui/VexilRenderer.h"

// The replacement of the image "mission_img" (exact name): one rectangle and a texture id.
class COrv7VexilTexReplaceMissionSelect : public COrv7VexilTexReplace {
public:
  int32_t GetReplacement(const char* pszName, SOrv7VexilTexRef* pRef) override;
  void Clear() {
    for (int32_t& n : m_anRect) n = 0;
    m_nTexture = -1;
  }
  int32_t m_anRect[4] = {};
  int32_t m_nTexture = -1;
};

class COrv7UICtrlMissionSelect : public COrv7UICtrl {
public:
  static constexpr int32_t kMaxMissions = 64;
  static constexpr int32_t kReleaseFrames = 3;
  enum EStep : int32_t { kIdle = 0, kLoading = 1, kSwitching = 2, kShown = 3 };

  COrv7UICtrlMissionSelect() : COrv7UICtrl(8) {}
  ~COrv7UICtrlMissionSelect() override;
  void SetCtrlId() override { m_nId = 8; }
  void Update() override;
  void RequestClose() override { ShowImage(0); }
  int32_t IsReleasable(int32_t nForce) override;
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;

  void BuildMissionList();
  // Takes the picture off the movie and asks for image number n next (0: none).
  void ShowImage(int32_t nImage);

  int32_t m_nMissionCount = 0;
  int32_t m_anMission[kMaxMissions] = {};
  COrv7VexilTexReplaceMissionSelect m_replace;
  uint32_t m_uImageKey = 0;
  COrv7UITexture m_textures;
  int32_t m_nStep = kIdle;
  int32_t m_nRequestedImage = 0;
  uint32_t m_uMovieHandle = 0;
  int32_t m_nIdleFrames = 0;

private:
  // The player movie of the remembered handle, null when none plays.
  class COrv7VexilMovie* FindPlayerMovie() const;
  void AttachImage();
  void LoadImage();
};
