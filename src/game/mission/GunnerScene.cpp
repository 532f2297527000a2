/*
 * Owns the single global gunner scene and runs the plain timeline of the base class. Each step
 * moves one frame in the speed's direction and works out the section from the frame. Taking a
 * frame does the same and also sets the end flag.
 */
#include "game/mission/GunnerScene.h"

namespace {
COrv7GunnerScene::Maker g_pfnMaker = nullptr;
COrv7GunnerScene* g_pScene = nullptr;
}  // namespace

void COrv7GunnerScene::SetMaker(Maker pfnMaker) { g_pfnMaker = pfnMaker; }

// The former scene is deleted first, so pointers to it are dead after this call.
COrv7GunnerScene* COrv7GunnerScene::Create() {
  Destroy();
  g_pScene = g_pfnMaker ? g_pfnMaker() : nullptr;
  if (!g_pScene) g_pScene = new COrv7GunnerScene();
  return g_pScene;
}

COrv7GunnerScene* COrv7GunnerScene::Get() { return g_pScene; }

void COrv7GunnerScene::Destroy() {
  delete g_pScene;
  g_pScene = nullptr;
}

int32_t COrv7GunnerScene::GetSection() const {
  // With no table the sought section counts as reached, so a seek ends without a step.
  if (m_sectionStarts.empty()) return m_bSeeking ? m_nSeekTarget : m_nSection;
  return m_nSection;
}

bool COrv7GunnerScene::StepPlayerFrame() {
  if (m_fSpeed < 0.0f) {
    if (m_nFrame <= 0) return false;
    --m_nFrame;
  } else {
    if (m_nFrameCount > 0 && m_nFrame >= m_nFrameCount) return false;
    ++m_nFrame;
  }
  if (!m_sectionStarts.empty()) {
    int32_t nSection = 1;
    // The last start passed wins, so starts must ascend: with 0, 100 and 250, frame 120 is in
    // section 2.
    for (size_t i = 0; i < m_sectionStarts.size(); ++i)
      if (m_nFrame >= m_sectionStarts[i]) nSection = static_cast<int32_t>(i) + 1;
    m_nSection = nSection;
  }
  return true;
}

void COrv7GunnerScene::TakeFrame() {
  if (!StepPlayerFrame()) m_bEnded = true;
  // The flag is set on reaching the last frame, not on the next try.
  if (m_nFrameCount > 0 && m_nFrame >= m_nFrameCount) m_bEnded = true;
}

int32_t COrv7GunnerScene::FindObjectName(int32_t nSection, NameHash uName) const {
  if (nSection < 1 || static_cast<size_t>(nSection) > m_sectionNames.size()) return 0;
  const std::vector<NameHash>& names = m_sectionNames[static_cast<size_t>(nSection) - 1];
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == uName) return static_cast<int32_t>(i) + 1;
  return 0;
}
