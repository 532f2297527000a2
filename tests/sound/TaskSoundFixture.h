// The real sound manager with task list 0 and a sound parameter block; the frame step is the
// game's 60 Hz while a test runs.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SoundTestFixture.h"
#include "core/Clock.h"
#include "sound/SoundParams.h"
#include "sound/TaskObject.h"

namespace soundtest {

class TaskSoundFixture : public SoundFixture {
protected:
  void SetUp() override {
    SoundFixture::SetUp();
    m_params.assign(COrv7SoundParams::kMinSize, 0);
    m_fSavedDelta = ORV::CGlobalTimer::GetInstance().m_fFrameDelta;
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f / 60.0f;
  }
  void TearDown() override {
    COrv7TaskList::Destroy(0);
    FreeSoundParams();
    ORV::CGlobalTimer::GetInstance().m_fFrameDelta = m_fSavedDelta;
    SoundFixture::TearDown();
  }
  // Publishes the block as Put filled it, then makes task list 0 with these entry counts.
  void StartTasks(uint32_t n80, uint32_t n112, uint32_t n176, uint32_t n304) {
    PublishSoundParams(COrv7SoundParams::Create(m_params.data(), m_params.size()));
    ASSERT_NE(GetSoundParams(), nullptr);
    ASSERT_TRUE(COrv7TaskList::Create(0, n80, n112, n176, n304, 0, 0, 0));
    m_pList = COrv7TaskList::Get(0);
  }
  void Put(size_t at, float f) { std::memcpy(m_params.data() + at, &f, 4); }
  // Frames of the task list and the sound manager.
  void Step(int n) {
    for (int i = 0; i < n; ++i) {
      m_pList->Sweep();
      m_pSound->Update();
    }
  }

  std::vector<uint8_t> m_bank, m_params;
  COrv7TaskList* m_pList = nullptr;
  float m_fSavedDelta = 0.0f;
};

}  // namespace soundtest
