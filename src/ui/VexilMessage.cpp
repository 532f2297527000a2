/*
 * Carries a call from a movie's script to the game and brings the answer back. A descriptor table
 * gives each function its name, answer kind and parameter kinds, and a template turns each row
 * into a native callback. The callback converts the script arguments into listener values, passes
 * them to the movie list, which finds the movie by its player, and returns what the handler left
 * in the answer value. The upper part holds the listener values' own text handling, which the
 * conversion relies on.
 */
#include "ui/VexilMessage.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ui/VexilListener.h"
#include "ui/VexilMovie.h"
#include "vexil/NativeFrame.h"

// --- listener values --------------------------------------------------------------------------

void COrv7VexilListenerValue::SetBuffer(char* pBuffer, int32_t nCapacity) {
  // The kind is set even for a null pointer or a capacity of 0 or less. Such a value reads as ""
  // and WriteString refuses it.
  Reset(kBuffer);
  if (!pBuffer || nCapacity <= 0) return;
  m_pBuffer = pBuffer;
  m_nCapacity = nCapacity;
  std::memset(pBuffer, 0, static_cast<size_t>(nCapacity));
}

void COrv7VexilListenerValue::FormatInt(int32_t n) {
  std::snprintf(m_szNumber, sizeof(m_szNumber), "%d", n);
  // SetString resets the other fields but leaves m_szNumber alone, so the text written just before
  // survives. The value now points into itself and is valid only while it exists.
  SetString(m_szNumber);
}

void COrv7VexilListenerValue::FormatFloat(float f) {
  std::snprintf(m_szNumber, sizeof(m_szNumber), "%f", static_cast<double>(f));
  SetString(m_szNumber);
}

bool COrv7VexilListenerValue::WriteString(const char* psz) {
  if (m_nKind != kBuffer || !m_pBuffer) return false;
  std::snprintf(m_pBuffer, static_cast<size_t>(m_nCapacity), "%s", psz ? psz : "");
  return true;
}

const char* COrv7VexilListenerValue::GetString() const {
  if (m_nKind == kString) return m_pszString ? m_pszString : "";
  if (m_nKind == kBuffer) return m_pBuffer ? m_pBuffer : "";
  return "";
}

namespace VexilMessage {

int32_t ParseMessageId(const vexil::ExternalValue& v) {
  if (v.nType != vexil::ExternalValue::kString || !v.pString || v.pString[0] != 'M') return -1;
  // Makes sure five characters exist before they are copied, so a short string such as "M12" gives
  // -1 without a read past its end.
  if (strnlen(v.pString + 1, 5) < 5) return -1;
  char digits[6] = {};
  std::memcpy(digits, v.pString + 1, 5);
  // Reading stops at the first character that is not a digit, and characters after the fifth are
  // ignored: "M00042" gives 42, "M123456" gives 12345 and "M12abc" gives 12.
  return static_cast<int32_t>(std::strtol(digits, nullptr, 10));
}

namespace {

// Converting NaN or an out-of-range value to an integer is undefined in C++, so those cases are
// settled before the cast. The fraction is dropped toward zero: -3.7 gives -3.
int32_t TruncateToInt(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 2147483647.0) return INT32_MAX;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

// Parses in 64 bits and then clamps, so "3000000000" gives 2147483647 instead of wrapping. Text
// without a leading number gives 0.
int32_t StringToInt(const char* p) {
  errno = 0;
  const long long n = std::strtoll(p, nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(n);
}

}  // namespace

// Accepts a script value of any type for any kind, falling back to 0 or "" for types it does not
// list. A kind other than 'I' and 'F' is treated as text, for which numbers are formatted into the
// buffer of out itself.
void ConvertParameter(char cKind, const vexil::ExternalValue& v, COrv7VexilListenerValue& out) {
  using E = vexil::ExternalValue;
  if (cKind == 'I') {
    switch (v.nType) {
      case E::kBoolean: out.SetInt(v.b ? 1 : 0); break;
      case E::kInteger: out.SetInt(v.i); break;
      case E::kNumber: out.SetInt(TruncateToInt(v.f)); break;
      case E::kString: out.SetInt(StringToInt(v.pString ? v.pString : "")); break;
      default: out.SetInt(0); break;
    }
  } else if (cKind == 'F') {
    switch (v.nType) {
      case E::kBoolean: out.SetFloat(v.b ? 1.0f : 0.0f); break;
      case E::kInteger: out.SetFloat(static_cast<float>(v.i)); break;
      case E::kNumber: out.SetFloat(v.f); break;
      case E::kString: out.SetFloat(std::strtof(v.pString ? v.pString : "", nullptr)); break;
      default: out.SetFloat(0.0f); break;
    }
  } else {
    switch (v.nType) {
      case E::kBoolean: out.FormatInt(v.b ? 1 : 0); break;
      case E::kInteger: out.FormatInt(v.i); break;
      case E::kNumber: out.FormatFloat(v.f); break;
      case E::kString: out.SetString(v.pString ? v.pString : ""); break;
      default: out.SetString(""); break;
    }
  }
}

namespace {

struct SDescriptor {
  const char* pszName;
  char cAnswer;
  const char* pszKinds;
};

constexpr SDescriptor kDescriptors[] = {
    {"SendMsgV", 'V', ""},           {"SendMsgVI", 'V', "I"},          {"SendMsgVI2", 'V', "II"},
    {"SendMsgVI3", 'V', "III"},      {"SendMsgVI4", 'V', "IIII"},      {"SendMsgVI5", 'V', "IIIII"},
    {"SendMsgVI6", 'V', "IIIIII"},   {"SendMsgI", 'I', ""},            {"SendMsgII", 'I', "I"},
    {"SendMsgII2", 'I', "II"},       {"SendMsgII3", 'I', "III"},       {"SendMsgII4", 'I', "IIII"},
    {"SendMsgII5", 'I', "IIIII"},    {"SendMsgII6", 'I', "IIIIII"},    {"SendMsgII2S2", 'I', "IISS"},
    {"SendMsgIS", 'I', "S"},         {"SendMsgS", 'S', ""},            {"SendMsgSI", 'S', "I"},
    {"SendMsgSI2", 'S', "II"},       {"SendMsgSI3", 'S', "III"},       {"SendMsgSI4", 'S', "IIII"},
    {"SendMsgSI5", 'S', "IIIII"},    {"SendMsgSI6", 'S', "IIIIII"},    {"SendMsgVIS", 'V', "IS"},
    {"SendMsgVI3S", 'V', "IIIS"},    {"SendMsgVI4S", 'V', "IIIIS"},    {"SendMsgSIS", 'S', "IS"},
    {"SendMsgSIS2", 'S', "ISS"},     {"SendMsgSISS", 'S', "ISS"},      {"SendMsgSISS2", 'S', "ISSS"},
    {"SendMsgSISS3", 'S', "ISSSS"},  {"SendMsgSISS4", 'S', "ISSSSS"},  {"SendMsgSISS5", 'S', "ISSSSSS"},
    {"SendMsgSISS6", 'S', "ISSSSSSS"}, {"SendMsgSISS7", 'S', "ISSSSSSSS"}, {"SendMsgSISS8", 'S', "ISSSSSSSSS"},
};
constexpr size_t kCount = sizeof(kDescriptors) / sizeof(kDescriptors[0]);
// COrv7VexilMovie::Load copies this table into an array of 40 entries and passes on the full
// count, so the table must not grow beyond 40 without changing that array.
static_assert(kCount == 36);

// Counts where the kind changes: "IIIS" gives 2 and "IIII" gives 1. The empty list also gives 1.
constexpr int32_t Groups(const char* p) {
  int32_t n = 0;
  for (size_t i = 0; p[i]; ++i)
    if (i == 0 || p[i] != p[i - 1]) ++n;
  return n < 1 ? 1 : n;
}

void Send(const SDescriptor& d, vexil::InterpreterContext* c, const vexil::Value* pArgs, int nArgs,
          vexil::Value& result) {
  // Argument 1 is the message id, which is why the parameters are read from i + 2.
  const int32_t nId = ParseMessageId(vexil::GetNativeArgument(pArgs, nArgs, 1));
  COrv7VexilListenerValue aParams[kMaxParameters];
  const int32_t nKinds = static_cast<int32_t>(std::strlen(d.pszKinds));
  for (int32_t i = 0; i < nKinds && i < kMaxParameters; ++i)
    ConvertParameter(d.pszKinds[i], vexil::GetNativeArgument(pArgs, nArgs, i + 2), aParams[i]);
  COrv7VexilListenerValue answer;
  char szAnswer[kAnswerSize];
  // The answer gets a default before dispatch, so a message that nobody handles returns 0 or "" to
  // the script. SetBuffer also zeroes szAnswer, which is otherwise uninitialized.
  if (d.cAnswer == 'I') answer.SetInt(0);
  else if (d.cAnswer == 'S') answer.SetBuffer(szAnswer, kAnswerSize);
  COrv7VexilMovieList::Dispatch(vexil::GetCurrentPlayer(c), nId, &answer, Groups(d.pszKinds), aParams);
  vexil::ExternalValue r;
  if (d.cAnswer == 'I') {
    r.nType = vexil::ExternalValue::kInteger;
    r.i = answer.GetInt();
  } else if (d.cAnswer == 'S') {
    szAnswer[kAnswerSize - 1] = 0;
    r.nType = vexil::ExternalValue::kString;
    r.pString = answer.GetString();
  }
  // Must run before szAnswer goes out of scope, since a string answer normally points into it. For
  // 'V' the value r is passed on as constructed.
  vexil::SetNativeReturn(c, result, r);
}

// A callback receives nothing that tells which function was called, so the table index is fixed as
// a template argument and every row gets a function of its own.
template <size_t N>
void Native(vexil::InterpreterContext* c, const vexil::Value&, const vexil::Value* pArgs, int nArgs,
            vexil::Value& result) {
  Send(kDescriptors[N], c, pArgs, nArgs, result);
}

// Expands the index sequence into one row per descriptor at compile time, so the names, kinds and
// callbacks cannot get out of step.
template <size_t... I>
constexpr auto MakeTable(std::index_sequence<I...>) {
  return std::array<SFunction, sizeof...(I)>{
      SFunction{kDescriptors[I].pszName, kDescriptors[I].cAnswer, kDescriptors[I].pszKinds,
                Groups(kDescriptors[I].pszKinds), &vexil::FrameNative<&Native<I>>}...};
}

constexpr auto kFunctions = MakeTable(std::make_index_sequence<kCount>{});

}  // namespace

const SFunction* GetFunctions(size_t* pCount) {
  if (pCount) *pCount = kFunctions.size();
  return kFunctions.data();
}

}  // namespace VexilMessage
