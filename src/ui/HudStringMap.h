// The HUD string map (256 text ids by slot) and the character converter the HUD hands to the
// text layout, with the blink and cycle helpers its glyphs use.
#pragma once
#include <cstdint>

#include "ui/Text.h"

class CControllerManagerX360;

class COrv7HudStringMap {
public:
  static constexpr int32_t kSlots = 256;
  virtual ~COrv7HudStringMap() = default;
  // -1 without a block or its "HSM " magic and count (the map is left alone); else each entry
  // with a slot 0..255 sets it (later entries win) and 0 is returned. Entries past the block's
  // end are not read.
  int32_t Load(const void* pBlock, uint32_t uSize);
  void Clear();
  uint32_t GetId(int32_t nSlot) const { return nSlot >= 0 && nSlot < kSlots ? m_auId[nSlot] : 0; }

  uint32_t m_auId[kSlots] = {};
};

// Seconds of the clock the HUD's glyphs follow: the global clock as of its last frame tick, or
// the test clock when set.
double HudNow();
void SetHudClock(double (*pfnClock)());
// 1 while now modulo (off + on) is below onTime.
int32_t HudBlink(float fOffTime, float fOnTime);
// First j with (now modulo the sum) <= w0 + ... + wj; else 0.
int32_t HudCycleIndex(const float* pfWeights, int32_t n);
// Stick glyph 0xE104 with bit 1 for not a, bit 0 for not b, bit 4 for blink.
uint32_t StickGlyph(bool a, bool b, bool bBlink);
// The same with a and b taken as they are.
uint32_t StickGlyphDirect(bool a, bool b, bool bBlink);

class COrv7HudTextCharaConv : public COrv7TextCharaConv {
public:
  static constexpr int32_t kParams = 8;
  struct Param {
    const char16_t* pText;
    uint32_t uLength;  // characters
  };
  // Writes the characters standing for one input character; the count (0 without output or
  // room). The first output character is preset to the code.
  int32_t ConvertChar(uint32_t uCode, char16_t* pOutput, int32_t nCapacity, uint32_t* pColour = nullptr,
                      const char** ppStyle = nullptr) override;
  void SetParam(int32_t i, const char16_t* pText, uint32_t uLength);

  Param m_aParam[kParams] = {};

private:
  static int32_t Glyph(CControllerManagerX360& m, uint32_t uCode, uint32_t uGlyph, char16_t* pOutput);
  static int32_t Translate(CControllerManagerX360& m, uint32_t uCode, uint32_t uGlyph, char16_t* pOutput,
                           int32_t nCapacity);
  int32_t HudGlyph(uint32_t uCode, char16_t* pOutput, int32_t nCapacity);
};
