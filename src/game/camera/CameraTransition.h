// Camera transitions: the in-between view from one camera's view to the next. A transition is
// reset by its first Step with the first pair of views and stepped once a frame until done.
#pragma once
#include <cstdint>

class CameraView;
class CameraPassRecord;

class COrv7CameraTransition {
public:
  explicit COrv7CameraTransition(const char* pName);
  virtual ~COrv7CameraTransition() = default;

  // A heap copy of the same kind with every field; owned by the caller.
  virtual COrv7CameraTransition* Clone() const = 0;
  // World-space views; sets the duration and clears the kind's state.
  virtual void Reset(const CameraView& from, const CameraView& to) = 0;
  // World-space views in, world-space view out; true when finished.
  virtual bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) = 0;

  // Takes effect when called before the first Step.
  void SetDuration(float fSeconds);
  // Writes the blended view, relative to the to-view's anchor, over *pOut; true when done.
  bool Step(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut);

  float m_fDuration = 0.0f;
  uint8_t m_bViewChange = 0;
  float m_fPendingDuration = 0.0f;
  uint8_t m_bDurationSet = 0;
  int32_t m_nStepCount = 0;
  char m_szName[64];
  char m_szInfo[64];
};

// The transitions of the game director by number (1 to 17); null for any other number.
COrv7CameraTransition* CreateCameraTransition(int32_t nNumber);

class COrv7CameraTransition_Blend : public COrv7CameraTransition {
public:
  COrv7CameraTransition_Blend();
  COrv7CameraTransition* Clone() const override;
  void Reset(const CameraView& from, const CameraView& to) override;
  bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) override;

  float m_fElapsed = 0.0f;
};

class COrv7CameraTransition_Liner : public COrv7CameraTransition {
public:
  explicit COrv7CameraTransition_Liner(int32_t nDurationNumber);
  COrv7CameraTransition* Clone() const override;
  void Reset(const CameraView& from, const CameraView& to) override;
  bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) override;

  int32_t m_nDurationNumber;
  float m_fElapsed = 0.0f;
};

class COrv7CameraTransition_Easing : public COrv7CameraTransition {
public:
  // 0 in-out, 1 in, 2 out.
  explicit COrv7CameraTransition_Easing(int32_t nMode);
  COrv7CameraTransition* Clone() const override;
  void Reset(const CameraView& from, const CameraView& to) override;
  bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) override;
  // The eased fraction of t in [0, 1].
  static float Fraction(int32_t nMode, float t);

  int32_t m_nMode;
  float m_fElapsed = 0.0f;
};

class COrv7CameraTransition_WaitEasing : public COrv7CameraTransition {
public:
  explicit COrv7CameraTransition_WaitEasing(float fWaitTime);
  COrv7CameraTransition* Clone() const override;
  void Reset(const CameraView& from, const CameraView& to) override;
  bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) override;

  float m_fElapsed = 0.0f;
  float m_fWaited = 0.0f;
  float m_fWaitTime;
};

class COrv7CameraTransition_Lookat : public COrv7CameraTransition {
public:
  COrv7CameraTransition_Lookat();
  COrv7CameraTransition* Clone() const override;
  void Reset(const CameraView& from, const CameraView& to) override;
  bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) override;

  float m_fElapsed = 0.0f;
};

class COrv7CameraTransition_ViaEasing : public COrv7CameraTransition {
public:
  COrv7CameraTransition_ViaEasing();
  COrv7CameraTransition* Clone() const override;
  void Reset(const CameraView& from, const CameraView& to) override;
  bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) override;

  const CameraPassRecord* m_pViaPass = nullptr;
  int32_t m_nStage = 0;
  float m_fElapsed = 0.0f;
};

class COrv7CameraTransition_ChangeView : public COrv7CameraTransition {
public:
  explicit COrv7CameraTransition_ChangeView(int32_t nVariant);
  COrv7CameraTransition* Clone() const override;
  void Reset(const CameraView& from, const CameraView& to) override;
  bool Update(float fDelta, const CameraView& from, const CameraView& to, CameraView* pOut) override;

  int32_t m_nVariant;
  const CameraPassRecord* m_pPass = nullptr;
  float m_fElapsed = 0.0f;
  float m_fDepthScale = 1.0f;
  int32_t m_nStage = 0;
  float m_fFirstStageTime = 0.0f;
};
