// Movies with a string table and action blocks made of arbitrary bytes: each block is queued on
// the root of a player (with natives and command handlers registered in its script context)
// and the player advances; then every string is used as a host call by name. The functions the
// blocks left in the global object are called again after their movie is unloaded.
//
// Input: one byte of string count (mod 17), that many NUL-terminated strings, then blocks, each
// a byte of length followed by that many bytes (the last one takes what is left).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vxbmovie/VxbWriter.h"

namespace {

volatile uint32_t g_nSink;

void Native(vexil::InterpreterContext* c, const vexil::Value&, const vexil::Value* pArgs, int nArgs,
            vexil::Value& result) {
  for (int i = 0; i < nArgs; ++i) {
    // Every byte of each argument's text is read.
    const vexil::InternedName* p = vexil::ToAtom(c, pArgs[i]);
    if (!p) continue;
    uint32_t h = p->Length();
    for (uint32_t k = 0; k < p->Length(); ++k) h = h * 31 + uint8_t(p->Text()[k]);
    g_nSink = g_nSink + h;
  }
  result.SetInteger(nArgs);
}

class TraceSink : public vexil::TraceOutput {
public:
  void Trace(const char* p) override {
    uint32_t h = 0;
    for (; *p; ++p) h = h * 31 + uint8_t(*p);
    g_nSink = g_nSink + h;
  }
};

void Hex(std::string& out, const uint8_t* p, size_t n) {
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, " %02x", p[i]);
    out += buf;
  }
}

// The movie text: the strings, the blocks, a root sprite of three frames with labels naming
// the first two strings.
std::string MovieText(const std::vector<std::string>& strings, const std::vector<std::vector<uint8_t>>& blocks) {
  std::string t = "header\nchunk StringTable\n  u32 " + std::to_string(strings.size() + 1) + "\n  str \"\"\n";
  char buf[8];
  for (const std::string& s : strings) {
    t += "  str \"";
    for (unsigned char ch : s) {
      std::snprintf(buf, sizeof buf, "\\x%02x", ch);
      t += buf;
    }
    t += "\"\n";
  }
  t += "chunk ActionTable\n  u32 " + std::to_string(blocks.size()) + "\n";
  for (const auto& b : blocks) {
    t += "  block";
    Hex(t, b.data(), b.size());
    t += "\n";
  }
  const size_t nLabels = strings.size() < 2 ? strings.size() : 2;
  t += "chunk ContentBegin\n  u32 0\nchunk MovieProperties\n  u32 0 0 0\n  u32 1\n  u32 0\n  u32 1\n  u16 0 0\n"
       "  f32 30 0 0 640 480\nchunk DefinitionCounts\n  u32 0 0 1 0 0 0 0 0\nchunk DefineSprite\n  u32 1 0 0 " +
       std::to_string(nLabels) + " 3 0\n  u16 4 0\n";
  for (size_t i = 0; i < nLabels; ++i) t += "chunk FrameLabel\n  u32 " + std::to_string(i + 1) + " " + std::to_string(i) + "\n  u16 0 0\n";
  t += "chunk ShowFrame\n  u32 0 0\nchunk ShowFrame\n  u32 0 0\nchunk ShowFrame\n  u32 0 0\nchunk End\n";
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  size_t i = 0;
  const uint32_t nStrings = nSize ? pData[i++] % 17 : 0;
  std::vector<std::string> strings;
  for (uint32_t k = 0; k < nStrings && i < nSize; ++k) {
    const void* pz = std::memchr(pData + i, 0, nSize - i);
    const size_t n = pz ? size_t(static_cast<const uint8_t*>(pz) - (pData + i)) : nSize - i;
    strings.emplace_back(reinterpret_cast<const char*>(pData + i), n);
    i += n + (pz ? 1 : 0);
  }
  std::vector<std::vector<uint8_t>> blocks;
  while (i < nSize && blocks.size() < 8) {
    size_t n = pData[i++];
    if (n > nSize - i || blocks.size() == 7) n = nSize - i;
    blocks.emplace_back(pData + i, pData + i + n);
    i += n;
  }
  std::vector<uint8_t> image;
  if (!vxbmovie::BuildMovie(MovieText(strings, blocks), image)) return 0;

  vexil::System* s = vexil::CreateSystemWithFunctions(vexil::MemoryFunctions{&std::malloc, &std::free});
  if (!s) return 0;
  TraceSink trace;
  s->m_pTrace = &trace;
  vexil::InterpreterContext* c = s->m_pInterpreter;
  vexil::Movie* m = s->LoadMovie("fuzz", image.data(), image.size(), 0);
  vexil::Player* p = m ? s->CreatePlayer(m, 0) : nullptr;
  std::vector<vexil::Value> kept;
  if (p && p->GetRootObject()) {
    vexil::Player* pPrevious = c->MakeCurrent(p);
    vexil::RegisterGlobalNative("native", c, vexil::FrameNative<Native>);
    vexil::RegisterCommandNative("quit", c, vexil::FrameNative<Native>);
    vexil::RegisterGlobalObjectNative("getURL", c, vexil::FrameNative<Native>);
    vexil::RegisterGlobalObjectNative("trace", c, vexil::FrameNative<Native>);
    c->MakeCurrent(pPrevious);
    const vexil::MovieData* d = m->GetMovieData();
    for (uint32_t k = 0; k < d->nActions; ++k)
      p->GetActionQueue().EnqueueMovieAction(d, k, p->GetRootObject(), false);
    p->Advance();
    p->Advance();
    pPrevious = c->MakeCurrent(p);
    vexil::Object* pGlobal = vexil::GlobalObject(c);
    for (uint32_t k = 0; k < d->nStrings; ++k) {
      const vexil::InternedName* pName = d->ppInternedStrings[k];
      bool bFound = false;
      vexil::Value v = pGlobal->GetMember(pName, &bFound);
      if (bFound) {
        vexil::RegisterCallback(c, pName->Text(), vexil::Value(), v);
        kept.push_back(v);
      }
      vexil::Value arg;
      arg.SetName(pName);
      vexil::Value r = vexil::CallCallbackByName(c, pName, &arg, 1);
      g_nSink = g_nSink + uint32_t(r.Code());
    }
    c->MakeCurrent(pPrevious);
  }
  if (p) s->DestroyPlayer(p);
  s->UnloadMovie("fuzz");
  // Functions outlive their movie: their code and strings stay until they go.
  for (const vexil::Value& v : kept) {
    vexil::Value r;
    vexil::CallValue(c, v, vexil::Value(), nullptr, 0, r);
    g_nSink = g_nSink + uint32_t(r.Code());
  }
  kept.clear();
  vexil::DestroySystem(s);
  return 0;
}
