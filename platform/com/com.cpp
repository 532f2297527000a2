/*
 * Keeps a per-thread count and mode of COM initialisation: the first CoInitializeEx on a thread
 * fixes the mode, later ones in the same mode just add to the count, and CoUninitialize clears the
 * mode at 0.
 */
#include "com/com.h"

#include <cstdio>

#include "com/sim.h"

namespace {
thread_local int t_nInit = 0;
thread_local long t_nMode = -1;
}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD dwCoInit) {
  if (t_nInit > 0 && t_nMode != static_cast<long>(dwCoInit)) return RPC_E_CHANGED_MODE;
  ++t_nInit;
  if (t_nInit > 1) return S_FALSE;
  t_nMode = static_cast<long>(dwCoInit);
  std::fprintf(stderr, "[com] initialised (%s)\n", dwCoInit == COINIT_MULTITHREADED ? "multithreaded" : "apartment");
  return S_OK;
}

void CoUninitialize() {
  if (t_nInit > 0 && --t_nInit == 0) t_nMode = -1;
}

namespace comsim {
int InitCount() { return t_nInit; }
long InitMode() { return t_nMode; }
void Reset() {
  t_nInit = 0;
  t_nMode = -1;
}
}  // namespace comsim
