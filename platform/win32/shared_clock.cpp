// The simulated clock shared by processes that play together (ORV_SIM_CLOCK_SHARE): each
// process's frame waits at the end of its pump until every other living process of the file has
// ended the same shared step, so the simulated counters of all of them advance in one step,
// however the scheduler runs them. A process joins at the step it finds and leaves at its exit, at
// a signal (so an interrupted one can close however the others stand) or when the file is bad.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "win32/detail.h"
#include "win32/sim.h"

namespace {

constexpr uint32_t kMagic = 0x4b4c4353;  // "SCLK"
constexpr int kSlots = 32;

struct Slot {
  std::atomic<int32_t> nPid;
  // The shared step this process has ended (it waits for the step count to pass it).
  std::atomic<uint64_t> uEnded;
};

struct Shared {
  std::atomic<uint32_t> uMagic;
  std::atomic<uint32_t> uReserved;
  std::atomic<uint64_t> uStep;  // steps every process has ended
  Slot slots[kSlots];
};
static_assert(std::atomic<uint64_t>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free,
              "the shared counters work across processes only lock-free");

std::once_flag g_opened;
Shared* g_pShared = nullptr;
Slot* g_pSlot = nullptr;
std::atomic<bool> g_bLeft{false};
std::atomic<uint64_t> g_uLastStep{0};

// A process that no longer runs: gone, or a zombie its parent has not reaped yet.
bool Gone(int32_t nPid) {
  if (nPid <= 0) return true;
  if (kill(nPid, 0) != 0 && errno == ESRCH) return true;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", nPid);
  FILE* f = std::fopen(path, "r");
  if (!f) return true;
  char buf[256];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');  // the state follows the command's closing parenthesis
  return !p || p[1] != ' ' || p[2] == 'Z' || p[2] == 'X';
}

void Leave() {
  if (!g_pSlot || g_bLeft.exchange(true)) return;
  g_pSlot->nPid.store(0);
}

void Open() {
  const char* pszPath = std::getenv("ORV_SIM_CLOCK_SHARE");
  if (!pszPath || !*pszPath) return;
  const int fd = open(pszPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    win32detail::Report("shared clock \"%s\" cannot be opened: the clock runs alone", pszPath);
    return;
  }
  // Made by the first process (zero-filled is a valid empty table); its size is only ever this.
  struct stat st {};
  if (fstat(fd, &st) != 0 || (st.st_size != 0 && st.st_size != static_cast<off_t>(sizeof(Shared))) ||
      (st.st_size == 0 && ftruncate(fd, sizeof(Shared)) != 0)) {
    close(fd);
    win32detail::Report("shared clock \"%s\" is not a clock file: the clock runs alone", pszPath);
    return;
  }
  void* p = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return;
  auto* s = static_cast<Shared*>(p);
  uint32_t uZero = 0;
  if (!s->uMagic.compare_exchange_strong(uZero, kMagic) && uZero != kMagic) {
    munmap(p, sizeof(Shared));
    win32detail::Report("shared clock \"%s\" is not a clock file: the clock runs alone", pszPath);
    return;
  }
  const int32_t nSelf = static_cast<int32_t>(getpid());
  for (Slot& slot : s->slots) {
    int32_t nOld = slot.nPid.load();
    if ((nOld == 0 || (nOld != nSelf && Gone(nOld))) && slot.nPid.compare_exchange_strong(nOld, nSelf)) {
      // Joins at the step now running: the others do not wait for the steps before it.
      slot.uEnded.store(s->uStep.load());
      g_pShared = s;
      g_pSlot = &slot;
      std::atexit(Leave);
      win32detail::Report("shared clock \"%s\": joined at step %llu", pszPath,
                          static_cast<unsigned long long>(s->uStep.load()));
      return;
    }
  }
  munmap(p, sizeof(Shared));
  win32detail::Report("shared clock \"%s\" has no free place: the clock runs alone", pszPath);
}

}  // namespace

namespace win32detail {

void SharedClockStep(const std::atomic<int>& nSignal) {
  std::call_once(g_opened, Open);
  if (!g_pSlot || g_bLeft.load()) return;
  Shared& s = *g_pShared;
  const uint64_t uStep = s.uStep.load();
  g_pSlot->uEnded.store(uStep + 1);
  const int32_t nSelf = static_cast<int32_t>(getpid());
  timespec nap{0, 50000};
  // Whether a slow process still lives is read every 200 naps (10 ms), not at each.
  for (uint32_t uNap = 0;; ++uNap) {
    if (nSignal.load() != 0) {
      // Interrupted: it closes on its own steps from now on.
      Leave();
      return;
    }
    if (s.uStep.load() > uStep) {
      g_uLastStep.store(uStep + 1);
      return;
    }
    bool bAll = true;
    for (Slot& slot : s.slots) {
      const int32_t nPid = slot.nPid.load();
      if (nPid == 0 || nPid == nSelf) continue;
      if (slot.uEnded.load() > uStep) continue;
      if (uNap % 200 == 199 && Gone(nPid)) {
        int32_t nOld = nPid;
        slot.nPid.compare_exchange_strong(nOld, 0);
        continue;
      }
      bAll = false;
      break;
    }
    if (bAll) {
      uint64_t uExpected = uStep;
      s.uStep.compare_exchange_strong(uExpected, uStep + 1);
      g_uLastStep.store(uStep + 1);
      return;
    }
    nanosleep(&nap, nullptr);
  }
}

}  // namespace win32detail

namespace win32sim {
uint64_t GetSharedClockStep() { return g_pSlot && !g_bLeft.load() ? g_uLastStep.load() : 0; }
}  // namespace win32sim
