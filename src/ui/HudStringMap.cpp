/*
 * Turns special character codes in HUD text into button glyphs, parameter strings or names, loads
 * a slot-to-id table from a binary block, and provides the clock behind blinking and cycling.
 * ConvertChar is the entry point: it sorts codes by range, sends 0xF400 to 0xF4FF to HudGlyph and
 * leaves what it does not know to the base class. The glyph chosen can depend on saved settings,
 * the active device and the time. All timing goes through HudNow, so a clock installed with
 * SetHudClock drives every blink and cycle together.
 */
#include "ui/HudStringMap.h"

#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "game/input/ControllerManager.h"
#include "game/mission/RadioManager.h"
#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"
#include "save/SettingParamList.h"
#include "ui/TextDataList.h"
#include "ui/UIManager.h"

namespace {

// Null means the global frame timer is used.
double (*s_pfnClock)() = nullptr;

// Copies the bytes because the block need not be aligned for 32-bit reads; the value is taken in
// the machine's own byte order.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Set means non-zero; an absent key is not set.
bool IsSet(int32_t nKey) {
  const int32_t v = GetCurrentSettingParamList().GetValue(nKey);
  return v != 0 && v != COrv7SettingParamList::kAbsent;
}

// The clock moves once a frame and every glyph of the frame reads it: the half is kept for the
// last reading.
bool FirstHalf() {
  // Kept per thread, so no lock is needed. The start value of -1 makes the first normal reading
  // count as new.
  thread_local double t_dLast = -1.0;
  thread_local bool t_bFirst = true;
  const double t = HudNow();
  if (t != t_dLast) {
    // The period is 0.6 seconds, half for each state: at 1.0 the remainder is 0.4, which is the
    // second half.
    t_bFirst = std::fmod(t, 0.6) < 0.3;
    t_dLast = t;
  }
  return t_bFirst;
}
uint32_t Blink(uint32_t a, uint32_t b) { return FirstHalf() ? a : b; }

// Copies at most nCapacity - 1 characters and a terminating zero; the count copied.
int32_t CopyString(const char16_t* pText, uint32_t uLength, char16_t* pOut, int32_t nCapacity) {
  uint32_t n = 0;
  if (pText) {
    // The capacity must be at least 1, as the subtraction would otherwise wrap to a huge limit;
    // ConvertChar turns smaller ones away. A text of 5 with capacity 4 copies 3 characters and the
    // terminator.
    const uint32_t uMax = static_cast<uint32_t>(nCapacity - 1);
    n = uLength < uMax ? uLength : uMax;
    std::memcpy(pOut, pText, 2 * static_cast<size_t>(n));
  }
  pOut[n] = 0;
  return static_cast<int32_t>(n);
}

}  // namespace

int32_t COrv7HudStringMap::Load(const void* pBlock, uint32_t uSize) {
  const uint8_t* b = static_cast<const uint8_t*>(pBlock);
  // The block is a four-byte tag, a 32-bit entry count and then eight bytes per entry, slot first
  // and id second.
  if (!b || uSize < 8 || std::memcmp(b, "HSM ", 4) != 0) return -1;
  const uint64_t uEntries = U32(b + 4);
  // The count is not trusted beyond the block size: 20 bytes claiming three entries yield only the
  // first. The 64-bit arithmetic keeps a huge count from wrapping in the size test.
  for (uint64_t e = 0; e < uEntries && 8 + 8 * (e + 1) <= uSize; ++e) {
    const int32_t nSlot = static_cast<int32_t>(U32(b + 8 + 8 * e));
    // A bad slot skips its entry and loading goes on. Existing slots are not cleared first, so
    // loads add up and the last id for a slot wins.
    if (nSlot < 0 || nSlot >= kSlots) continue;
    m_auId[nSlot] = U32(b + 8 + 8 * e + 4);
  }
  return 0;
}

void COrv7HudStringMap::Clear() { std::memset(m_auId, 0, sizeof(m_auId)); }

double HudNow() { return s_pfnClock ? s_pfnClock() : ORV::CGlobalTimer::GetInstance().GetFrameTime(); }
void SetHudClock(double (*pfnClock)()) { s_pfnClock = pfnClock; }

int32_t HudBlink(float fOffTime, float fOnTime) {
  // Although the off time is the first parameter, the on part opens the period. With off 0.5 and
  // on 0.25, time 0.2 gives 1 and time 0.5 gives 0.
  const double period = static_cast<double>(fOffTime) + fOnTime;
  if (!(period > 0.0)) return 0;
  return std::fmod(HudNow(), period) < fOnTime ? 1 : 0;
}

int32_t HudCycleIndex(const float* pfWeights, int32_t n) {
  if (!pfWeights || n <= 0) return 0;
  double sum = 0.0;
  for (int32_t j = 0; j < n; ++j) sum += pfWeights[j];
  if (!(sum > 0.0)) return 0;
  const double t = std::fmod(HudNow(), sum);
  double acc = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    acc += pfWeights[j];
    if (t <= acc) return j;
  }
  return 0;
}

uint32_t StickGlyph(bool a, bool b, bool bBlink) {
  // A true argument clears its bit: both true give 0xE104, both false 0xE107. Blinking adds 0x10.
  return 0xE104u | (a ? 0u : 2u) | (b ? 0u : 1u) | (bBlink ? 0x10u : 0u);
}
uint32_t StickGlyphDirect(bool a, bool b, bool bBlink) {
  // The opposite sense of StickGlyph: here a true argument sets its bit, so both false give
  // 0xE104.
  return 0xE104u | (a ? 2u : 0u) | (b ? 1u : 0u) | (bBlink ? 0x10u : 0u);
}

void COrv7HudTextCharaConv::SetParam(int32_t i, const char16_t* pText, uint32_t uLength) {
  if (i < 0 || i >= kParams) return;
  // Only the pointer is kept, so the text must stay alive until the conversions that use it are
  // done.
  m_aParam[i] = {pText, pText ? uLength : 0};
}

int32_t COrv7HudTextCharaConv::Glyph(CControllerManagerX360& m, uint32_t uCode, uint32_t uGlyph, char16_t* pOutput) {
  pOutput[0] = static_cast<char16_t>(m.GetGlyphForKey(uCode, uGlyph));
  return 1;
}

int32_t COrv7HudTextCharaConv::Translate(CControllerManagerX360& m, uint32_t uCode, uint32_t uGlyph, char16_t* pOutput,
                                         int32_t nCapacity) {
  // The manager writes up to ten characters: into a buffer of its own, then what fits.
  uint16_t run[16] = {};
  int32_t n = 0;
  m.TranslateGlyph(uCode, uGlyph, &n, run);
  if (n < 0) n = 0;
  if (n > 16) n = 16;
  if (n > nCapacity) n = nCapacity;
  for (int32_t i = 0; i < n; ++i) pOutput[i] = static_cast<char16_t>(run[i]);
  return n;
}

int32_t COrv7HudTextCharaConv::HudGlyph(uint32_t c, char16_t* o, int32_t nCap) {
  // One reading of the clock for the whole glyph: every blink of it shows the same half.
  const bool bFirstHalf = FirstHalf();
  // Hides the function of the same name on purpose of the single reading: the lambda uses the half
  // fetched above.
  const auto Blink = [bFirstHalf](uint32_t a, uint32_t b) { return bFirstHalf ? a : b; };
  const uint32_t h = Blink(0xE101, 0xE111), l = Blink(0xE100, 0xE110);
  const uint32_t b = Blink(0xE116, 0xE106), cc = Blink(0xE114, 0xE104);
  const uint32_t d = Blink(0xE117, 0xE107), e = Blink(0xE115, 0xE105);
  const uint32_t f = Blink(0xE107, 0xE117), g = Blink(0xE106, 0xE116);
  CControllerManagerX360& m = CControllerManagerX360::GetInstance();
  auto G = [&](uint32_t x) { return Glyph(m, c, x, o); };
  auto S = [&](int32_t k, uint32_t x, uint32_t y) { return Glyph(m, c, IsSet(k) ? x : y, o); };
  auto T = [&](uint32_t x) { return Translate(m, c, x, o, nCap); };
  // S113(b, c) '+' S113(d, e), as far as the output holds.
  auto pair = [&]() {
    // Glyph writes one character at the start of its target, so the three are put together in a
    // local buffer and then cut to the capacity.
    char16_t run[3];
    Glyph(m, c, IsSet(113) ? b : cc, run);
    run[1] = u'+';
    Glyph(m, c, IsSet(113) ? d : e, run + 2);
    const int32_t n = nCap < 3 ? nCap : 3;
    std::memcpy(o, run, 2 * static_cast<size_t>(n));
    return n;
  };
  const int32_t nDevice = m.m_nActiveDeviceClass;
  switch (c) {
    case 0xF400: case 0xF421: return G(h);
    case 0xF401: case 0xF420: return G(l);
    case 0xF402: case 0xF40E: return G(Blink(0xE10A, 0xE123));
    case 0xF403: case 0xF40F: return G(Blink(0xE10A, 0xE122));
    case 0xF404: return S(113, d, e);
    case 0xF405: return S(113, b, cc);
    case 0xF406: return S(113, e, d);
    case 0xF407: return S(113, cc, b);
    // This code and the next share the resting glyph in the first half; setting 111 swaps which of
    // the two other glyphs each one shows.
    case 0xF408: return bFirstHalf ? G(0xE10A) : S(111, 0xE120, 0xE121);
    case 0xF409: return bFirstHalf ? G(0xE10A) : S(111, 0xE121, 0xE120);
    case 0xF40A: case 0xF41F: return G(Blink(0xE103, 0xE113));
    case 0xF40C: return G(Blink(0xE10A, 0xE120));
    case 0xF40D: return G(Blink(0xE10A, 0xE121));
    case 0xF410: case 0xF41B: return T(0xE10B);
    case 0xF411: return S(122, Blink(0xE10B, 0xE126), Blink(0xE10B, 0xE127));
    case 0xF412: return S(122, Blink(0xE10B, 0xE127), Blink(0xE10B, 0xE126));
    case 0xF413: return S(120, f, h);
    case 0xF414: return S(120, g, l);
    case 0xF415: return S(120, Blink(0xE104, 0xE114), g);
    case 0xF416: return S(120, l, f);
    case 0xF418: return S(120, h, Blink(0xE105, 0xE115));
    case 0xF419: return T(0xF419);
    case 0xF41A: return T(0xE10A);
    case 0xF41C: return G(g);
    case 0xF41D: return G(f);
    case 0xF422: return nDevice != 0 ? T(0) : pair();
    case 0xF423: return G(0xE10A);
    case 0xF424: return nDevice == 0 || nDevice == 2 ? pair() : T(0);
    case 0xF425: {
      static constexpr float kWeights[4] = {0.4f, 0.2f, 0.4f, 0.2f};
      const int32_t j = HudCycleIndex(kWeights, 4);
      // Indices 1 and 3 are the short rests between the two longer glyphs, so both fall through to
      // 0xE10A.
      return G(j == 0 ? 0xE120 : j == 2 ? 0xE121 : 0xE10A);
    }
    case 0xF426: return G(Blink(0xE10E, 0xE11B));
    case 0xF427: return G(Blink(0xE10D, 0xE11A));
    case 0xF428: {
      // Four equal steps of 0.1 make a loop of 0.4 seconds.
      static constexpr float kWeights[4] = {0.1f, 0.1f, 0.1f, 0.1f};
      static constexpr uint32_t kGlyphs[4] = {0xE215, 0xE216, 0xE217, 0xE210};
      return G(kGlyphs[HudCycleIndex(kWeights, 4)]);
    }
    case 0xF429: {
      static constexpr float kWeights[4] = {0.1f, 0.1f, 0.1f, 0.1f};
      static constexpr uint32_t kGlyphs[4] = {0xE219, 0xE220, 0xE221, 0xE222};
      return G(kGlyphs[HudCycleIndex(kWeights, 4)]);
    }
    case 0xF42A: return T(0xF42A);
    case 0xF40B: case 0xF417: case 0xF41E: return G(Blink(0xE102, 0xE112));
    default: return COrv7TextCharaConv::ConvertChar(c, o, nCap);
  }
}

int32_t COrv7HudTextCharaConv::ConvertChar(uint32_t uCode, char16_t* pOutput, int32_t nCapacity, uint32_t* pColour,
                                           const char** ppStyle) {
  if (!pOutput || nCapacity <= 0) return 0;
  pOutput[0] = static_cast<char16_t>(uCode);
  if (uCode >= 0xF400 && uCode <= 0xF4FF) return HudGlyph(uCode, pOutput, nCapacity);
  auto G = [&](uint32_t x) { return Glyph(CControllerManagerX360::GetInstance(), uCode, x, pOutput); };
  if (uCode >= 0xF201 && uCode <= 0xF208) {
    // The codes map to indices 0 to 7, so the parameter array needs at least eight entries.
    const Param& p = m_aParam[uCode - 0xF201];
    return CopyString(p.pText, p.uLength, pOutput, nCapacity);
  }
  if (uCode == 0xF110 || uCode == 0xF111) {
    // Layout 1 gives 0xF110 the 0xE100 pair and 0xF111 the 0xE101 pair; any other layout exchanges
    // them. The inequality acts as an exclusive or.
    const bool bSwap = COrv7UIManager::GetInstance().m_nConfirmButtonLayout != 1;
    const bool bConfirm = (uCode == 0xF110) != bSwap;
    return G(bConfirm ? Blink(0xE100, 0xE110) : Blink(0xE101, 0xE111));
  }
  switch (uCode) {
    case 0xF210: return G(IsSet(113) ? 0xE106 : 0xE104);
    case 0xF211: return G(IsSet(113) ? 0xE107 : 0xE105);
    case 0xF212: return G(0xE104);
    case 0xF213: return G(0xE105);
    default: break;
  }
  if (uCode == 0xF300 || uCode == 0xF301) {
    char acLanguage[3];
    GetSaveRecord().GetSetting().GetCaptionLanguage(acLanguage);
    // The two codes select name 0 or 1, which is then looked up in the caption language.
    const uint32_t uId = COrv7RadioManager::GetInstance().m_auNameTextId[uCode - 0xF300];
    const char16_t* psz = COrv7TextDataList::GetGlobal().FindTextById(nullptr, uId, acLanguage);
    // A null result leaves the count at 0, which CopyString turns into an empty string.
    uint32_t n = 0;
    while (psz && psz[n] && n < 0xFFFF) ++n;
    return CopyString(psz, n, pOutput, nCapacity);
  }
  return COrv7TextCharaConv::ConvertChar(uCode, pOutput, nCapacity, pColour, ppStyle);
}
