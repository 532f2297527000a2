// The effect library set up in a block of its own for one test, torn down after.
#pragma once
#include <cstdint>
#include <memory>

#include "effector/EffectLibrary.h"
#include "effector/Worker.h"

namespace effecttest {

class ScopedEffectLibrary {
public:
  ScopedEffectLibrary() : m_nSize(Effector::CLibrary::GetArenaSize()), m_pBlock(new uint8_t[m_nSize]) {
    m_bOwn = Effector::CLibrary::SetUp(m_pBlock.get(), m_nSize);
  }
  ~ScopedEffectLibrary() {
    if (m_bOwn) Effector::CLibrary::TearDown();
  }
  ScopedEffectLibrary(const ScopedEffectLibrary&) = delete;
  ScopedEffectLibrary& operator=(const ScopedEffectLibrary&) = delete;
  bool IsOwn() const { return m_bOwn; }
  Effector::CWorker& Worker() const { return *Effector::CWorker::Get(); }

private:
  uint32_t m_nSize;
  std::unique_ptr<uint8_t[]> m_pBlock;
  bool m_bOwn = false;
};

}  // namespace effecttest
