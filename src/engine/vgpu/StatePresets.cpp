// The numbered render-state presets: bundles of the layer's state calls.
#include <cstring>

#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace VirtualGPU {
namespace {

// 1.0e-7 exactly as the presets use it.
float SmallBias() {
  const uint32_t uBits = 0x33D6BF95u;
  float f;
  // Copying the bits gives exactly this float and avoids a pointer cast, which would break the
  // aliasing rules.
  std::memcpy(&f, &uBits, sizeof(f));
  return f;
}

ActiveViewKindSource g_pfnViewKind = nullptr;

// The effect manager's view kind 5 draws without depth bias.
bool ViewWithoutBias() { return (g_pfnViewKind ? g_pfnViewKind() : 0) == 5; }

void D(uint32_t m) { SetDepthMode(m); }
void Z(uint32_t f) { SetDepthFunc(f); }
void C(uint32_t m) { SetCullMode(m); }
// The On and Off pairs below switch one SetEnable capability each: 0 for BOn and BOff, 1 for TOn
// and TOff, 2 for KOn and KOff.
void BOn() { SetEnable(0, 1); }
void BOff() { SetEnable(0, 0); }
void TOn() { SetEnable(1, 1); }
void TOff() { SetEnable(1, 0); }
void KOn() { SetEnable(2, 1); }
void KOff() { SetEnable(2, 0); }
// Arguments are source and destination factor for colour, the same two for alpha, then the colour
// and alpha operations.
void BF(uint32_t sc, uint32_t dc, uint32_t sa, uint32_t da, uint32_t oc, uint32_t oa) {
  SetBlendFunc(sc, dc, sa, da, oc, oa);
}
void S(uint32_t m) { SetStencilMode(m); }
void AD(uint32_t s) { SetSamplerAddress(s, 1, 1, 1); }
// FP and FL differ only in the two filter values, 0 or 1. Both also set the sampler's mip bias to
// 0.
void FP(uint32_t s) { SetSamplerFilter(s, 0.0f, 0, 0); }
void FL(uint32_t s) { SetSamplerFilter(s, 0.0f, 1, 1); }
// Covers samplers 0 to 4; higher ones, such as 7, 8 and 9 in some presets, are set one by one.
void FPRange() {
  for (uint32_t s = 0; s <= 4; ++s) FP(s);
}
void FLRange() {
  for (uint32_t s = 0; s <= 4; ++s) FL(s);
}

}  // namespace

// Null is accepted and puts the view kind back to 0, so the bias applies again.
void SetActiveViewKindSource(ActiveViewKindSource pfnSource) { g_pfnViewKind = pfnSource; }

// A preset changes just the states it lists and everything else stays as earlier calls left it, so
// the result depends on what ran before. The comma operator runs the calls from left to right.
void ApplyStatePreset(uint32_t nKind) {
  switch (nKind) {
    case 2: BOn(), TOff(), BF(0, 2, 9, 9, 0, 0); break;
    case 3: BOff(); break;
    case 4: TOn(), BOff(), D(1); break;
    case 6:
      D(2);
      // View kind 5 sets a zero bias explicitly, because skipping the call would leave the
      // previous bias in force.
      if (ViewWithoutBias()) SetDepthBias(0.0f, 0.0f);
      else SetDepthBias(SmallBias(), 1.0f);
      break;
    case 7: D(1), ResetDepthBias(); break;
    case 9: TOff(); break;
    case 10: D(2), S(0), TOff(), BOff(), BF(8, 9, 8, 9, 0, 0), C(1); break;
    case 11: D(1); break;
    case 12: D(1), TOff(), BOn(), BF(0, 2, 9, 9, 0, 0), C(0); break;
    case 13: D(1), Z(1), BOff(), KOn(), FL(0), FP(2); break;
    case 14: D(0), Z(0), KOff(); break;
    case 15: D(1), Z(1), S(0), TOff(), C(0), BOff(), KOn(), FPRange(); break;
    case 16: D(0), Z(0), KOff(), FLRange(); break;
    case 17:
      // Here the alpha factors (9, 2) differ from the colour factors (0, 2). Preset 36 makes the
      // same calls with depth mode 0 and without this one.
      EnableSeparateAlphaBlend();
      D(2), TOff(), BOn(), BF(0, 2, 9, 2, 0, 0), C(0), AD(0), AD(4), FP(1), FP(2);
      break;
    // Presets 18 to 22 change the blend function alone; whether capability 0 is on is left to an
    // earlier call.
    case 18:
    case 21: BF(0, 2, 9, 2, 0, 0); break;
    case 19:
    case 22: BF(8, 8, 9, 2, 0, 0); break;
    case 20: BF(4, 8, 9, 2, 3, 0); break;
    // Unlike preset 6, this sets the bias without asking for the view kind.
    case 23: SetDepthBias(SmallBias(), 1.0f); break;
    case 24: ResetDepthBias(); break;
    case 25:
    case 39: D(0); break;
    case 26: D(2); break;
    case 27: SetPlatformState4(0, 1, 0, 12); break;
    case 28: SetPlatformState4(0, 0, 0, 12); break;
    case 29: S(1), SetStencilFunc(0, 2, 255); break;
    case 30: S(0); break;
    case 31: D(1), TOn(); break;
    case 32: D(2), TOff(); break;
    case 33: D(0), BOn(), BF(0, 2, 9, 8, 0, 0); break;
    case 34: D(0), BOn(), BF(0, 8, 9, 8, 0, 0); break;
    case 35: D(0), BOn(), BF(4, 8, 9, 8, 3, 0); break;
    case 36: D(0), TOff(), BOn(), BF(0, 2, 9, 2, 0, 0), C(0), AD(0), AD(4), FP(1), FP(2); break;
    case 37: D(0), BOn(), BF(0, 2, 9, 2, 0, 0); break;
    case 38: D(0), C(0), BOn(), BF(8, 0, 9, 0, 0, 0), FL(8); break;
    case 40: C(2); break;
    case 41: C(0); break;
    case 42: D(0), BOff(), BF(8, 9, 8, 9, 0, 0), C(0), FP(9); break;
    case 43: D(0), BF(8, 8, 8, 8, 0, 0); break;
    case 44: D(0), BOff(), BF(8, 8, 8, 8, 0, 0); break;
    case 45: D(0), S(0), C(0), BOff(), FLRange(); break;
    case 46: FLRange(); break;
    case 47: SetPlatformState3(1, 0, 255), D(0), BOff(); break;
    case 48: TOn(), SetAlphaTest(1, 1), SetStencilFunc(0, 2, 255), SetStencilOps(0, 0, 2), S(1), FP(0); break;
    case 49:
      D(1), TOff(), SetStencilFunc(1, 0, 255), SetStencilOps(0, 0, 0), S(2), FL(0), FP(2), KOn();
      // With all four channels masked, draws leave the colour target unchanged until the mask is
      // set again, as preset 50 does. Preset 50 does not touch the stencil mode set here.
      SetColorWriteMask(0, 0, 0, 0);
      break;
    case 50: D(2), FLRange(), KOff(), SetColorWriteMask(1, 1, 1, 1); break;
    case 52: D(0), S(0); break;
    case 53: D(0), C(0), BOff(), AD(0), FP(0), FP(2), FP(7); break;
    case 54:
      C(0), D(0), BOff();
      // Samplers 0 to 3 get both address mode and filter; sampler 4 gets a filter only and keeps
      // its address mode.
      for (uint32_t s = 0; s <= 3; ++s) AD(s), FL(s);
      FP(4);
      break;
    case 55: BOn(), BF(0, 2, 9, 9, 0, 0); break;
    case 56: C(0), D(0), BOff(), FL(0); break;
    case 57: D(0), C(0), BOff(), FL(0); break;
    case 59: D(0), S(0), TOff(), BOn(), BF(0, 2, 9, 9, 0, 0), C(0); break;
    default: break;
  }
}

// A scale of 1 gives the same calls as preset 6. The scale multiplies the constant bias only, the
// slope scale stays 1.0, and view kind 5 ignores it.
void ApplyStatePresetScaled(uint32_t nKind, float fScale) {
  if (nKind != 6) return;
  D(2);
  if (ViewWithoutBias()) SetDepthBias(0.0f, 0.0f);
  else SetDepthBias(SmallBias() * fScale, 1.0f);
}

}  // namespace VirtualGPU
