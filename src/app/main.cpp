#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <unistd.h>

#include "app/MainWindow.h"

namespace {

// A fatal signal writes its number and the faulting thread's frames to standard error (the run's
// log), then ends the process by the same signal, so its exit status stays what it was.
void OnFatalSignal(int nSignal) {
  char line[64] = "orv7: fatal signal ";
  size_t n = std::strlen(line);
  if (nSignal >= 10) line[n++] = static_cast<char>('0' + nSignal / 10);
  line[n++] = static_cast<char>('0' + nSignal % 10);
  line[n++] = '\n';
  (void)!write(STDERR_FILENO, line, n);
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  std::signal(nSignal, SIG_DFL);
  raise(nSignal);
}

void InstallFatalSignalReport() {
  // Loads the unwinder now: the first call may allocate, which a signal handler must not.
  void* frame[1];
  (void)backtrace(frame, 1);
  for (int nSignal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(nSignal, &action, nullptr);
  }
}

}  // namespace

int main() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  InstallFatalSignalReport();  // the sanitizers report these themselves
#endif
  return RunApplication();
}
