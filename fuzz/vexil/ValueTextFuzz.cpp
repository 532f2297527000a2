// The number and index readers on arbitrary texts (zero bytes inside included), and atom pairs:
// the first byte splits the rest into two pieces whose pair must be the atom of the joined text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vexil/Memory.h"
#include "vexil/System.h"
#include "vexil/Object.h"
#include "vexil/Value.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {
void Check(vexil::InterpreterContext* c, const uint8_t* pData, size_t nSize) {
  const char* pText = reinterpret_cast<const char*>(pData + 1);
  const size_t n = nSize - 1;

  // Readers: a string value and an atom of the same bytes answer alike.
  vexil::String* s = vexil::NewString(c, pText, n);
  const vexil::InternedName* a = c->Names().Intern(pText, n);
  if (!s || !a) std::abort();
  vexil::Value sv, av;
  sv.AdoptObject(vexil::TypeTable(vexil::kTypeString), s);
  av.SetName(a);
  const double d = vexil::ToNumber(sv);
  if (std::isnan(d) != std::isnan(vexil::ToNumber(av)) || (!std::isnan(d) && d != vexil::ToNumber(av))) std::abort();
  if (!std::isnan(d) && double(float(d)) != d) std::abort();
  if (vexil::ToInteger(sv) != vexil::ToInteger(av)) std::abort();
  int32_t i1 = 0, i2 = 0;
  if (vexil::ValueToIndex(sv, &i1) != vexil::ValueToIndex(av, &i2) || i1 != i2) std::abort();
  vexil::Value n1 = vexil::ValueToNumber(sv);
  if (n1.Code() != vexil::kTypeNumber) std::abort();
  vexil::Value bits = sv;
  vexil::ApplyBinary(vexil::BinaryOp::Or, bits, av);
  if (bits.Code() != vexil::kTypeInteger) std::abort();

  // Pairs.
  const size_t nSplit = n ? pData[0] % (n + 1) : 0;
  const vexil::InternedName* p = vexil::InternAtomPair(&c->Names(), pText, nSplit, pText + nSplit, n - nSplit);
  if (p != a || p->Length() != n || std::memcmp(p->Text(), pText, n) != 0 || p->Text()[n] != 0) std::abort();
  const std::string joined = std::string(pText + nSplit, n - nSplit) + std::string(pText, nSplit);
  const vexil::InternedName* q = vexil::InternAtomPair(&c->Names(), pText + nSplit, n - nSplit, pText, nSplit);
  if (q != c->Names().Intern(joined.data(), joined.size())) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1 || nSize > 4096) return 0;
  vexil::MemoryFunctions functions;
  vexil::DefaultMemoryFunctions(&functions);
  vexil::System* sys = vexil::CreateSystemWithFunctions(functions);
  if (!sys) return 0;
  Check(sys->m_pInterpreter, pData, nSize);
  vexil::DestroySystem(sys);
  return 0;
}
