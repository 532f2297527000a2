// Label texts from outside input (online names, numbered texts): bounded reads, UTF-8 decoded
// with invalid sequences replaced, composed without format strings.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV::HudLabel {

constexpr char16_t kReplacement = 0xFFFD;

// Characters before the first zero among the first nMax (nMax when there is none).
size_t BoundedLength(const char* p, size_t nMax);
size_t BoundedLength(const char16_t* p, size_t nMax);
// Decodes at most nMax bytes (up to the first zero) into pOut, which holds nOut characters with
// the terminating zero; code points outside the basic plane and invalid, overlong or truncated
// sequences become U+FFFD. False (pOut empty) when the text does not fit; nOut 0 writes nothing.
bool DecodeUtf8(const char* p, size_t nMax, char16_t* pOut, size_t nOut);
// "<<" + the text (at most nMax characters, up to its first zero) + ">>" into pOut of nOut
// characters with the zero; false (pOut empty) when it does not fit.
bool FramePlayerName(const char16_t* pText, size_t nMax, char16_t* pOut, size_t nOut);

// A peer's name: decoded as DecodeUtf8 (at most 128 characters), then its first nOut - 1
// characters with the zero; empty when it does not decode.
void DecodeName(const char* p, size_t nMax, char16_t* pOut, size_t nOut);
// "st", "nd", "rd" for ranks 1 to 3, else "th".
const char16_t* RankSuffix(int32_t nRank);
// Appends the number (its decimal digits, blank-padded to nWidth) to the zero-terminated text in
// pOut; what does not fit is left out.
void AppendNumber(char16_t* pOut, size_t nOut, int32_t nValue, int32_t nWidth);
// Appends a zero-terminated text; what does not fit is left out.
void AppendText(char16_t* pOut, size_t nOut, const char16_t* pText);

}  // namespace ORV::HudLabel
