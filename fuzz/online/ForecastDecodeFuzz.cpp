// Received aircraft state payloads: the input is cut into records of a type byte (6 to 11) and
// that type's payload; each goes through its decoder (types 10 and 11 also through every tail
// reading), and what a decoder accepts is finite and within the encodable ranges.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "online/packets/ForecastData.h"

namespace {

using namespace ORV::OnlineGame;

size_t SizeOf(int32_t nType) {
  switch (nType) {
    case 6: return sizeof(SObjForecastData);
    case 7: return sizeof(SObjForecastDataShort);
    case 8: return sizeof(SObjForecastData4ByteRot);
    case 9: return sizeof(SObjForecastDataPosOnly);
    case 10: return sizeof(SObjForecastSerialize);
    case 11: return sizeof(SObjForecastHostAllControlNpc);
    default: return 0;
  }
}

void CheckStream(const uint8_t* p) {
  SForecastDecoded d;
  if (!DecodeForecast(10, p, sizeof(SObjForecastSerialize), &d)) std::abort();  // every stream decodes
  // The stream's fields cannot leave their ranges.
  if (d.afPosition[0] < -50500.5f || d.afPosition[0] > 50500.5f || d.afPosition[1] < 0.0f || d.afPosition[1] > 30000.5f)
    std::abort();
  for (float f : d.afAngles)
    if (f < -3.1416f || f > 3.1416f) std::abort();
  for (float f : d.afVelocity)
    if (!(std::fabs(f) <= 1001.0f)) std::abort();
  if (d.nKind < 0 || d.nKind > 3) std::abort();
  SObjForecastSerialize s;
  std::memcpy(&s, p, sizeof(s));
  for (int32_t nSel = 0; nSel <= 5; ++nSel) {
    float af[2] = {0, 0};
    s.GetTail(nSel, af);
    if (!std::isfinite(af[0]) || !std::isfinite(af[1]) || std::fabs(af[0]) > 100.5f) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  size_t off = 0;
  while (off < uSize) {
    const int32_t nType = 6 + pData[off] % 6;
    const size_t n = SizeOf(nType);
    ++off;
    if (uSize - off < n) break;
    const uint8_t* p = pData + off;
    off += n;
    if (nType == 10) {
      CheckStream(p);
    } else if (nType == 11) {
      for (int32_t i = 0; i < kForecastBatchEntries; ++i) CheckStream(p + i * sizeof(SObjForecastSerialize));
    } else {
      SForecastDecoded d;
      if (DecodeForecast(nType, p, n, &d)) {
        for (int i = 0; i < 3; ++i)
          if (!std::isfinite(d.afPosition[i]) || !std::isfinite(d.afAngles[i]) || !std::isfinite(d.afVelocity[i]))
            std::abort();
      }
      // A wrong size is refused.
      if (DecodeForecast(nType, p, n - 1, &d)) std::abort();
    }
  }
  return 0;
}
