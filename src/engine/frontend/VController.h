// Virtual controller: maps the engine's 14 input slots onto 32 virtual buttons and 32 virtual
// axes per user, with modifier rules, dead zones and key auto-repeat. Times are seconds.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace QX {
struct QxInputSlotState;
}

namespace zylib {

// {output, raw input, saturation, dead zone, scale}.
struct CZyAnalogAxis {
  float m_fOutput;
  float m_fRaw;
  float m_fSaturation;
  float m_fDeadZone;
  float m_fScale;

  // 0 inside the dead zone, else min(scale * (|x| - dead zone), 1) with the sign of x.
  float Map(float x);
  // What Map(x) answers, without recording it.
  float Mapped(float x) const {
    const float a = __builtin_fabsf(x) - m_fDeadZone;
    if (a < 0.0f) return 0.0f;
    const float out = m_fScale * a > 1.0f ? 1.0f : m_fScale * a;
    return x < 0.0f ? -out : out;
  }
  // 0 inside the dead zone, +-1 beyond the saturation, else x.
  float Clip(float x);
};

// Mask of the listed button numbers (0 to 31); the list ends at the first larger value.
uint32_t MakeButtonMask(std::initializer_list<uint32_t> list);

class CZyUserInput {
 public:
  static constexpr uint32_t kSlotCount = 14;

  struct SlotMapping {
    bool bEnabled;
    uint32_t auTrigger[32];   // any of these held
    uint32_t auRequired[32];  // all of these held, or empty
    uint32_t auExcluded[32];  // none of these held, or empty
    uint32_t uAxisEnable, uAxisInvert, uAxisOneSided, uAxisSide;
    CZyAnalogAxis aAxis[32];  // per physical axis
  };

  struct RepeatRecord {
    uint32_t uFlags;  // bit 0 first press pending, bit 1 accelerate
    float fElapsed;
    float fThreshold;
    float fBonus;
  };

  CZyUserInput();
  virtual ~CZyUserInput();

  void Reset();
  // Reads the engine's input slots.
  void Update(float dt);
  // The same over given slot states (kSlotCount of them).
  void UpdateFrom(const QX::QxInputSlotState* slots, float dt);
  void BeginFrame();
  void ClearAxes();

  bool IsExactly(std::initializer_list<uint32_t> buttons) const;
  uint32_t IsAnyHeld(std::initializer_list<uint32_t> buttons) const;
  uint32_t IsAnyPressed(std::initializer_list<uint32_t> buttons) const;
  void SetAccelerate(bool on, std::initializer_list<uint32_t> buttons);
  // Strengths to the virtual controllers of this map's active slots: controller -1 every
  // active pad, 0..3 that pad when its slot is active, then every active joystick.
  void SetVibration(float fFirst, float fSecond, int32_t nController);

  SlotMapping m_aSlot[kSlotCount];
  uint32_t m_uCurrent, m_uPrevious, m_uPressed, m_uReleased, m_uPulses;
  float m_afAxis[32];
  float m_afAxisRaw[32];
  float m_fRepeatDelay, m_fRepeatInterval, m_fAccelRate, m_fAccelCap;
  RepeatRecord m_aRepeat[32];
  int32_t m_nTopAction;  // the highest action number the tables use
  bool m_bEnabled;
  bool m_bSuspended;  // keeps every word and value; presses and releases seen meanwhile wait for the next step
  // When positive, each step that runs moves the repeats by this time, whatever the frame's time
  // (a map read by a consumer of its own fixed rate, such as the UI's steps).
  float m_fStepSeconds;
  // Edges seen while suspended, and the last mask read (suspended or not).
  uint32_t m_uHeldPressed, m_uHeldReleased, m_uLastRead;

 private:
  void MapSlot(const SlotMapping& map, const QX::QxInputSlotState& state);
  // The mask the slots map to now, leaving the words and axes as they are.
  uint32_t ReadMask(const QX::QxInputSlotState* slots);
  void RepeatStep(float dt, uint32_t uPressed, uint32_t uReleased);
};

class CZyVController : public CZyUserInput {
 public:
  CZyVController();
  ~CZyVController() override;
  void Reset();

  uint32_t m_uFlags;
  int32_t m_iMode;
};

}  // namespace zylib
