// Helpers for tests that run a loopback hub and child processes that connect to it.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "net/KelvNetUtil.h"

namespace hubtest {

// Starts the hub on a free port; writes its port as text to szPort. Returns the hub's pid, or -1.
inline pid_t StartHub(char (&szPort)[16]) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t hub = fork();
  if (hub < 0) return -1;
  if (hub == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    execl(ORV_P2PHUB, ORV_P2PHUB, "0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  FILE* pOut = fdopen(fds[0], "r");
  int nPort = 0;
  const bool bOk = std::fscanf(pOut, "port %d", &nPort) == 1;
  fclose(pOut);
  if (!bOk) {
    kill(hub, SIGKILL);
    waitpid(hub, nullptr, 0);
    return -1;
  }
  std::snprintf(szPort, sizeof(szPort), "%d", nPort);
  return hub;
}

inline void StopHub(pid_t hub) {
  kill(hub, SIGTERM);
  waitpid(hub, nullptr, 0);
}

// Forks a child that points ORV_STEAM_HUB at the hub, runs pfnPrepare (if any) and pfn, and exits with pfn's result.
inline pid_t Child(int (*pfn)(), const char* pszPort, void (*pfnPrepare)() = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (pfnPrepare) pfnPrepare();
    setenv("ORV_STEAM_HUB", pszPort, 1);
    _exit(pfn());
  }
  return pid;
}

// The child's exit code; -1 when it had to be killed after nMs, -2 when it did not exit normally.
inline int WaitExit(pid_t pid, uint64_t nMs) {
  int nStatus = 0;
  const uint64_t nStart = KelvTickMs64();
  while (waitpid(pid, &nStatus, WNOHANG) != pid) {
    if (KelvTickMs64() - nStart > nMs) {
      kill(pid, SIGKILL);
      waitpid(pid, &nStatus, 0);
      return -1;
    }
    usleep(1000);
  }
  return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -2;
}

}  // namespace hubtest
