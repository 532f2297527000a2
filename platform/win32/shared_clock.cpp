// The simulated clock shared by processes that play together (ORV_SIM_CLOCK_SHARE): each
// process's frame waits at the end of its pump until every other living process of the file has
// ended the same shared step, so the simulated counters of all of them advance in one step,
// however the scheduler runs them. A process joins at the step it finds and leaves at its exit, at
// a signal (so an interrupted one can close however the others stand) or when the file is bad.
//
// Mail between the processes travels outside the clock (the Steam stand-in's hub). A process whose
// mail link is up names its user in its slot, and at the end of each step it sends every other
// user of the file a mark of that step down the same link, after the step's mail; once the step
// has ended for all, a process waits until the mark of that step has come from every other linked
// process. So whatever a process sent in a step has reached the others before their next step
// begins, however fast the frames run; and since a message is known by the marks around it to
// belong to its sender's step, the receiver reads it only once it has ended that step itself
// (SharedClockMailStep), never in the same step when the sender ran a step ahead. A mark that does not come within kMarkWaitMs (a link or hub
// that drops it) lets the step go on with a "[win32] shared clock" line, and that process is not
// waited for again until a mark of its comes.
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
#include <limits>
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
  // The user its mail link carries (0: none), and the first step whose end sends its marks (a
  // step count: its peers wait for its marks once the steps every process ended reach it).
  std::atomic<uint64_t> uUser;
  std::atomic<uint64_t> uUserSince;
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

// This process's mail link: its user (0: none), how it sends a mark, and the first step count
// from which it waits for the others' marks. Set from any thread, under g_linkLock with the slot.
constexpr uint64_t kMarkWaitMs = 2000;
std::mutex g_linkLock;
std::atomic<uint64_t> g_uLinkUser{0};
std::atomic<void (*)(uint64_t, uint64_t)> g_pfnSendMark{nullptr};
std::atomic<uint64_t> g_uLinkSince{std::numeric_limits<uint64_t>::max()};

// The marks heard from each slot's process (kept for the pid that was in the slot when the mark
// came: a slot taken by another process starts again); bLate once its mark failed to come in time.
struct Heard {
  std::atomic<int32_t> nPid{0};
  std::atomic<uint64_t> uMark{0};
  std::atomic<bool> bLate{false};
};
Heard g_heard[kSlots];
uint64_t g_nLateMarks = 0;  // the window thread's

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
  g_pSlot->uUser.store(0);
  g_pSlot->nPid.store(0);
}

// Names the link's user in the slot (or none), from the next step on. Under g_linkLock.
void PublishLinkLocked() {
  if (!g_pSlot || g_bLeft.load()) return;
  const uint64_t uUser = g_uLinkUser.load();
  if (uUser == 0) {
    g_pSlot->uUser.store(0);
    return;
  }
  // The steps every process ended, read after the link was set: a step end of a peer that reads a
  // later count sees this slot's user, so its marks to this process start there.
  const uint64_t uSince = g_pShared->uStep.load() + 1;
  g_pSlot->uUserSince.store(uSince);
  g_pSlot->uUser.store(uUser);
  g_uLinkSince.store(uSince);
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
      slot.uUser.store(0);
      slot.uEnded.store(s->uStep.load());
      {
        std::lock_guard<std::mutex> lock(g_linkLock);
        g_pShared = s;
        g_pSlot = &slot;
        PublishLinkLocked();
      }
      std::atexit(Leave);
      win32detail::Report("shared clock \"%s\": joined at step %llu", pszPath,
                          static_cast<unsigned long long>(s->uStep.load()));
      return;
    }
  }
  munmap(p, sizeof(Shared));
  win32detail::Report("shared clock \"%s\" has no free place: the clock runs alone", pszPath);
}

// Sends this step's mark to every other linked user of the file (after the step's mail).
void SendMarks(uint64_t uMark) {
  const uint64_t uSelf = g_uLinkUser.load();
  void (*pfnSend)(uint64_t, uint64_t) = g_pfnSendMark.load();
  if (uSelf == 0 || pfnSend == nullptr) return;
  for (const Slot& slot : g_pShared->slots) {
    if (&slot == g_pSlot || slot.nPid.load() == 0) continue;
    const uint64_t uUser = slot.uUser.load();
    if (uUser != 0 && uUser != uSelf) pfnSend(uUser, uMark);
  }
}

uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// Once step uStep + 1 has ended for all: waits until every other linked process's mark of it has
// come (its mail of the step came before it), or that process has gone, or kMarkWaitMs.
void AwaitMarks(uint64_t uStep, const std::atomic<int>& nSignal) {
  const uint64_t uSelf = g_uLinkUser.load();
  if (uSelf == 0 || g_uLinkSince.load() > uStep) return;
  const int32_t nSelf = static_cast<int32_t>(getpid());
  timespec nap{0, 50000};
  const uint64_t nStartMs = NowMs();
  for (uint32_t uNap = 0;; ++uNap) {
    if (nSignal.load() != 0) return;
    const bool bLook = uNap % 200 == 199;  // every 10 ms: gone processes and the time
    const bool bOver = bLook && NowMs() - nStartMs >= kMarkWaitMs;
    bool bAll = true;
    for (int i = 0; i < kSlots; ++i) {
      Slot& slot = g_pShared->slots[i];
      const int32_t nPid = slot.nPid.load();
      if (nPid == 0 || nPid == nSelf) continue;
      const uint64_t uUser = slot.uUser.load();
      if (uUser == 0 || uUser == uSelf || slot.uUserSince.load() > uStep) continue;
      Heard& heard = g_heard[i];
      const bool bHeard = heard.nPid.load() == nPid;
      if (bHeard && heard.uMark.load() > uStep) continue;
      if (bHeard && heard.bLate.load()) continue;
      if (bLook && Gone(nPid)) continue;
      if (bOver) {
        // Not waited for again until a mark of its comes.
        if (!bHeard) {
          heard.uMark.store(0);
          heard.nPid.store(nPid);
        }
        heard.bLate.store(true);
        ++g_nLateMarks;
        if ((g_nLateMarks & (g_nLateMarks - 1)) == 0)
          win32detail::Report("shared clock: no mark of step %llu from user %llu after %llu ms: the step goes on (%llu late)",
                              static_cast<unsigned long long>(uStep + 1), static_cast<unsigned long long>(uUser),
                              static_cast<unsigned long long>(kMarkWaitMs),
                              static_cast<unsigned long long>(g_nLateMarks));
        continue;
      }
      bAll = false;
    }
    if (bAll) return;
    nanosleep(&nap, nullptr);
  }
}

}  // namespace

namespace win32detail {

void SetSharedClockMailLink(uint64_t uUser, void (*pfnSendMark)(uint64_t uTo, uint64_t uStep)) {
  std::lock_guard<std::mutex> lock(g_linkLock);
  g_pfnSendMark.store(uUser != 0 ? pfnSendMark : nullptr);
  g_uLinkUser.store(pfnSendMark != nullptr ? uUser : 0);
  PublishLinkLocked();
}

void SharedClockMarkCame(uint64_t uFrom, uint64_t uStep) {
  if (uFrom == 0) return;
  Shared* pShared = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_linkLock);
    pShared = g_pShared;
  }
  if (pShared == nullptr) return;
  for (int i = 0; i < kSlots; ++i) {
    const Slot& slot = pShared->slots[i];
    if (slot.uUser.load() != uFrom) continue;
    const int32_t nPid = slot.nPid.load();
    Heard& heard = g_heard[i];
    if (heard.nPid.load() != nPid) {
      heard.uMark.store(0);
      heard.nPid.store(nPid);
    }
    if (uStep > heard.uMark.load()) heard.uMark.store(uStep);
    heard.bLate.store(false);
  }
}

uint64_t SharedClockMailStep(uint64_t uFrom) {
  if (uFrom == 0 || g_uLinkUser.load() == 0) return 0;
  Shared* pShared = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_linkLock);
    pShared = g_bLeft.load() ? nullptr : g_pShared;
  }
  if (pShared == nullptr) return 0;
  for (int i = 0; i < kSlots; ++i) {
    const Slot& slot = pShared->slots[i];
    if (slot.uUser.load() != uFrom) continue;
    const Heard& heard = g_heard[i];
    if (heard.nPid.load() != slot.nPid.load() || heard.bLate.load()) return 0;
    const uint64_t uMark = heard.uMark.load();
    return uMark != 0 ? uMark + 1 : 0;
  }
  return 0;
}

void SharedClockStep(const std::atomic<int>& nSignal) {
  std::call_once(g_opened, Open);
  if (!g_pSlot || g_bLeft.load()) return;
  Shared& s = *g_pShared;
  const uint64_t uStep = s.uStep.load();
  SendMarks(uStep + 1);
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
      AwaitMarks(uStep, nSignal);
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
      AwaitMarks(uStep, nSignal);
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
