// The effect library set up in a block of its own for one test, torn down after; with the
// view scope also camera 0 at the identity view with no frustum planes, so every effect is in
// view (the camera set is put back after).
#pragma once
#include <cstdint>
#include <memory>

#include "effector/EffectLibrary.h"
#include "effector/Worker.h"
#include "render/CameraSet.h"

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

class ScopedEffectView : public ScopedEffectLibrary {
public:
  ScopedEffectView() : m_saved(COrv7CameraSet::GetInstance()) {
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    set.m_aCameras[0].mtxView.SetIdentity();
    ClearFrustums(set);
  }
  ~ScopedEffectView() { COrv7CameraSet::GetInstance() = m_saved; }

private:
  COrv7CameraSet m_saved;
};

}  // namespace effecttest
