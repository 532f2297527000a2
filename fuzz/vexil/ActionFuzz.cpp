// Arbitrary bytes as a string table and an action block: the block runs as frame actions of a
// library instance with natives and command handlers registered; then every string is used as
// a host call by name (callbacks are the functions the block left in the global object).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

volatile uint32_t g_nSink;

void Native(vexil::InterpreterContext* c, const vexil::Value&, const vexil::Value* pArgs, int nArgs,
            vexil::Value& result) {
  for (int i = 0; i < nArgs; ++i) {
    const vexil::InternedName* p = vexil::ValueToName(c, pArgs[i]);
    if (p) g_nSink = g_nSink + p->Length();
  }
  result.SetInteger(nArgs);
}

class TraceSink : public vexil::TraceOutput {
public:
  void Trace(const char* p) override { g_nSink = g_nSink + uint32_t(std::strlen(p)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  vexil::System* s = vexil::CreateSystemWithFunctions(vexil::MemoryFunctions{&std::malloc, &std::free});
  if (!s) return 0;
  TraceSink trace;
  s->m_pTrace = &trace;
  vexil::InterpreterContext* c = s->m_pInterpreter;
  size_t i = 0;
  const uint32_t nStrings = nSize ? pData[i++] % 17 : 0;
  std::vector<const vexil::InternedName*> names;
  for (uint32_t k = 0; k < nStrings && i < nSize; ++k) {
    const void* pz = std::memchr(pData + i, 0, nSize - i);
    const size_t n = pz ? size_t(static_cast<const uint8_t*>(pz) - (pData + i)) : nSize - i;
    names.push_back(c->Names().Intern(reinterpret_cast<const char*>(pData + i), n));
    i += n + (pz ? 1 : 0);
  }
  vexil::MovieData md{};
  md.nStrings = uint32_t(names.size());
  md.ppInternedStrings = names.data();
  vexil::RegisterGlobalNative("native", c, &Native);
  vexil::RegisterCommandNative("quit", c, &Native);
  vexil::RegisterGlobalObjectNative("getURL", c, &Native);
  vexil::RegisterGlobalObjectNative("trace", c, &Native);
  // The block in a buffer of its own size, so reads past it are caught.
  std::vector<uint8_t> code(pData + i, pData + nSize);
  vexil::RunFrameActions(c, &md, code.data(), uint32_t(code.size()), nullptr);
  vexil::Object* pGlobal = vexil::GlobalObject(c);
  for (const vexil::InternedName* p : names) {
    bool bFound = false;
    vexil::Value v = pGlobal->GetMember(p, &bFound);
    if (bFound) vexil::RegisterCallback(c, p->Text(), vexil::Value(), v);
    vexil::Value arg;
    arg.SetName(p);
    vexil::Value r = vexil::CallCallbackByName(c, p, &arg, 1);
    g_nSink = g_nSink + uint32_t(r.Code());
  }
  vexil::DestroySystem(s);
  return 0;
}
