#include "sound/Sound.h"

#include <cstdio>

#include "win32/misc.h"

namespace {
COrv7Sound* g_pSound = nullptr;
XAudio2Brix g_audio;
}  // namespace

void COrv7Sound::Pause(uint32_t nReason) {
  if (nReason < 32) m_nPauseReasons |= 1u << nReason;
}
void COrv7Sound::Resume(uint32_t nReason) {
  if (nReason < 32) m_nPauseReasons &= ~(1u << nReason);
}
void COrv7Sound::Update() {}

COrv7Sound* GetSoundManager() { return g_pSound; }
void SetSoundManager(COrv7Sound* pSound) { g_pSound = pSound; }

void StartSound() {
  if (!g_pSound) g_pSound = new COrv7Sound();
}

void ShutdownSound() {
  delete g_pSound;
  g_pSound = nullptr;
}

void XAudio2Brix::SetMasterVolume(float fVolume) {
  if (fVolume != m_fVolume) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "XAudio2Brix: master volume %.1f\n", static_cast<double>(fVolume));
    OutputDebugStringA(buf);
  }
  m_fVolume = fVolume;
}
void XAudio2Brix::CheckDevice() {}

XAudio2Brix* GetXAudio2Brix() { return &g_audio; }
