// Script-side access for tests: members read, written and called as a movie script does, the
// built-in classes constructed with new, and small value makers.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/PlayerFixture.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil_test {

// Borrows the system and reads its interpreter once, in the constructor, so the interpreter must
// be in place before this is built and both must outlive it.
class ScriptCalls {
public:
  explicit ScriptCalls(vexil::System* pSystem) : sys(pSystem), c(pSystem->m_pInterpreter) {}
  vexil::Value Get(const vexil::Value& o, const char* pName) {
    return vexil::GetMemberOfValue(c, o, sys->InternName(pName));
  }
  void Set(const vexil::Value& o, const char* pName, const vexil::Value& v) {
    vexil::SetMemberOfValue(c, o, sys->InternName(pName), v);
  }
  // Looks the member up on o and passes the same o as this. To call a function with another this,
  // fetch it with Get and use CallValue directly.
  vexil::Value Call(const vexil::Value& o, const char* pName, std::vector<vexil::Value> args = {}) {
    vexil::Value r;
    vexil::CallValue(c, Get(o, pName), o, args.data(), int(args.size()), r);
    return r;
  }
  // new of a class found under the path ("Object", "flash.geom.Point").
  vexil::Value New(const char* pPath, std::vector<vexil::Value> args = {}) {
    vexil::Value cls = vexil::ValueFromObject(vexil::GlobalObject(c));
    std::string path = pPath;
    // Walks the path from the global object one dotted piece at a time. "flash.geom.Point" has 16
    // characters and gives the pieces at 0, 6 and 11; the last find returns npos, min turns it
    // into 16, and at becomes 17, which ends the loop.
    for (size_t at = 0; at <= path.size();) {
      const size_t end = std::min(path.find('.', at), path.size());
      cls = Get(cls, path.substr(at, end - at).c_str());
      at = end + 1;
    }
    vexil::Value r;
    // The cast below is valid only for a native class, so a path that leads to anything else gives
    // back a default Value, as does a class with no construct function.
    if (cls.Code() != vexil::kTypeNativeClass) return r;
    auto* f = static_cast<vexil::NativeFunction2*>(cls.u.pObject);
    // The constructor gets a default Value as this and hands the new object back through r.
    if (f->m_pfnConstruct) vexil::CallNative(c, f->m_pfnConstruct, vexil::Value(), args.data(), int(args.size()), r);
    return r;
  }
  static vexil::Value Num(float f) {
    vexil::Value v;
    v.SetNumber(f);
    return v;
  }
  static vexil::Value Int(int32_t n) {
    vexil::Value v;
    v.SetInteger(n);
    return v;
  }
  vexil::Value Name(const char* p) {
    vexil::Value v;
    v.SetName(sys->InternName(p));
    return v;
  }
  // "?" marks a value for which ToAtom gives no name.
  std::string Text(const vexil::Value& v) {
    const vexil::InternedName* p = vexil::ToAtom(c, v);
    return p ? p->Text() : "?";
  }
  float Number(const vexil::Value& o, const char* pName) { return float(vexil::ToNumber(Get(o, pName))); }

  vexil::System* sys;
  vexil::InterpreterContext* c;
};

// The player of the test movie made current, with script access to it.
class ScriptedPlayerTest : public PlayerTest {
protected:
  void SetUp() override {
    // The base goes first because sys and player are used right after it. TearDown runs the other
    // way round, putting the earlier current player back while the base fixture is still up.
    PlayerTest::SetUp();
    s = std::make_unique<ScriptCalls>(sys);
    pPrevious = sys->m_pInterpreter->MakeCurrent(player);
  }
  void TearDown() override {
    sys->m_pInterpreter->MakeCurrent(pPrevious);
    s.reset();
    PlayerTest::TearDown();
  }
  std::unique_ptr<ScriptCalls> s;
  vexil::Player* pPrevious = nullptr;
};

}  // namespace vexil_test
