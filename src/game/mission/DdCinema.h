// The DD cinema the DD control plays: an in-mission cut-scene by cinema id. The game framework
// installs the cinema library's maker (COrv7DD, game/cinema/DdCinema.h) for a mission; without it
// the control makes the stand-in below.
#pragma once
#include <cstdint>

class IOrv7DdCinema {
public:
  static constexpr int32_t kStatePlaying = 7;
  static constexpr int32_t kStateStop = 10;
  static constexpr uint32_t kFlagSkippable = 0x400;

  virtual ~IOrv7DdCinema() = default;
  virtual void Start(uint32_t uCinemaId) = 0;
  // The flag handed over when this cinema is replaced by the next one.
  virtual void SetResume(bool bResume) = 0;
  // One step of the cinema system; true once the cinema finished.
  virtual bool Step(float fDelta) = 0;
  virtual bool IsFinished() const = 0;
  virtual int32_t GetState() const = 0;
  virtual void SetState(int32_t nState) = 0;
  virtual uint32_t GetFlags() const = 0;
  virtual bool IsManagerReady() const = 0;
  virtual float GetFrameTime() const = 0;
  // Both scene state values read 1.
  virtual bool IsSceneIdle() const = 0;

  using Maker = IOrv7DdCinema* (*)();
  // Null puts back the least form's maker.
  static void SetMaker(Maker pfn);
  static IOrv7DdCinema* Make();
};

// The stand-in: plays from its start, skippable, and finishes after a set number of steps (or at
// once when stopped).
class COrv7DdStandIn : public IOrv7DdCinema {
public:
  static constexpr int32_t kDefaultSteps = 90;
  static int32_t s_nSteps;  // steps a new cinema plays (tests set it)

  void Start(uint32_t uCinemaId) override {
    m_uCinemaId = uCinemaId;
    m_nState = kStatePlaying;
    m_nLeft = s_nSteps;
  }
  void SetResume(bool bResume) override { m_bResume = bResume; }
  bool Step(float) override {
    if (m_nState == kStateStop) m_nLeft = 0;
    if (m_nLeft > 0) --m_nLeft;
    return IsFinished();
  }
  bool IsFinished() const override { return m_nState == kStateStop || (m_nState == kStatePlaying && m_nLeft == 0); }
  int32_t GetState() const override { return m_nState; }
  void SetState(int32_t nState) override { m_nState = nState; }
  uint32_t GetFlags() const override { return kFlagSkippable; }
  bool IsManagerReady() const override { return true; }
  float GetFrameTime() const override { return 1.0f / 60.0f; }
  bool IsSceneIdle() const override { return false; }

  uint32_t m_uCinemaId = 0;
  int32_t m_nState = 0;
  int32_t m_nLeft = 0;
  bool m_bResume = false;
};
