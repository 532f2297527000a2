// UTF-8 character stepping over raw bytes held in a buffer of exactly their size (no terminator:
// a read past the length is caught), every String member on the bytes as an atom and as a
// string with positions from the input, and parseInt with a radix from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/builtin/CharacterSteps.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

// GetMemberOfValue looks these names up on each text value. The first two letters of a name also
// choose its first argument in the loop below, so a new name has to be checked against that test.
const char* const kMembers[] = {"length", "charAt", "charCodeAt", "concat", "indexOf", "lastIndexOf", "slice",
                                "split", "substr", "substring", "toLowerCase", "toUpperCase", "toString", "valueOf"};

vexil::Value Int(int32_t n) {
  vexil::Value v;
  v.SetInteger(n);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 5) return 0;
  // The remainder 0 to 39 less one gives -1 to 38: byte 0 gives -1, byte 39 gives 38 and byte 40
  // gives -1 again.
  const int32_t nRadix = int32_t(pData[0] % 40) - 1;
  const int32_t nA = int32_t(int8_t(pData[1])), nB = int32_t(int8_t(pData[2]));
  const uint8_t nSplit = pData[3];
  const size_t nText = nSize - 4;
  char* pText = static_cast<char*>(std::malloc(nText ? nText : 1));
  if (!pText) return 0;
  std::memcpy(pText, pData + 4, nText);

  const uint32_t nCount = vexil::CountCharacters(pText, nText);
  const size_t nEnd = vexil::TextEnd(pText, nText);
  // A character takes at least one byte, so the count can't exceed the end offset. Stepping three
  // characters too many must stop exactly at that end.
  if (nCount > nEnd || vexil::AdvanceCharacters(pText, nText, nCount + 3) != nEnd) std::abort();
  // Index nCount, one past the last character, is asked for too; the cap of 64 bounds the work on
  // long texts.
  for (uint32_t i = 0; i <= nCount && i < 64; ++i) {
    const uint32_t nCode = vexil::CodePointAt(i, pText, nText);
    if (nCode > 0x1FFFFF) std::abort();
  }

  vexil::MemoryFunctions fns;
  vexil::DefaultMemoryFunctions(&fns);
  vexil::System* s = vexil::CreateSystemWithFunctions(fns);
  if (!s) std::abort();
  vexil::InterpreterContext* c = s->m_pInterpreter;
  std::vector<vexil::Value> texts(2);
  texts[0].SetName(c->Names().Intern(pText, nText));
  if (vexil::String* p = vexil::NewString(c, pText, nText)) {
    texts[1] = vexil::ValueFromObject(p);
    vexil::Release(p);
  }
  vexil::Value delimiter;
  // The delimiter is the first 0 to 3 bytes of the text, so it may be empty or cut a character in
  // two. With nSplit 7 it is 3 bytes, or the whole text if that is shorter.
  delimiter.SetName(c->Names().Intern(pText, nText < nSplit % 4 ? nText : nSplit % 4));
  for (const vexil::Value& t : texts) {
    for (const char* pMember : kMembers) {
      const vexil::Value fn = vexil::GetMemberOfValue(c, t, s->InternName(pMember));
      // The second-letter test catches split but leaves slice, substr and substring with two
      // integers.
      const bool bSearch = pMember[0] == 'i' || pMember[0] == 'l' || pMember[1] == 'p' || pMember[0] == 'c';
      vexil::Value args[2] = {bSearch ? delimiter : Int(nA), Int(nB)};
      for (int nArgs = 0; nArgs <= 2; ++nArgs) {
        vexil::Value r;
        vexil::CallValue(c, fn, t, args, nArgs, r);
      }
    }
  }
  vexil::Value global = vexil::ValueFromObject(vexil::GlobalObject(c));
  const vexil::Value parse = vexil::GetMemberOfValue(c, global, s->InternName("parseInt"));
  vexil::Value args[2] = {texts[1], Int(nRadix)};
  vexil::Value r;
  vexil::CallValue(c, parse, global, args, 2, r);
  if (r.Code() != vexil::kTypeInteger) std::abort();
  // These values can refer to objects of the system, so they are emptied while it still exists.
  texts.clear();
  delimiter = vexil::Value();
  args[0] = args[1] = r = global = vexil::Value();
  vexil::DestroySystem(s);
  std::free(pText);
  return 0;
}
