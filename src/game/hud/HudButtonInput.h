// A HUD button prompt with a hold gauge: shown while its button is held, its ratio fills from 0
// to 1 over the hold time; the owning part starts, steps, reads and draws it.
#pragma once
#include <cstdint>

class COrv7HudButtonInput {
public:
  enum : int32_t { kIdle = 0, kHolding = 1, kCompleted = 2 };

  COrv7HudButtonInput() = default;
  virtual ~COrv7HudButtonInput();

  // A hold time of 0 or less becomes 0.0001.
  void Init(int32_t nDrawObject, int32_t nButton, float fHoldTime);
  void SetPosition(const float* pPoint) {
    m_afPosition[0] = pPoint[0];
    m_afPosition[1] = pPoint[1];
  }
  void SetVisible(int32_t bVisible) { m_bVisible = bVisible; }
  void ResetElapsed() { m_fElapsed = 0.0f; }
  void Start() {
    m_fElapsed = 0.0f;
    m_nState = kHolding;
  }
  void SetElapsed(float t);
  void SetRatioTime(float t) { ApplyRatio(t); }
  void Update(float fDelta);
  void Draw() const;

  float GetRatio() const { return m_fRatio; }
  int32_t GetState() const { return m_nState; }
  int32_t IsVisible() const { return m_bVisible; }
  float GetHoldTime() const { return m_fHoldTime; }
  float GetElapsed() const { return m_fElapsed; }
  int32_t GetButton() const { return m_nButton; }

  float m_afPosition[2] = {0.0f, 0.0f};
  float m_fScale = 1.0f;
  int32_t m_bVisible = 0;
  float m_fElapsed = 0.0f;
  float m_fRatio = 0.0f;
  int32_t m_nDrawObject = 0;
  int32_t m_nButton = 10;
  float m_fHoldTime = 0.0f;
  int32_t m_nState = kIdle;

private:
  void ApplyRatio(float t);
};
