// The utility library's text bridges to the engine's UTF-8 / UTF-16 conversions: byte 0 picks the
// bridge, byte 1 the output size in bytes, the rest is the text. The output buffer has exactly
// that size; the bytes written stay inside it, and the UTF conversions follow them with a
// terminator when room is left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/TextBridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  const uint8_t uPick = pData[0];
  const size_t nOut = pData[1];
  std::vector<uint8_t> in(pData + 2, pData + nSize);
  const char* pText = reinterpret_cast<const char*>(in.data());
  std::vector<char16_t> units((in.size() + 1) / 2);
  if (!in.empty()) std::memcpy(units.data(), in.data(), in.size());
  std::vector<uint8_t> out(nOut == 0 ? 1 : nOut, 0xCD);
  size_t n = 0;
  bool bWide = false, bTerminated = true;
  switch (uPick % 8) {
    case 0: n = zylib::Utf8Decode(reinterpret_cast<char16_t*>(out.data()), nOut, pText, in.size()); bWide = true; break;
    case 1: n = zylib::Utf8DecodeSwapped(reinterpret_cast<char16_t*>(out.data()), nOut, pText, in.size()); bWide = true; break;
    case 2: n = zylib::Utf16ToUtf8(reinterpret_cast<char*>(out.data()), nOut, units.data(), in.size()); break;
    case 3: n = zylib::Utf16ToUtf8Swapped(reinterpret_cast<char*>(out.data()), nOut, units.data(), in.size()); break;
    case 4: n = zylib::Utf16ToShiftJis(reinterpret_cast<char*>(out.data()), nOut, units.data(), in.size()); bTerminated = false; break;
    case 5: n = zylib::Utf8ToShiftJis(reinterpret_cast<char*>(out.data()), nOut, pText, in.size()); bTerminated = false; break;
    case 6: n = zylib::EucJpToShiftJis(reinterpret_cast<char*>(out.data()), nOut, pText, in.size()); bTerminated = false; break;
    default:
      for (size_t i = 0; i < in.size();) {
        const int32_t k = zylib::Utf8SequenceLength(pText + i, in.size() - i);
        if (k < 0 || static_cast<size_t>(k) > in.size() - i) std::abort();
        i += k > 0 ? static_cast<size_t>(k) : 1;
      }
      return 0;
  }
  if (n > nOut) std::abort();
  const size_t nEnd = bWide ? 2 : 1;
  if (bTerminated && n + nEnd <= nOut)
    for (size_t i = 0; i < nEnd; ++i)
      if (out[n + i] != 0) std::abort();
  return 0;
}
