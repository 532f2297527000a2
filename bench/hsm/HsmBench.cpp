// Two chains of seven nested states under the root, A1 > ... > A7 and B1 > ... > B7. Each tick the
// innermost state handles the event and goes to the other chain's innermost state: seven exits and
// seven entries a transition. Entry and exit actions count into the machine, each count kept
// observable so neither machine folds its actions away.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <variant>

#include "game/flight/Hsm.h"

namespace {

using ORV::Util::CHsm;
using ORV::Util::CHsmStateWrapper;

class Machine : public CHsm<Machine, 8> {
public:
  using S = CHsmStateWrapper<Machine>;
  int64_t nEntries = 0, nExits = 0;

  template <int Chain, int Level>
  S Handler(int32_t e, int32_t) {
    switch (e) {
      case EVENT_ENTRY:
        benchmark::DoNotOptimize(++nEntries);
        return S();
      case EVENT_EXIT:
        benchmark::DoNotOptimize(++nExits);
        return S();
      case EVENT_TICK:
        if constexpr (Level == 7) {
          Tran(&Machine::Handler<1 - Chain, 7>, 0);
          return S();
        }
        break;
      default:
        break;
    }
    if constexpr (Level == 1) {
      return TopState();
    } else {
      return &Machine::Handler<Chain, Level - 1>;
    }
  }
};

// The same machine as a variant of its leaf states; the chain of a leaf is known at compile time.
template <int Chain>
struct Leaf {};

struct VariantMachine {
  std::variant<Leaf<0>, Leaf<1>> state;
  int64_t nEntries = 0, nExits = 0;

  template <int Chain, int Level>
  void Exit() {
    benchmark::DoNotOptimize(++nExits);
  }
  template <int Chain, int Level>
  void Entry() {
    benchmark::DoNotOptimize(++nEntries);
  }
  template <int Chain, int... L>
  void ExitChain(std::integer_sequence<int, L...>) {
    (Exit<Chain, 7 - L>(), ...);
  }
  template <int Chain, int... L>
  void EnterChain(std::integer_sequence<int, L...>) {
    (Entry<Chain, L + 1>(), ...);
  }
  template <int From, int To>
  void Tran() {
    ExitChain<From>(std::make_integer_sequence<int, 7>());
    EnterChain<To>(std::make_integer_sequence<int, 7>());
    state = Leaf<To>();
  }
  void Tick() {
    std::visit(
        [this](auto leaf) {
          if constexpr (std::is_same_v<decltype(leaf), Leaf<0>>) {
            Tran<0, 1>();
          } else {
            Tran<1, 0>();
          }
        },
        state);
  }
};

void BM_HsmTranDepth7(benchmark::State& st) {
  Machine m;
  m.Init(&Machine::Handler<0, 7>);
  for (auto _ : st) {
    m.Dispatch(Machine::EVENT_TICK, 0);
    benchmark::DoNotOptimize(m.nEntries);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_HsmTranDepth7);

void BM_VariantTranDepth7(benchmark::State& st) {
  VariantMachine m;
  for (auto _ : st) {
    m.Tick();
    benchmark::DoNotOptimize(m.nEntries);
  }
  st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_VariantTranDepth7);

}  // namespace
