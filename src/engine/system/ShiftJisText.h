// Japanese text conversions: UTF-8 to big-endian UTF-16, big-endian UTF-16 to Shift-JIS, the two
// chained, EUC-JP to Shift-JIS, and a UTF-8 sequence-length test.
//
// All sizes are in bytes. No conversion reads past the input size or writes past the output size
// it is given; a conversion that runs out of room or meets something it cannot convert stops
// there and keeps what it has converted (nothing is substituted).
//
// Big-endian UTF-16 buffers are char16_t arrays whose units are stored high byte first (so on
// this little-endian machine each char16_t holds the byte-swapped code).
#pragma once
#include <cstddef>
#include <cstdint>

// Length of the UTF-8 sequence at pText: 1 for a byte below 0x80, 2 for a 110xxxxx lead byte and
// one continuation byte, 3 for a 1110xxxx lead byte and two continuation bytes, 0 otherwise
// (including a sequence cut off by nLength).
int32_t QxTextUtf8SequenceLength(const char* pText, size_t nLength);

// Converts one- to three-byte UTF-8 sequences into 16-bit units while input remains and the next
// unit fits; a four-byte sequence, a stray byte or a missing or wrong continuation byte ends the
// conversion. A 16-bit zero terminator follows when two bytes of room remain. Returns the bytes
// written, not counting the terminator.
size_t QxTextUtf8ToUtf16BigEndian(char16_t* pOut, size_t nOutSize, const char* pIn, size_t nInLength);

// Converts units below 0x80 to their low byte and the rest through the code table. A two-byte
// code is written only when a terminator still fits after it (a one-byte table code likewise);
// a unit below 0x80 needs only its own byte. A zero byte follows when room remains. Returns the
// bytes written, not counting the terminator.
size_t QxTextUtf16BigEndianToShiftJis(char* pOut, size_t nOutSize, const char16_t* pIn, size_t nInSize);

// UTF-8 to Shift-JIS through a 2,048-byte big-endian UTF-16 buffer (1,023 characters and a
// terminator at most). Returns the Shift-JIS bytes written, not counting the terminator.
size_t QxTextUtf8ToShiftJis(char* pOut, size_t nOutSize, const char* pIn, size_t nInLength);

// EUC-JP to Shift-JIS. A zero input byte ends the conversion without a terminator; at the end of
// the input a zero byte is written. Every write leaves room for that terminator; when one does
// not fit, a zero byte is written at the current position and 0 is returned. Returns the bytes
// written, not counting the terminator.
size_t QxTextEucJpToShiftJis(char* pOut, size_t nOutSize, const char* pIn, size_t nInLength);

// JIS X 0208 row and cell bytes (0x21 to 0x7E each) to the two Shift-JIS bytes, in place.
void JisToShiftJis(uint32_t& uFirst, uint32_t& uSecond);
