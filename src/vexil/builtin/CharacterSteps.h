// Character stepping over the UTF-8 texts of scripts: a lead byte announces its sequence length,
// continuation bytes are not checked, and a text ends at its first zero byte or at its length,
// whichever comes first. No step reads past either.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class String;
struct InternedName;

// 1 for 0x00-0xBF and 0xF8-0xFF, 2 for 0xC0-0xDF, 3 for 0xE0-0xEF, 4 for 0xF0-0xF7.
uint32_t SequenceLength(uint8_t nLead);
// The characters before the end (the first zero byte, or nLength bytes).
uint32_t CountCharacters(const char* p, size_t nLength);
// The byte offset after n characters, stopping at the end.
size_t AdvanceCharacters(const char* p, size_t nLength, uint32_t n);
// The code point of character n (0 at the end); a sequence cut by the end reads its missing
// bytes as 0.
uint32_t CodePointAt(uint32_t n, const char* p, size_t nLength);
// The same over a script string (an atom or a string), to its stored length.
uint32_t CountStringCharacters(const String* p);
uint32_t CountStringCharacters(const InternedName* p);
size_t CharacterAt(const String* p, uint32_t n);
uint32_t StringCodePointAt(const String* p, uint32_t n);
uint32_t StringCodePointAt(const InternedName* p, uint32_t n);
// The bytes before the end: the first zero byte or nLength.
size_t TextEnd(const char* p, size_t nLength);

}  // namespace vexil
