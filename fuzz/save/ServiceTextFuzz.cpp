// The statistics service's message text (outside input) converted into the menu's buffer: the
// buffer's size comes from the input's first byte; nothing is written past it, the length
// reported is the text's, and the option digit of the text follows its first byte alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "save/platform/StatsUploader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  const uint32_t uBytes = pData[0] % 48;
  const size_t nText = nSize - 1;
  std::unique_ptr<char[]> text(new char[nText + 1]);
  std::memcpy(text.get(), pData + 1, nText);
  text[nText] = 0;
  std::vector<char16_t> buffer(32, u'\x7E7E');
  uint32_t uSize = uBytes;
  COrv7StatsUploader::ConvertServiceMessage(text.get(), nText, buffer.data(), &uSize);
  if (uSize != nText) std::abort();
  for (size_t i = uBytes / 2; i < buffer.size(); ++i)
    if (buffer[i] != u'\x7E7E') std::abort();
  const int32_t nDigit = COrv7StatsUploader::ParseOptionDigit(text.get());
  int32_t nExpected = 0;
  if (nText > 0) {
    const uint8_t c = static_cast<uint8_t>(text[0]);
    nExpected = c == '0' || c == 0x8F ? 1 : c == '1' ? 2 : c == '2' ? 3 : 0;
  }
  if (nDigit != nExpected) std::abort();
  return 0;
}
