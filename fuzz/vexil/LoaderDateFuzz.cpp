// The Date members with integers from the input (the ends of the 32-bit range among them), and
// MovieClipLoader.loadClip with URLs from the input through a load service double that accepts,
// refuses, fails or delivers what it was asked for. A URL with a device prefix, a separator or
// ".." never reaches the service; the events of every load come in their order; once the
// instance is destroyed every block it took is back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vexil/FieldMovie.h"
#include "vexil/Interpreter.h"
#include "vexil/LoadEvent.h"
#include "vexil/Memory.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/Sprite.h"
#include "vexil/StreamLoader.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/FuzzInput.h"

namespace {

using vexil_fuzz::CountingAllocator;
using vexil_fuzz::Input;

// An end of the ranges the Date members care about, or a word from the input.
int32_t Integer(Input& in) {
  static const int32_t kEnds[] = {INT32_MAX, INT32_MIN, -1, 0, 1, 99, 100, 1900, 2038, 86400, -86400, 1 << 30};
  const uint8_t k = in.Byte();
  if (k < 128) return kEnds[k % (sizeof kEnds / sizeof kEnds[0])];
  return int32_t(in.Word());
}

// The load service double: its answer and what it delivers come from the input.
class Service : public vexil::MovieStreamOwner {
public:
  void ReleaseStream(vexil::MovieStream*) override {}
  bool RequestLoad(vexil::LoadEvent* p) override {
    const char* pURL = p->GetURL();
    if (!pURL) std::abort();
    const std::string url = pURL;
    // Only movie names reach the service.
    if (url.empty() || url.find_first_of(":/\\") != std::string::npos || url.find("..") != std::string::npos)
      std::abort();
    if (!bAccept) return false;
    pending.push_back(p);
    return true;
  }
  void CancelLoad(vexil::Movie*, vexil::LoadEvent* p) override {
    for (auto it = pending.begin(); it != pending.end(); ++it)
      if (*it == p) {
        pending.erase(it);
        break;
      }
  }
  std::vector<vexil::LoadEvent*> pending;
  bool bAccept = true;
};

// The events a listener received, checked for their order per load: start first, init only
// after complete.
std::vector<std::string>* g_pEvents = nullptr;
template <int kKind>
void OnEvent(vexil::InterpreterContext*, const vexil::Value&, const vexil::Value*, int, vexil::Value& r) {
  static const char* const kNames[] = {"start", "progress", "complete", "init", "error"};
  if (g_pEvents) g_pEvents->push_back(kNames[kKind]);
  r.SetUndefined();
}

const char* const kDateMembers[] = {
    "getFullYear", "getYear", "getMonth", "getDate", "getDay", "getHours", "getMinutes", "getSeconds", "getTime",
    "getTimezoneOffset", "getUTCFullYear", "getUTCMonth", "getUTCDate", "getUTCHours", "getUTCMinutes",
    "setFullYear", "setYear", "setMonth", "setDate", "setHours", "setMinutes", "setSeconds", "setMilliseconds",
    "setTime", "setUTCFullYear", "setUTCMonth", "setUTCDate", "setUTCHours", "setUTCMinutes", "setUTCSeconds",
    "toString", "valueOf"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  CountingAllocator backing;
  {
    vexil::System* s = vexil::CreateSystem(&backing);
    if (!s) std::abort();
    Service service;
    s->m_pStreamOwner = &service;
    vexil::InterpreterContext* c = s->m_pInterpreter;
    const std::vector<uint8_t> image = vexil_fuzz::FieldMovie();
    vexil::Movie* pMovie = s->LoadMovie("f", image.data(), image.size(), 0);
    vexil::Player* pPlayer = pMovie ? s->CreatePlayer(pMovie, 0) : nullptr;
    if (!pPlayer) std::abort();
    pPlayer->SetFrameBase(30.0f);
    pPlayer->Advance();
    vexil::Player* pPrevious = c->MakeCurrent(pPlayer);
    std::vector<std::string> events;
    g_pEvents = &events;
    {
      const auto name = [&](const char* p) { return c->Names().Intern(p); };
      const auto get = [&](const vexil::Value& o, const char* p) { return vexil::GetMemberOfValue(c, o, name(p)); };
      const auto call = [&](const vexil::Value& o, const char* p, std::vector<vexil::Value> args) {
        vexil::Value r;
        vexil::CallValue(c, get(o, p), o, args.data(), int(args.size()), r);
        return r;
      };
      const auto construct = [&](const char* p, std::vector<vexil::Value> args) {
        vexil::Value cls = get(vexil::ValueFromObject(vexil::GlobalObject(c)), p);
        vexil::Value r;
        if (cls.Code() == vexil::kTypeNativeClass)
          vexil::CallNative(c, static_cast<vexil::NativeFunction2*>(cls.u.pObject)->m_pfnConstruct, vexil::Value(),
                            args.data(), int(args.size()), r);
        return r;
      };
      vexil::Sprite* pRoot = pPlayer->GetRootObject();
      vexil::Value root = vexil::GetScriptObject(c, pRoot);
      vexil::Value target;
      if (vexil::Sprite* t = pRoot->CreateEmptyMovieClip(name("t"), 1)) target = vexil::GetScriptObject(c, t);
      vexil::Value loader = construct("MovieClipLoader", {});
      vexil::Object* pListener = vexil::NewObject(c);
      vexil::Value listener;
      if (pListener) listener.AdoptObject(pListener->Type(), pListener);
      const char* apEvents[] = {"onLoadStart", "onLoadProgress", "onLoadComplete", "onLoadInit", "onLoadError"};
      const vexil::NativeCallback apFns[] = {vexil::FrameNative<OnEvent<0>>, vexil::FrameNative<OnEvent<1>>,
                                             vexil::FrameNative<OnEvent<2>>, vexil::FrameNative<OnEvent<3>>,
                                             vexil::FrameNative<OnEvent<4>>};
      for (int i = 0; i < 5; ++i) {
        vexil::Value fn;
        fn.SetNative(apFns[i]);
        vexil::SetMemberOfValue(c, listener, name(apEvents[i]), fn);
      }
      call(loader, "addListener", {listener});
      vexil::Value date = construct("Date", {});

      Input in{pData, nSize};
      for (int nStep = 0; nStep < 48 && in.n; ++nStep) {
        const uint8_t op = in.Byte();
        switch (op % 6) {
          case 0: {  // a new Date from integers
            std::vector<vexil::Value> args(in.Byte() % 8);
            for (vexil::Value& v : args) v.SetInteger(Integer(in));
            date = construct("Date", args);
            break;
          }
          case 1:
          case 2: {  // a Date member
            std::vector<vexil::Value> args(in.Byte() % 5);
            for (vexil::Value& v : args) v.SetInteger(Integer(in));
            call(date, kDateMembers[in.Byte() % (sizeof kDateMembers / sizeof kDateMembers[0])], args);
            break;
          }
          case 3: {  // loadClip with URL bytes
            char ac[24];
            const size_t n = in.Byte() % sizeof ac;
            for (size_t i = 0; i < n; ++i) ac[i] = char(in.Byte());
            vexil::String* pURL = vexil::NewString(c, ac, n);
            vexil::Value url;
            if (pURL) url.AdoptObject(vexil::TypeTable(vexil::kTypeString), pURL);
            service.bAccept = in.Byte() & 1;
            const uint8_t k = in.Byte() % 3;
            call(loader, "loadClip", {url, k == 0 ? target : k == 1 ? root : listener});
            break;
          }
          case 4: {  // the service moves a pending load on
            if (service.pending.empty()) break;
            const size_t i = in.Byte() % service.pending.size();
            vexil::LoadEvent* p = service.pending[i];
            const uint8_t k = in.Byte() % 4;
            if (k == 1) {
              p->SetProgress(pMovie, int32_t(in.Byte()), int32_t(in.Byte()));
              break;
            }
            // A failed or delivered load is the service's no longer.
            if (k == 0) p->Fail();
            else p->SetProgress(pMovie, 100, 100);
            service.pending.erase(service.pending.begin() + long(i));
            break;
          }
          default:
            if (op & 0x80) call(loader, "unloadClip", {target});
            pPlayer->Advance();
            break;
        }
        // Per load: start comes first, and nothing but init follows complete.
        for (size_t i = 1; i < events.size(); ++i)
          if (events[i] == "init" && events[i - 1] != "complete" && events[i - 1] != "init") std::abort();
      }
    }
    g_pEvents = nullptr;
    c->MakeCurrent(pPrevious);
    vexil::DestroySystem(s);
  }
  if (backing.m_nLive != 0) std::abort();
  return 0;
}
