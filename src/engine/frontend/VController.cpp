/*
 * Turns the states of 14 input slots into one 32-bit word of virtual buttons and 32 virtual axes,
 * then derives press and release edges and repeat pulses. A step runs UpdateFrom, which clears the
 * last results, lets MapSlot merge the enabled slots into m_uCurrent and the axis arrays, and
 * hands the edges to RepeatStep. MapSlot writes into shared members, so ReadMask saves and
 * restores them to sample the mask without disturbing the results. Edges are taken against
 * m_uLastRead rather than m_uPrevious, because a suspended map keeps reading without stepping.
 */
#include "engine/frontend/VController.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/frontend/QxInput.h"

namespace zylib {

float CZyAnalogAxis::Map(float x) {
  const float out = Mapped(x);
  m_fRaw = x;
  m_fOutput = out;
  return out;
}

float CZyAnalogAxis::Clip(float x) {
  m_fRaw = x;
  const float a = std::fabs(x);
  if (a < m_fDeadZone) return 0.0f;
  if (a > m_fSaturation) return x < 0.0f ? -1.0f : 1.0f;
  return x;
}

// At most 32 entries are read. Buttons {0, 4} give 0x11, and {1, 40, 2} gives 0x2 because 40 ends
// the list.
uint32_t MakeButtonMask(std::initializer_list<uint32_t> list) {
  uint32_t mask = 0, n = 0;
  for (uint32_t b : list) {
    if (b > 31 || n++ >= 32) break;
    mask |= 1u << b;
  }
  return mask;
}

CZyUserInput::CZyUserInput() { Reset(); }

CZyUserInput::~CZyUserInput() = default;

void CZyUserInput::Reset() {
  m_fRepeatDelay = 0.5f;
  m_fRepeatInterval = 1.0f / 12.0f;
  m_fAccelRate = 1.0f / 16.0f;
  m_fAccelCap = 1.0f;
  for (auto& r : m_aRepeat) r = RepeatRecord{1, 0.0f, 0.5f, 0.0f};
  ClearAxes();
  m_uCurrent = m_uPrevious = m_uPressed = m_uReleased = m_uPulses = 0;
  std::memset(m_aSlot, 0, sizeof(m_aSlot));
  m_nTopAction = 0;
  m_bEnabled = true;
  m_bSuspended = false;
  m_fStepSeconds = 0.0f;
  m_uHeldPressed = m_uHeldReleased = m_uLastRead = 0;
}

void CZyUserInput::BeginFrame() {
  m_uPrevious = m_uCurrent;
  m_uCurrent = m_uPressed = m_uReleased = m_uPulses = 0;
}

void CZyUserInput::ClearAxes() {
  for (int i = 0; i < 32; ++i) m_afAxis[i] = m_afAxisRaw[i] = 0.0f;
}

void CZyUserInput::Update(float dt) {
  QX::QxInputSlotState slots[kSlotCount];
  for (uint32_t s = 0; s < kSlotCount; ++s) slots[s] = *QX::QxInputGetSlotState(s);
  UpdateFrom(slots, dt);
}

uint32_t CZyUserInput::ReadMask(const QX::QxInputSlotState* slots) {
  if (!m_bEnabled) return 0;
  // MapSlot only adds bits and overwrites axes, so the visible values are set aside here and put
  // back below.
  const uint32_t uWords = m_uCurrent;
  float afAxis[32], afRaw[32];
  std::memcpy(afAxis, m_afAxis, sizeof(afAxis));
  std::memcpy(afRaw, m_afAxisRaw, sizeof(afRaw));
  m_uCurrent = 0;
  for (uint32_t s = 0; s < kSlotCount; ++s)
    if (m_aSlot[s].bEnabled) MapSlot(m_aSlot[s], slots[s]);
  const uint32_t uMask = m_uCurrent;
  m_uCurrent = uWords;
  std::memcpy(m_afAxis, afAxis, sizeof(afAxis));
  std::memcpy(m_afAxisRaw, afRaw, sizeof(afRaw));
  return uMask;
}

void CZyUserInput::UpdateFrom(const QX::QxInputSlotState* slots, float dt) {
  if (m_bSuspended) {
    // A press and release between two steps still reaches the next one.
    const uint32_t uNow = ReadMask(slots);
    // A button tapped between two steps shows up in both words: reads of 0, 1, 0 set bit 0 in
    // m_uHeldPressed and then in m_uHeldReleased.
    m_uHeldPressed |= uNow & ~m_uLastRead;
    m_uHeldReleased |= m_uLastRead & ~uNow;
    m_uLastRead = uNow;
    return;
  }
  BeginFrame();
  ClearAxes();
  if (m_bEnabled) {
    for (uint32_t s = 0; s < kSlotCount; ++s) {
      if (m_aSlot[s].bEnabled) MapSlot(m_aSlot[s], slots[s]);
    }
  }
  // Edges against the last mask read; with no suspended read between, that is the previous step's.
  const uint32_t uPressed = m_uHeldPressed | (m_uCurrent & ~m_uLastRead);
  const uint32_t uReleased = m_uHeldReleased | (m_uLastRead & ~m_uCurrent);
  // The kept edges are handed on once. A disabled map drops them and leaves m_uLastRead at 0, so a
  // button still held when the map is enabled again counts as a new press.
  m_uHeldPressed = m_uHeldReleased = 0;
  m_uLastRead = m_uCurrent;
  if (!m_bEnabled) return;
  RepeatStep(m_fStepSeconds > 0.0f ? m_fStepSeconds : dt, uPressed, uReleased);
}

namespace {

// Modifier rules: required empty or fully held, excluded empty or none held.
inline bool ModifiersPass(uint32_t held, uint32_t required, uint32_t excluded) {
  return (held & required) == required && (held & excluded) == 0;
}

}  // namespace

void CZyUserInput::MapSlot(const SlotMapping& map, const QX::QxInputSlotState& state) {
  const uint32_t held = state.uHeld;
  // With nothing held no button maps.
  for (uint32_t b = 0; held != 0 && b < 32; ++b) {
    const uint32_t trig = map.auTrigger[b];
    if (trig != 0 && (trig & held) != 0 && ModifiersPass(held, map.auRequired[b], map.auExcluded[b]))
      m_uCurrent |= 1u << b;
  }
  // Virtual axis b reads the physical axes listed in trigger mask b, under b's modifier rules,
  // in ascending order (the last one that maps to a value wins).
  for (uint32_t axes = map.uAxisEnable; axes != 0; axes &= axes - 1) {
    const uint32_t b = static_cast<uint32_t>(std::countr_zero(axes));
    const uint32_t bit = 1u << b;
    // The trigger table that lists buttons in the loop above is read here as a mask of physical
    // axes.
    const uint32_t trig = map.auTrigger[b];
    if (trig == 0 || !ModifiersPass(held, map.auRequired[b], map.auExcluded[b])) continue;
    const bool oneSided = (map.uAxisOneSided & bit) != 0;
    const bool positiveSide = (map.uAxisSide & bit) != 0;
    const bool inv = (map.uAxisInvert & bit) != 0;
    for (uint32_t left = trig; left != 0; left &= left - 1) {
      const uint32_t i = static_cast<uint32_t>(std::countr_zero(left));
      float v = state.fAxis[i];
      // A one-sided axis treats its other side as rest, before inversion is applied.
      if (oneSided && ((v < 0.0f && positiveSide) || (v > 0.0f && !positiveSide))) v = 0.0f;
      const CZyAnalogAxis& axis = map.aAxis[i];
      const float mapped = axis.Mapped(v);
      // An axis at rest must not erase a value set by an earlier axis or slot.
      if (mapped == 0.0f) continue;
      float raw = std::fabs(v) < axis.m_fDeadZone ? 0.0f : v;
      if (std::fabs(v) > axis.m_fSaturation) raw = v < 0.0f ? -1.0f : 1.0f;
      m_afAxis[b] = inv ? -mapped : mapped;
      m_afAxisRaw[b] = inv ? -raw : raw;
      // A deflected axis also counts as button b, which gives it edges and repeats.
      m_uCurrent |= bit;
    }
  }
}

void CZyUserInput::RepeatStep(float dt, uint32_t uPressed, uint32_t uReleased) {
  // A frame time that is not finite, or negative, is refused: no repeat time passes.
  if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
  m_uPressed = uPressed;
  m_uReleased = uReleased;
  // Starts from the edges, so a tap that ended while suspended still pulses once although its bit
  // is no longer held.
  m_uPulses = m_uPressed;
  for (uint32_t b = 0; b < 32; ++b) {
    const uint32_t bit = 1u << b;
    RepeatRecord& r = m_aRepeat[b];
    if (!(m_uCurrent & bit)) {
      r.fElapsed = 0.0f;
      r.fThreshold = m_fRepeatDelay;
      r.fBonus = 0.0f;
      continue;
    }
    if (m_uPressed & bit) r.uFlags |= 1u;
    // At most one repeat fires per step, and time beyond the threshold is dropped. With the
    // defaults and a step of 0.125 s, a press pulses at once, again four steps later, then on each
    // step, as 0.125 exceeds 1/12.
    if (r.fElapsed >= r.fThreshold) {
      m_uPulses |= bit;
      r.fThreshold = m_fRepeatInterval;
      r.fElapsed = 0.0f;
      r.uFlags &= ~1u;
    }
    float step = dt;
    // Acceleration starts after the first repeat. At a constant dt the default bonus grows by
    // dt/16 a step up to dt, so after 16 steps the time runs twice as fast.
    if (!(r.uFlags & 1u) && (r.uFlags & 2u)) {
      const float cap = m_fAccelCap * dt;
      if (r.fBonus < cap) {
        r.fBonus += m_fAccelRate * dt;
        if (r.fBonus > cap) r.fBonus = cap;
      }
      step = dt + r.fBonus;
    }
    r.fElapsed += step;
  }
}

bool CZyUserInput::IsExactly(std::initializer_list<uint32_t> buttons) const {
  return m_uCurrent == MakeButtonMask(buttons);
}

uint32_t CZyUserInput::IsAnyHeld(std::initializer_list<uint32_t> buttons) const {
  return m_uCurrent & MakeButtonMask(buttons);
}

uint32_t CZyUserInput::IsAnyPressed(std::initializer_list<uint32_t> buttons) const {
  return m_uPressed & MakeButtonMask(buttons);
}

void CZyUserInput::SetAccelerate(bool on, std::initializer_list<uint32_t> buttons) {
  const uint32_t mask = MakeButtonMask(buttons);
  for (uint32_t b = 0; b < 32; ++b) {
    if (!(mask & (1u << b))) continue;
    if (on)
      m_aRepeat[b].uFlags |= 2u;
    else
      m_aRepeat[b].uFlags &= ~2u;
  }
}

void CZyUserInput::SetVibration(float fFirst, float fSecond, int32_t nController) {
  auto send = [&](uint32_t uSlot) {
    if (QX::QxInputSlotState* p = QX::QxInputGetVirtualController(uSlot)) p->SetVibration(fFirst, fSecond);
  };
  if (nController == -1) {
    for (uint32_t s = 0; s < 4; ++s)
      if (m_aSlot[s].bEnabled) send(s);
  } else if (nController >= 0 && nController <= 3) {
    if (m_aSlot[nController].bEnabled) send(static_cast<uint32_t>(nController));
  }
  for (uint32_t s = 6; s < kSlotCount; ++s)
    if (m_aSlot[s].bEnabled) send(s);
}

CZyVController::CZyVController() : m_uFlags(0), m_iMode(3) {}

CZyVController::~CZyVController() = default;

// Not virtual: a call through a CZyUserInput pointer or reference resets only the base part.
void CZyVController::Reset() {
  CZyUserInput::Reset();
  m_uFlags = 0;
  m_iMode = 3;
}

}  // namespace zylib
