// Feeds arbitrary bytes to the Japanese text converters and to the suspension record's header
// check. Input: byte 0 picks the converter, byte 1 the output size, the rest is the text. Each
// output buffer is allocated at exactly that size, so a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/ShiftJisText.h"
#include "save/SuspensionRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  const uint8_t uPick = pData[0];
  const size_t nOutSize = pData[1];
  // The text in a buffer of its own exact size, so reads past it are caught too.
  std::vector<uint8_t> in(pData + 2, pData + nSize);
  const char* pIn = reinterpret_cast<const char*>(in.data());
  auto* pOut = static_cast<uint8_t*>(std::malloc(nOutSize == 0 ? 1 : nOutSize));
  size_t n = 0;
  switch (uPick % 5) {
    case 0:
      n = QxTextUtf8ToUtf16BigEndian(reinterpret_cast<char16_t*>(pOut), nOutSize, pIn, in.size());
      break;
    case 1: {
      std::vector<char16_t> units((in.size() + 1) / 2);
      if (!in.empty()) std::memcpy(units.data(), in.data(), in.size());
      n = QxTextUtf16BigEndianToShiftJis(reinterpret_cast<char*>(pOut), nOutSize, units.data(), in.size());
      break;
    }
    case 2:
      n = QxTextUtf8ToShiftJis(reinterpret_cast<char*>(pOut), nOutSize, pIn, in.size());
      break;
    case 3:
      n = QxTextEucJpToShiftJis(reinterpret_cast<char*>(pOut), nOutSize, pIn, in.size());
      break;
    case 4:
      for (size_t i = 0; i < in.size(); ++i) {
        const int32_t nLength = QxTextUtf8SequenceLength(pIn + i, in.size() - i);
        if (nLength < 0 || nLength > 3 || static_cast<size_t>(nLength) > in.size() - i) std::abort();
      }
      (void)ORV::SuspensionRecord::IsHeaderValid(in.data(), in.size());
      break;
  }
  std::free(pOut);
  if (n > nOutSize) std::abort();
  return 0;
}
