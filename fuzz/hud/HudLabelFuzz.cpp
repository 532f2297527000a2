// Input: an output capacity byte, then the name bytes (no terminating zero needed). The name is
// decoded into a buffer of that capacity and framed for a label; both results must stay within
// their buffers and end in a zero.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "game/hud/HudLabelText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t nOut = data[0] % 40;
  const size_t n = size - 1;
  // Exact-size copies so a read or write past either end is caught.
  std::unique_ptr<char[]> name(new char[n ? n : 1]);
  for (size_t i = 0; i < n; ++i) name[i] = static_cast<char>(data[1 + i]);
  std::unique_ptr<char16_t[]> decoded(new char16_t[nOut ? nOut : 1]);
  const bool bFits = ORV::HudLabel::DecodeUtf8(name.get(), n, decoded.get(), nOut);
  if (nOut == 0) return 0;
  const size_t nDecoded = ORV::HudLabel::BoundedLength(decoded.get(), nOut);
  if (nDecoded >= nOut || (!bFits && nDecoded != 0)) std::abort();
  std::unique_ptr<char16_t[]> framed(new char16_t[nOut]);
  if (ORV::HudLabel::FramePlayerName(decoded.get(), nOut, framed.get(), nOut)) {
    if (ORV::HudLabel::BoundedLength(framed.get(), nOut) != nDecoded + 4) std::abort();
  }
  return 0;
}
