// The runtime rows: each hot path beside its peer, doing the same work a unit.
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "../runtime/QueueAdapters.h"
#include "PairRunner.h"
#include "Rows.h"
#include "core/NameHash.h"
#include "core/ProgramHeap.h"
#include "core/lockfree/LfQueue.h"
#include "core/lockfree/LfStack.h"
#include "engine/draw/CoreRequests.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/RequestManager.h"

namespace bench {

namespace {

template <class T>
inline void Keep(T const& v) {
  asm volatile("" : : "r,m"(v) : "memory");
}

// ---- stack: every thread pushes one item and pops one, `units` times.
struct LockedVector {
  std::mutex lock;
  std::vector<void*> items;
  void Push(void* p) {
    std::lock_guard<std::mutex> g(lock);
    items.push_back(p);
  }
  bool Pop(void** pp) {
    std::lock_guard<std::mutex> g(lock);
    if (items.empty()) return false;
    *pp = items.back();
    items.pop_back();
    return true;
  }
};

Row StackRow(int threads) {
  struct State {
    LfStack* stack = nullptr;
    LockedVector* vector = nullptr;
  };
  auto st = std::make_shared<State>();
  Row r;
  r.name = "lock-free stack, push + pop";
  r.peer = "mutex + std::vector";
  r.threads = threads;
  r.goal = threads == 4 ? 1.5 : 0;
  r.targetMs = threads > 1 ? 1 : 3;  // short: more of a loaded machine's samples keep their cores
  r.unit = "pair";
  r.project.prepare = [st](uint64_t) { LfStackCreate(nullptr, &st->stack); };
  r.project.work = [st](int, uint64_t n) {
    void* v = &v;
    for (uint64_t i = 0; i < n; ++i) {
      LfStackPush(st->stack, v);
      Keep(LfStackPop(st->stack, &v));
    }
  };
  r.project.finish = [st] { LfStackDestroy(st->stack); };
  r.peerSide.prepare = [st](uint64_t) { st->vector = new LockedVector(); };
  r.peerSide.work = [st](int, uint64_t n) {
    void* v = &v;
    for (uint64_t i = 0; i < n; ++i) {
      st->vector->Push(v);
      Keep(st->vector->Pop(&v));
    }
  };
  r.peerSide.finish = [st] { delete st->vector; };
  return r;
}

// ---- queue: P producers push `units` items between them, P consumers poll them off.
using benchqueue::LfAdapter;
using benchqueue::MutexAdapter;

// Consumers count what they pop on one shared word and stop at the total (bCounted), or stop at
// their first failed pop after every producer is done.
template <class Q>
Side QueueSide(int producers, bool bCounted) {
  struct State {
    std::unique_ptr<Q> q;
    std::atomic<uint64_t> consumed{0};
    std::atomic<int> producing{0};
    std::atomic<uint64_t> sum{0};
    uint64_t units = 0;
  };
  auto st = std::make_shared<State>();
  Side s;
  s.prepare = [st, producers](uint64_t n) {
    st->q = std::make_unique<Q>();
    st->consumed = 0;
    st->producing = producers;
    st->sum = 0;
    st->units = n;
  };
  s.work = [st, producers, bCounted](int i, uint64_t n) {
    Q& q = *st->q;
    if (i >= producers) {
      const int p = i - producers;
      for (uint64_t k = p; k < n; k += producers) q.Push(reinterpret_cast<void*>(k + 1));
      st->producing.fetch_sub(1, std::memory_order_release);
      return;
    }
    uint64_t sum = 0;
    void* v;
    if (bCounted) {
      while (st->consumed.load(std::memory_order_relaxed) < n) {
        if (q.Pop(v)) {
          sum += reinterpret_cast<uintptr_t>(v);
          st->consumed.fetch_add(1, std::memory_order_relaxed);
        }
      }
    } else {
      for (;;) {
        if (q.Pop(v)) {
          sum += reinterpret_cast<uintptr_t>(v);
        } else if (st->producing.load(std::memory_order_acquire) == 0) {
          if (!q.Pop(v)) break;
          sum += reinterpret_cast<uintptr_t>(v);
        }
      }
    }
    st->sum.fetch_add(sum);
  };
  s.finish = [st] {
    const uint64_t n = st->units;
    if (st->sum.load() != n * (n + 1) / 2) {
      std::fprintf(stderr, "queue row: items lost\n");
      std::abort();
    }
    st->q.reset();
  };
  return s;
}

Row QueueRow(int producers, bool bCounted) {
  Row r;
  r.name = bCounted ? "lock-free queue, P producers + P consumers, popped items counted"
                    : "lock-free queue, P producers + P consumers, run to empty";
  r.name.replace(r.name.find('P'), 1, std::to_string(producers));
  r.name.replace(r.name.find('P'), 1, std::to_string(producers));
  r.peer = "mutex + std::deque";
  r.threads = 2 * producers;
  r.goal = producers == 4 && bCounted ? 2.0 : 0;
  r.targetMs = 2;
  r.unit = "item";
  r.project = QueueSide<LfAdapter>(producers, bCounted);
  r.peerSide = QueueSide<MutexAdapter>(producers, bCounted);
  return r;
}

// ---- request arena: 16-byte requests built and appended to the frame's list, a frame of 1,000.
constexpr int kFrameRequests = 1000;

struct Engine {
  Engine() {
    QX::EngineMemory::Get().Initialize(0x4000000);
    QX::Draw::RequestManager::DrawSystemStart();
    QX::Draw::RequestManager::Get().InitArena(16u << 20);
  }
};

// nPeerStep: the block the peer takes for a request, 16 bytes (the request's size) or the arena's
// own step of 128 bytes, so both walk the same memory. bScoped: each request built under a
// RequestBuildScope, as the engine's builders hold one around allocation and queueing; otherwise
// the two bare calls.
Row ArenaRow(size_t nPeerStep, bool bScoped) {
  Row r;
  r.name = bScoped ? "request arena, 16-byte request built and appended in the builder's scope"
                   : "request arena, 16-byte request built and appended (two bare calls)";
  r.peer = nPeerStep == 16 ? "std::pmr::monotonic_buffer_resource"
                           : "std::pmr::monotonic_buffer_resource, 128-byte blocks";
  r.goal = nPeerStep == 16 && !bScoped ? 1.0 : 0;
  r.unit = "request";
  r.project.prepare = [](uint64_t) { static Engine s_engine; };
  // The two forms are separate loops, so that neither reads which one it is on every request.
  if (bScoped) {
    r.project.work = [](int, uint64_t n) {
      using namespace QX::Draw;
      RequestManager& m = RequestManager::Get();
      for (uint64_t done = 0; done < n; done += kFrameRequests) {
        for (int i = 0; i < kFrameRequests; ++i) {
          void* p;
          RequestBuildScope g;
          if (QxDrawAllocRequest(16, &p) != 0) m.SetOverflow();
          m.Append(new (p) RequestNop());
        }
        m.DropFrame();
      }
    };
  } else {
    r.project.work = [](int, uint64_t n) {
      using namespace QX::Draw;
      RequestManager& m = RequestManager::Get();
      for (uint64_t done = 0; done < n; done += kFrameRequests) {
        for (int i = 0; i < kFrameRequests; ++i) {
          void* p;
          if (QxDrawAllocRequest(16, &p) != 0) m.SetOverflow();
          m.Append(new (p) RequestNop());
        }
        m.DropFrame();
      }
    };
  }
  auto buffer = std::make_shared<std::vector<unsigned char>>(1 << 20);
  r.peerSide.work = [buffer, nPeerStep](int, uint64_t n) {
    using namespace QX::Draw;
    for (uint64_t done = 0; done < n; done += kFrameRequests) {
      std::pmr::monotonic_buffer_resource arena(buffer->data(), buffer->size());
      IRequestBase* pTail = new (arena.allocate(nPeerStep, 16)) RequestNop();
      for (int i = 0; i < kFrameRequests; ++i) {
        auto* p = new (arena.allocate(nPeerStep, 16)) RequestNop();
        pTail->SetNext(p);
        pTail = p;
      }
      Keep(pTail);
    }
  };
  return r;
}

// ---- heap: a block allocated and freed, `units` times a thread.
Row HeapRow(int threads, size_t bytes, double goal) {
  Row r;
  r.name = "program heap, alloc + free of " + std::to_string(bytes) + " B";
  r.peer = "glibc malloc";
  r.threads = threads;
  r.goal = goal;
  r.targetMs = threads > 1 ? 1 : 3;
  r.unit = "pair";
  r.project.work = [bytes](int, uint64_t n) {
    CProgramHeap& heap = GetProgramHeap();
    for (uint64_t i = 0; i < n; ++i) {
      void* p = heap.Alloc(bytes);
      Keep(p);
      heap.Free(p);
    }
  };
  r.peerSide.work = [bytes](int, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      void* p = std::malloc(bytes);
      Keep(p);
      std::free(p);
    }
  };
  return r;
}

// ---- name hash: 64 names of the row's length, in turn.
Row HashRow(size_t length, double goal) {
  auto names = std::make_shared<std::vector<std::string>>();
  uint32_t seed = 12345;
  for (int i = 0; i < 64; ++i) {
    std::string s;
    for (size_t c = 0; c < length; ++c) {
      seed = seed * 214013u + 2531011u;
      s.push_back(static_cast<char>('a' + ((seed >> 16) & 0x7FFF) % 26));
    }
    names->push_back(s);
  }
  Row r;
  r.name = "name hash, " + std::to_string(length) + " B";
  r.peer = "zlib crc32";
  r.goal = goal;
  r.unit = "name";
  r.project.work = [names](int, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) Keep(CalcCrc32((*names)[i & 63].c_str()));
  };
  r.peerSide.work = [names](int, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) {
      const std::string& s = (*names)[i & 63];
      Keep(crc32(0L, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    }
  };
  return r;
}

}  // namespace

std::vector<Row> RuntimeRows() {
  std::vector<Row> rows;
  for (int t : {1, 2, 4}) rows.push_back(StackRow(t));
  rows.push_back(QueueRow(4, true));
  rows.push_back(QueueRow(4, false));
  rows.push_back(ArenaRow(16, false));
  rows.push_back(ArenaRow(128, false));
  rows.push_back(ArenaRow(16, true));
  rows.push_back(HeapRow(1, 256, 1.0));
  rows.push_back(HeapRow(4, 1024, 0.8));
  rows.push_back(HashRow(8, 1.0));
  return rows;
}

}  // namespace bench
