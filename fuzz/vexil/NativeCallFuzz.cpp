// The script natives of a fresh library instance called with frames from the input: a native
// (every one the global object, its packages, the class objects and the prototypes hold), a
// "this" and 0 to 12 arguments of any kind: among them a playing movie's clips (the root, a
// child, one whose display object is gone), a text field, the geometry objects, depths at and
// past the child list's ranges and frame strings. Each call must replace its frame by one result (the
// stack drops by the argument count plus one), and once the instance is destroyed every block
// it took is back.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "vexil/External.h"
#include "vexil/DisplayObject.h"
#include "vexil/FieldMovie.h"
#include "vexil/Sprite.h"
#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/FuzzInput.h"

namespace {

using vexil_fuzz::CountingAllocator;
using vexil_fuzz::Input;

// A game native: reads every argument and leaves one result.
void GameNative(vexil::InterpreterContext* c) {
  const int n = vexil::GetNativeArgumentCount(c);
  for (int i = 0; i <= n + 1; ++i) (void)vexil::GetNativeArgument(c, i);
  vexil::SetNativeResult(c, vexil::ExternalValue::Integer(n));
}

// Every callable value held by the objects reachable from the globals and the prototypes, with
// its member name. Member tables iterate in atom-address order, so the list is sorted by name
// and callback: an input calls the same natives in every run of the process.
struct Found {
  std::string path;
  uintptr_t nCallback;
  vexil::Value value;
};
uintptr_t CallbackOf(const vexil::Value& v) {
  return v.Code() == vexil::kTypeNativeFunction
             ? reinterpret_cast<uintptr_t>(v.u.pfnNative)
             : reinterpret_cast<uintptr_t>(static_cast<vexil::NativeFunction2*>(v.u.pObject)->m_pfnCallback);
}
void Gather(vexil::Object* o, std::vector<Found>& out, std::unordered_set<const void*>& seen, int nDepth) {
  if (!o || nDepth > 4 || !seen.insert(o).second) return;
  const vexil::MemberTable& t = o->Members();
  for (uint32_t b = 0; b < t.nBuckets; ++b)
    for (vexil::MemberEntry* e = t.ppBuckets[b]; e; e = e->pNext)
      for (const vexil::Value* v : {&e->accessor, &e->value}) {
        const intptr_t code = v->Code();
        const std::string at = std::string(e->pName->Text()) + (v == &e->accessor ? ":get" : "");
        if (code == vexil::kTypeNativeFunction || code == vexil::kTypeNativeClass)
          out.push_back({at, CallbackOf(*v), *v});
        if (code >= vexil::kTypeObject && code != 20 && v->u.pObject)
          Gather(static_cast<vexil::Object*>(v->u.pObject), out, seen, nDepth + 1);
      }
}

// The display values a call may take: the root clip, a child clip, a clip whose display object
// is gone, a text field.
std::vector<vexil::Value>* g_pClips = nullptr;

const int32_t kDepths[] = {-16384, -16383, -16382, -16380, -1, 0, 1, 2, 0xFFFFF, 0x100000, INT32_MAX, INT32_MIN};
const char* const kFrameTexts[] = {"1", "12", " 0x2", "010", "-3", "4x", "", "f", "99999999999", "+2"};

vexil::Value MakeValue(vexil::InterpreterContext* c, Input& in, const std::vector<vexil::Value>& natives) {
  vexil::Value v;
  const uint8_t k = in.Byte();
  switch (k % 20) {
    case 14:
      if (g_pClips && !g_pClips->empty()) v = (*g_pClips)[in.Byte() % g_pClips->size()];
      return v;
    case 15: v.SetInteger(kDepths[in.Byte() % (sizeof kDepths / sizeof kDepths[0])]); return v;
    case 16: v.SetName(c->Names().Intern(kFrameTexts[in.Byte() % (sizeof kFrameTexts / sizeof kFrameTexts[0])])); return v;
    case 17: {
      vexil::GeomMatrix m;
      for (float& f : m.m) f = float(int8_t(in.Byte()));
      return vexil::NewMatrix(c, m);
    }
    case 18:
      return vexil::NewRectangle(c, float(int8_t(in.Byte())), float(int8_t(in.Byte())), float(in.Byte()),
                                 float(in.Byte()));
    case 19: {
      vexil::MovieClip* m = (g_pClips && !g_pClips->empty()) ? vexil::CastMovieClip((*g_pClips)[0]) : nullptr;
      return vexil::NewTransform(c, in.Byte() & 1 ? m : nullptr);
    }
    default: break;
  }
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
      std::vector<Found> found;
      std::unordered_set<const void*> seen;
      Gather(c->m_ownScript.pGlobal, found, seen, 0);
      Gather(c->m_ownScript.pNatives, found, seen, 0);
      for (int i = 0; i < vexil::InterpreterContext::kPrototypeCount; ++i) Gather(c->Prototype(i), found, seen, 0);
      std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.path != b.path ? a.path < b.path : a.nCallback < b.nCallback;
      });
      for (Found& f : found) natives.push_back(f.value);
      if (std::getenv("NATIVE_LIST"))
        for (size_t i = 0; i < found.size(); ++i) std::fprintf(stderr, "%zu %s\n", i, found[i].path.c_str());
    }
    if (natives.empty()) std::abort();
    // A playing movie: its root clip, a child clip, a clip removed and destroyed, a text field.
    const std::vector<uint8_t> image = vexil_fuzz::FieldMovie();
    vexil::Movie* pMovie = s->LoadMovie("f", image.data(), image.size(), 0);
    vexil::Player* pPlayer = pMovie ? s->CreatePlayer(pMovie, 0) : nullptr;
    if (!pPlayer) std::abort();
    pPlayer->Advance();
    vexil::Sprite* pRoot = pPlayer->GetRootObject();
    std::vector<vexil::Value> clips;
    clips.push_back(vexil::GetScriptObject(c, pRoot));
    if (vexil::Sprite* a = pRoot->CreateEmptyMovieClip(c->Names().Intern("a"), 1)) {
      a->CreateEmptyMovieClip(c->Names().Intern("in"), 0);
      clips.push_back(vexil::GetScriptObject(c, a));
    }
    if (vexil::Sprite* gone = pRoot->CreateEmptyMovieClip(c->Names().Intern("gone"), 2)) {
      clips.push_back(vexil::GetScriptObject(c, gone));
      vexil::RemoveMovieClip(gone);
    }
    if (vexil::DisplayObject* t = vexil::CreateCharacter(pPlayer, pPlayer->GetMovieData(), pRoot, 2, -1, 3)) {
      if (pRoot->Children().InsertAtDepth(t, 3)) clips.push_back(vexil::GetScriptObject(c, t));
      else t->Remove();
    }
    pPlayer->Advance();  // the removed clip is destroyed: its wrapper stays behind, empty
    g_pClips = &clips;
    vexil::Player* pPrevious = c->MakeCurrent(pPlayer);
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
      const auto pfn = reinterpret_cast<vexil::NativeCallback>(CallbackOf(fn));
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
    c->MakeCurrent(pPrevious);
    g_pClips = nullptr;
    clips.clear();
    natives.clear();
    vexil::DestroySystem(s);
  }
  if (backing.m_nLive != 0) std::abort();
  return 0;
}
