// The engine's UTF-8 / UTF-16 conversions. Sizes are in bytes. Each is bounded by its output,
// adds a terminating zero when room is left and returns the bytes written (terminator excluded).
#pragma once
#include <cstddef>
#include <cstdint>

// UTF-8 sequences of one to three bytes to 16-bit units (machine order); stops at the first
// malformed or truncated sequence or when the next unit does not fit.
size_t QxTextUtf8ToUtf16(char16_t* pOut, size_t nOutSize, const char* pIn, size_t nInSize);
// 16-bit units (machine order) to one to three UTF-8 bytes each; a unit whose high byte is 0xFF
// is taken as its low byte plus 32. A one-byte character needs one byte of room, a two- or
// three-byte one a byte more than its length; conversion stops at the first that does not fit.
size_t QxTextUtf16ToUtf8(char* pOut, size_t nOutSize, const char16_t* pIn, size_t nInSize);
// The same for units stored high byte first.
size_t QxTextUtf16BigEndianToUtf8(char* pOut, size_t nOutSize, const char16_t* pIn, size_t nInSize);
