// One UI manager step (the 30 Hz movie step with the controllers' frame, the dialog
// controller showing a request) with N playing movies, against the 16.7 ms frame of 60 Hz.
// Every iteration is a frame of 1/30 s plus a little, so each one runs a movie step.
#include <benchmark/benchmark.h>

#include "ui/UIManager.h"

namespace {

void BM_UIStep(benchmark::State& state) {
  static COrv7UIManager ui;
  ui.Initialize(1);
  const int32_t nMovies = static_cast<int32_t>(state.range(0));
  for (int32_t i = 0; i < nMovies; ++i) ui.LoadMovie(4000 + i, 0, nullptr, 1);
  if (COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl()) pDlg->OpenDlg(700, 1, 3, 0);
  for (auto _ : state) {
    ui.Advance(1.0f / 30.0f + 0.001f);
    benchmark::DoNotOptimize(ui.GetStepCount());
  }
  ui.Finalize();
}
BENCHMARK(BM_UIStep)->Arg(1)->Arg(8)->Arg(30);

}  // namespace
