#include <csignal>
#include <cstdint>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

#include "app/MainWindow.h"

namespace {

// A fatal signal writes its number, the faulting address, the instruction and stack pointers, the
// code mappings and the faulting thread's frames to standard error (the run's log), then ends the process by the
// same signal, so its exit status stays what it was. The frames alone say nothing when the fault is
// a call through a bad pointer (the unwinder finds no frame at such an address): the word on top
// of the stack is then the caller's return address.
void WriteHex(const char* pszLabel, uintptr_t v) {
  char line[64];
  size_t n = 0;
  while (pszLabel[n] && n < 32) {
    line[n] = pszLabel[n];
    ++n;
  }
  line[n++] = '0';
  line[n++] = 'x';
  for (int shift = 60; shift >= 0; shift -= 4) line[n++] = "0123456789abcdef"[(v >> shift) & 0xF];
  line[n++] = '\n';
  (void)!write(STDERR_FILENO, line, n);
}

// The executable mappings, so that the addresses above can be told apart by module.
void WriteCodeMappings() {
  const int fd = open("/proc/self/maps", O_RDONLY);
  if (fd < 0) return;
  char buf[4096], line[512];
  size_t n = 0;
  for (ssize_t got; (got = read(fd, buf, sizeof buf)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) {
      if (n < sizeof line) line[n++] = buf[i];
      if (buf[i] != '\n') continue;
      // "start-end perms offset dev inode path": the code is "r-xp".
      bool bCode = false;
      for (size_t k = 0; k + 4 <= n && !bCode; ++k)
        bCode = line[k] == ' ' && line[k + 1] == 'r' && line[k + 2] == '-' && line[k + 3] == 'x';
      if (bCode) {
        (void)!write(STDERR_FILENO, "orv7: code ", 11);
        (void)!write(STDERR_FILENO, line, n);
      }
      n = 0;
    }
  }
  close(fd);
}

void OnFatalSignal(int nSignal, siginfo_t* pInfo, void* pContext) {
  char line[64] = "orv7: fatal signal ";
  size_t n = std::strlen(line);
  if (nSignal >= 10) line[n++] = static_cast<char>('0' + nSignal / 10);
  line[n++] = static_cast<char>('0' + nSignal % 10);
  line[n++] = '\n';
  (void)!write(STDERR_FILENO, line, n);
  if (pInfo) WriteHex("orv7: fault address ", reinterpret_cast<uintptr_t>(pInfo->si_addr));
#if defined(__x86_64__)
  if (pContext) {
    const mcontext_t& m = static_cast<const ucontext_t*>(pContext)->uc_mcontext;
    WriteHex("orv7: instruction ", static_cast<uintptr_t>(m.gregs[REG_RIP]));
    const uintptr_t sp = static_cast<uintptr_t>(m.gregs[REG_RSP]);
    WriteHex("orv7: stack ", sp);
    // The stack pointer of a faulting thread points into its own mapped stack.
    if (sp != 0 && (sp & 7) == 0) WriteHex("orv7: top of stack ", *reinterpret_cast<const uintptr_t*>(sp));
  }
#else
  (void)pContext;
#endif
  WriteCodeMappings();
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
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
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
