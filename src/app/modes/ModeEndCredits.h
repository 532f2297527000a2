// The end credits after the campaign's first ending: a pre-rendered credits movie played into
// a render texture and drawn full-screen through a 2D draw list in render-pass slot 60, with
// two music pieces and, in the second part, the end-credits screen.
#pragma once
#include <cstdint>

#include "app/ModeBase.h"
#include "engine/draw/DeviceLostAware.h"
#include "render/DrawList2D.h"

// Re-creates the movie's render texture across a device loss.
class CCreditsMovieTextureCreator : public QX::System::DeviceLostAware {
public:
  ~CCreditsMovieTextureCreator() = default;
  void OnDeviceLost() override;
  void OnDeviceReset() override;
};

class COrv7ModeEndCredits : public COrv7ModeBase<COrv7ModeEndCredits> {
public:
  static constexpr uint32_t kMovieTexture = 0x87000002u;
  static constexpr uint32_t kTextureWidth = 1280;
  static constexpr uint32_t kTextureHeight = 720;
  static constexpr float kLayoutWidth = 1280.0f;
  static constexpr float kLayoutHeight = 720.0f;

  // A credits vertex: position and texel coordinates.
  struct Vertex {
    float fX, fY;
    int16_t nU, nV;
  };

  COrv7ModeEndCredits();
  ~COrv7ModeEndCredits() override;

  int32_t FirstState(int32_t nEvent) override { return StateStart(nEvent); }
  int32_t LastState(int32_t nEvent) override { return StateLeave(nEvent); }
  int32_t StateStart(int32_t nEvent);
  int32_t StateLeave(int32_t nEvent);
  int32_t StatePartA(int32_t nEvent);
  int32_t StatePartB(int32_t nEvent);

  void CreateMovieTexture();
  void ReleaseMovieTexture();
  void DrawMovieFrame();
  // The projection for a display aspect, and the bar size e (0 at 16:9). An aspect of 0 or
  // one that is not finite draws as 16:9.
  static float Projection(float fAspect, float* pOut16);
  // One frame of the credits quad into the draw list: projection, viewport of the given size,
  // the movie texture and six vertices.
  static void DrawFrame(DrawList2D& list, float fAspect, uint32_t uViewWidth, uint32_t uViewHeight);
  // The render-pass event: submits the draw list.
  void SubmitDrawList();

  int32_t m_nFinishIndex = 0;
  DrawList2D m_drawList;
  int32_t m_bPaused = 0;
  CCreditsMovieTextureCreator* m_pTextureCreator = nullptr;
};
