// The lock-free queue and a mutex-guarded deque behind one push/pop shape, for the queue benches
// and the pair runner's queue rows.
#pragma once

#include <deque>
#include <mutex>

#include "core/lockfree/LfQueue.h"

namespace benchqueue {

struct LfAdapter {
  LfQueue* q = nullptr;
  LfAdapter() {
    LfCreateParams p{};
    p.uSize = kLfCreateParamsSize;
    p.nBlockSize = 256;
    LfQueueCreate(&p, &q);
  }
  ~LfAdapter() { LfQueueDestroy(q); }
  LfAdapter(const LfAdapter&) = delete;
  LfAdapter& operator=(const LfAdapter&) = delete;
  void Push(void* v) { LfQueuePush(q, v); }
  bool Pop(void*& v) { return LfQueuePop(q, &v) == 0; }
};

struct MutexAdapter {
  std::mutex m;
  std::deque<void*> d;
  void Push(void* v) {
    std::lock_guard<std::mutex> lk(m);
    d.push_back(v);
  }
  bool Pop(void*& v) {
    std::lock_guard<std::mutex> lk(m);
    if (d.empty()) return false;
    v = d.front();
    d.pop_front();
    return true;
  }
};

}  // namespace benchqueue
