// Input: clock seconds (f32), a parameter string and settings; every code 0xF000..0xF4FF is
// converted at capacities -1, 0, 1 and 2 into an exact-size buffer.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ui/HudStringMap.h"
#include "save/SettingParamList.h"

namespace {
// Set once per input, so every conversion in a run sees the same time.
double g_now = 0.0;
double Now() { return g_now; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  float f;
  std::memcpy(&f, data, 4);
  // NaN and infinities become 0 and the sign is dropped, so -2.5 gives a clock of 2.5.
  g_now = std::isfinite(f) ? std::fabs(static_cast<double>(f)) : 0.0;
  SetHudClock(&Now);
  const uint8_t flags = data[4];
  COrv7SettingParamList& s = GetCurrentSettingParamList();
  s.Clear();
  s.SetValue(111, flags & 1);
  s.SetValue(113, (flags >> 1) & 1);
  s.SetValue(120, (flags >> 2) & 1);
  s.SetValue(122, (flags >> 3) & 1);
  // An odd last byte is dropped: size 10 leaves 5 bytes, hence 2 characters. No zero is appended,
  // so the length must go along with the pointer.
  std::vector<char16_t> param((size - 5) / 2);
  if (!param.empty()) std::memcpy(param.data(), data + 5, 2 * param.size());
  COrv7HudTextCharaConv conv;
  // The shift cycles through 0 to 3, so 8 characters are passed as lengths 8, 4, 2 and 1 in turn.
  for (int32_t i = 0; i < COrv7HudTextCharaConv::kParams; ++i)
    conv.SetParam(i, param.empty() ? nullptr : param.data(), static_cast<uint32_t>(param.size() >> (i & 3)));
  volatile uint32_t sink = 0;
  for (uint32_t code = 0xF000; code <= 0xF4FF; ++code) {
    for (int32_t cap = -1; cap <= 2; ++cap) {
      // Capacities -1 and 0 pass a null buffer and must yield 0 characters.
      std::unique_ptr<char16_t[]> out(cap > 0 ? new char16_t[cap] : nullptr);
      const int32_t n = conv.ConvertChar(code, out.get(), cap);
      if (n < 0 || n > (cap > 0 ? cap : 0)) __builtin_trap();
      for (int32_t k = 0; k < n; ++k) sink = sink + out[k];
    }
  }
  SetHudClock(nullptr);
  return 0;
}
