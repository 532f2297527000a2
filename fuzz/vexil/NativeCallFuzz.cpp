// The script natives of a fresh library instance called with frames from the input: a native
// (every one the global object, its packages, the class objects and the prototypes hold), a
// "this" and 0 to 12 arguments of any kind. Each call must replace its frame by one result (the
// stack drops by the argument count plus one), and once the instance is destroyed every block
// it took is back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "vexil/External.h"
#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

class CountingAllocator : public vexil::MemoryAllocator {
public:
  void* Allocate(size_t n) override {
    void* p = std::malloc(n ? n : 1);
    if (p) ++m_nLive;
    return p;
  }
  void Free(void* p) override {
    if (!p) return;
    --m_nLive;
    std::free(p);
  }
  long m_nLive = 0;
};

struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i);
    return w;
  }
};

// A game native: reads every argument and leaves one result.
void GameNative(vexil::InterpreterContext* c) {
  const int n = vexil::GetNativeArgumentCount(c);
  for (int i = 0; i <= n + 1; ++i) (void)vexil::GetNativeArgument(c, i);
  vexil::SetNativeResult(c, vexil::ExternalValue::Integer(n));
}

// Every callable value held by the objects reachable from the globals and the prototypes.
void Gather(vexil::Object* o, std::vector<vexil::Value>& out, std::unordered_set<const void*>& seen, int nDepth) {
  if (!o || nDepth > 4 || !seen.insert(o).second) return;
  const vexil::MemberTable& t = o->Members();
  for (uint32_t b = 0; b < t.nBuckets; ++b)
    for (vexil::MemberEntry* e = t.ppBuckets[b]; e; e = e->pNext)
      for (const vexil::Value* v : {&e->accessor, &e->value}) {
        const intptr_t code = v->Code();
        if (code == vexil::kTypeNativeFunction || code == vexil::kTypeNativeClass) out.push_back(*v);
        if (code >= vexil::kTypeObject && code != 20 && v->u.pObject)
          Gather(static_cast<vexil::Object*>(v->u.pObject), out, seen, nDepth + 1);
      }
}

vexil::Value MakeValue(vexil::InterpreterContext* c, Input& in, const std::vector<vexil::Value>& natives) {
  vexil::Value v;
  const uint8_t k = in.Byte();
  switch (k % 14) {
    case 0: break;
    case 1: v.SetUndefined(); break;
    case 2: v.SetBoolean(in.Byte() & 1); break;
    case 3: v.SetInteger(int32_t(in.Word())); break;
    case 4: {
      const uint32_t w = in.Word();
      float f;
      std::memcpy(&f, &w, 4);
      v.SetNumber(f);
      break;
    }
    case 5:
    case 6: {
      char ac[16];
      const size_t n = in.Byte() % sizeof ac;
      for (size_t i = 0; i < n; ++i) ac[i] = char(in.Byte());
      if (k % 14 == 5) {
        v.SetName(c->Names().Intern(ac, n));
      } else if (vexil::String* s = vexil::NewString(c, ac, n)) {
        v.AdoptObject(vexil::TypeTable(vexil::kTypeString), s);
      }
      break;
    }
    case 7: v = vexil::ValueToObject(c, vexil::Value()); break;
    case 8:
      if (vexil::Array* a = vexil::NewArray(c, 0)) {
        v.AdoptObject(a->Type(), a);
        const int n = in.Byte() % 14;
        for (int i = 0; i < n; ++i) vexil::ArraySetElement(a, i, MakeValue(c, in, natives));
      }
      break;
    case 9: v = natives.empty() ? v : natives[in.Byte() % natives.size()]; break;
    case 10: v = vexil::NewPoint(c, float(int8_t(in.Byte())), float(int8_t(in.Byte()))); break;
    case 11: v = vexil::NewNumberObject(c, float(int8_t(in.Byte()))); break;
    case 12: v = vexil::GetOwnGlobal(c, in.Byte() & 1 ? "Object" : "Function"); break;
    default: {
      vexil::Object* o = vexil::NewObject(c);
      if (o) v.AdoptObject(o->Type(), o);
      break;
    }
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  CountingAllocator backing;
  {
    vexil::System* s = vexil::CreateSystem(&backing);
    if (!s) std::abort();
    vexil::InterpreterContext* c = s->m_pInterpreter;
    int user = 0;
    vexil::RegisterExternalFunction(c, "game", GameNative, nullptr);
    vexil::RegisterExternalFunction(c, "gameUser", GameNative, &user);
    std::vector<vexil::Value> natives;
    {
      std::unordered_set<const void*> seen;
      Gather(c->m_ownScript.pGlobal, natives, seen, 0);
      Gather(c->m_ownScript.pNatives, natives, seen, 0);
      for (int i = 0; i < vexil::InterpreterContext::kPrototypeCount; ++i) Gather(c->Prototype(i), natives, seen, 0);
    }
    if (natives.empty()) std::abort();
    Input in{pData, nSize};
    for (int nCall = 0; nCall < 8 && in.n; ++nCall) {
      const vexil::Value fn = natives[in.Byte() % natives.size()];
      const vexil::Value self = MakeValue(c, in, natives);
      const int nArgs = in.Byte() % 13;
      std::vector<vexil::Value> args;
      for (int i = 0; i < nArgs; ++i) args.push_back(MakeValue(c, in, natives));
      vexil::ValueStack& st = c->m_stack;
      const size_t nBefore = st.Depth();
      bool bPushed = true;
      for (int i = nArgs; bPushed && i-- > 0;) bPushed = st.PushValue(args[size_t(i)]);
      bPushed = bPushed && st.PushInteger(nArgs) && st.PushValue(self);
      if (!bPushed) break;
      vexil::NativeCallback pfn = fn.Code() == vexil::kTypeNativeFunction
                                      ? fn.u.pfnNative
                                      : static_cast<vexil::NativeFunction2*>(fn.u.pObject)->m_pfnCallback;
      ++c->m_nNativeCalls;
      pfn(c);
      --c->m_nNativeCalls;
      // The frame of n arguments, the count and "this" became one result.
      if (st.Depth() != nBefore + 1) std::abort();
      st.SetDepth(nBefore);
      c->CleanUpStack();
      // Callbacks the call registered are called from the game side as well.
      vexil::Value name = MakeValue(c, in, natives);
      const vexil::InternedName* pName = vexil::ToAtom(c, name);
      if (pName) (void)vexil::CallCallbackByName(c, pName, args.data(), nArgs > 4 ? 4 : nArgs);
      if (st.Depth() != nBefore) std::abort();
    }
    natives.clear();
    vexil::DestroySystem(s);
  }
  if (backing.m_nLive != 0) std::abort();
  return 0;
}
