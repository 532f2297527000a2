// The native object "Vexil" every UI movie gets: 36 message functions whose names begin with
// SendMsg, the message ids and the conversion of their parameters into listener values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/HostAccess.h"

class COrv7VexilListenerValue;

namespace VexilMessage {

constexpr int32_t kMaxParameters = 10;
constexpr int32_t kAnswerSize = 256;

struct SFunction {
  const char* pszName;
  char cAnswer;            // 'V' none, 'I' integer, 'S' string
  const char* pszKinds;    // one letter per parameter: 'I' integer, 'S' string
  int32_t nGroups;         // runs of equal parameter kinds, at least 1
  vexil::NativeCallback pfn;
};
// The 36 functions in registration order.
const SFunction* GetFunctions(size_t* pCount);

// "M" followed by at least five characters: the five as a decimal integer; else -1.
int32_t ParseMessageId(const vexil::ExternalValue& v);
// A parameter of the kind ('I' integer, 'F' float, 'S' string). A string or a formatted number
// is only pointed at: the source must outlive the value's use.
void ConvertParameter(char cKind, const vexil::ExternalValue& v, COrv7VexilListenerValue& out);

}  // namespace VexilMessage
