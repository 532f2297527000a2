// String.indexOf through its native on a 64 KB text (the match near the end, so the whole text
// is stepped) against std::string_view::find of the same bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "vexil/Interpreter.h"
#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/System.h"
#include "vexil/builtin/CharacterSteps.h"
#include "vexil/builtin/InterpreterContext.h"

namespace {

std::string Text() {
  std::string t;
  while (t.size() < 65536 - 16) t += "lorem ipsum dolor \xC3\xA9t amet, ";
  // The phrase is 28 bytes, so 2340 copies make exactly 65520 and the cut never splits the
  // two-byte character. With the 16-byte tail the text is 65536 bytes. The needle starts at byte
  // 65520, which is character 63180, since each copy has one character fewer than bytes.
  t.resize(65536 - 16);
  t += "needle-in-text!!";
  return t;
}

void BM_StringIndexOf(benchmark::State& state) {
  const std::string t = Text();
  vexil::MemoryFunctions fns;
  vexil::DefaultMemoryFunctions(&fns);
  vexil::System* s = vexil::CreateSystemWithFunctions(fns);
  vexil::InterpreterContext* c = s->m_pInterpreter;
  {
    // The inner scope ends the lives of text, fn and needle before DestroySystem takes away the
    // interpreter they belong to.
    vexil::String* p = vexil::NewString(c, t.data(), t.size());
    const vexil::Value text = vexil::ValueFromObject(p);
    // The Value keeps the string from here on, so the reference from NewString is given up.
    vexil::Release(p);
    // The method is looked up once, outside the loop, so the timing covers the call and the search
    // but not the member lookup.
    const vexil::Value fn = vexil::GetMemberOfValue(c, text, s->InternName("indexOf"));
    vexil::Value needle;
    needle.SetName(s->InternName("needle"));
    for (auto _ : state) {
      vexil::Value r;
      vexil::CallValue(c, fn, text, &needle, 1, r);
      benchmark::DoNotOptimize(r.u.i);
    }
  }
  vexil::DestroySystem(s);
  state.SetBytesProcessed(state.iterations() * int64_t(t.size()));
}
BENCHMARK(BM_StringIndexOf)->Unit(benchmark::kMicrosecond);

void BM_StringViewFind(benchmark::State& state) {
  const std::string t = Text();
  const std::string_view v(t);
  for (auto _ : state) benchmark::DoNotOptimize(v.find("needle"));
  state.SetBytesProcessed(state.iterations() * int64_t(t.size()));
}
BENCHMARK(BM_StringViewFind)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The character count alone, the step indexOf makes twice over the text.
void BM_CountCharacters(benchmark::State& state) {
  // Uses the same text as the indexOf bench, so the two times can be compared directly.
  const std::string t = Text();
  for (auto _ : state) benchmark::DoNotOptimize(vexil::CountCharacters(t.data(), t.size()));
  state.SetBytesProcessed(state.iterations() * int64_t(t.size()));
}
BENCHMARK(BM_CountCharacters)->Unit(benchmark::kMicrosecond);
}  // namespace
