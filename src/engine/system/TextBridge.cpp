/*
 * Hands each zylib text call straight to a QxText conversion, so the stopping rules, terminators
 * and returned counts are those of that conversion, and sizes are in bytes, not characters.
 */
#include "engine/system/TextBridge.h"

#include "engine/system/QxTextUtf.h"
#include "engine/system/ShiftJisText.h"

namespace zylib {

int32_t Utf8SequenceLength(const char* text, size_t size) { return QxTextUtf8SequenceLength(text, size); }
size_t Utf8Decode(char16_t* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextUtf8ToUtf16(out, outBytes, in, inBytes);
}
size_t Utf16ToUtf8(char* out, size_t outBytes, const char16_t* in, size_t inBytes) {
  return QxTextUtf16ToUtf8(out, outBytes, in, inBytes);
}
size_t Utf16ToUtf8Swapped(char* out, size_t outBytes, const char16_t* in, size_t inBytes) {
  return QxTextUtf16BigEndianToUtf8(out, outBytes, in, inBytes);
}
size_t Utf8DecodeSwapped(char16_t* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextUtf8ToUtf16BigEndian(out, outBytes, in, inBytes);
}
// The units must be stored high byte first, although the name lacks the Swapped mark: U+3042 has
// to lie in memory as 30 42. Output of Utf8DecodeSwapped fits, output of Utf8Decode does not.
size_t Utf16ToShiftJis(char* out, size_t outBytes, const char16_t* in, size_t inBytes) {
  return QxTextUtf16BigEndianToShiftJis(out, outBytes, in, inBytes);
}
size_t Utf8ToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextUtf8ToShiftJis(out, outBytes, in, inBytes);
}
size_t EucJpToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextEucJpToShiftJis(out, outBytes, in, inBytes);
}

}  // namespace zylib
