// Thin bridges of the utility library to the engine's text conversions. Each forwards its
// arguments and result unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zylib {

int32_t Utf8SequenceLength(const char* text, size_t size);
// UTF-8 to 16-bit units in machine order.
size_t Utf8Decode(char16_t* out, size_t outBytes, const char* in, size_t inBytes);
size_t Utf16ToUtf8(char* out, size_t outBytes, const char16_t* in, size_t inBytes);
// 16-bit units stored high byte first to UTF-8.
size_t Utf16ToUtf8Swapped(char* out, size_t outBytes, const char16_t* in, size_t inBytes);
// UTF-8 to 16-bit units stored high byte first.
size_t Utf8DecodeSwapped(char16_t* out, size_t outBytes, const char* in, size_t inBytes);
// 16-bit units stored high byte first to Shift-JIS.
size_t Utf16ToShiftJis(char* out, size_t outBytes, const char16_t* in, size_t inBytes);
size_t Utf8ToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes);
size_t EucJpToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes);

}  // namespace zylib
