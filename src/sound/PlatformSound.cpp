/*
 * Brings up the audio kit on top of an XAudio2 engine and supplies the sound manager's platform
 * parts. SoundStartup runs in a fixed order: the file layer first, then the engine and its
 * wrapper, then the kit library that is handed that wrapper, and the manager's own Initialize
 * last. Each allocator is set before the initialise call that follows it. The remaining entry
 * points reach the wrapper through the current manager and do nothing, or give null, when there is
 * none.
 */
#include "sound/PlatformSound.h"

#include <cstdio>
#include <cstring>

#include "audiokit/audiokit.h"
#include "sound/XAudio2Brix.h"

namespace {
// The text lives in one buffer per thread, so it holds until the same thread's next error;
// anything past 511 characters is cut.
const char* KitError(const char* pszMessage, uint32_t uParam1, uint32_t uParam2) {
  static thread_local char s_buf[512];
  std::snprintf(s_buf, sizeof(s_buf), "%s (%u, %u)", pszMessage ? pszMessage : "", uParam1, uParam2);
  return s_buf;
}

void* KitAlloc(void*, uint32_t uSize) { return ::operator new(uSize); }
void KitFree(void*, void* p) { ::operator delete(p); }

void ReplaceFirst(std::string* s, const char* pszFrom, const char* pszTo) {
  const size_t n = s->find(pszFrom);
  if (n != std::string::npos) s->replace(n, std::strlen(pszFrom), pszTo);
}

// True when a backslash path could name something outside the data folder.
bool LeavesDataFolder(const std::string& s) {
  if (s.empty()) return false;
  if (s[0] == '\\') return true;                                                    // rooted
  // OR with 0x20 folds the case, so 'C' (0x43) compares as 'c' (0x63).
  if (s.size() >= 2 && s[1] == ':' && ((s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z')) return true;  // drive
  size_t nStart = 0;
  for (;;) {
    size_t nEnd = s.find('\\', nStart);
    const std::string part = s.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
    if (part == ".." || (part.size() > 2 && part.compare(part.size() - 3, 3, ":..") == 0)) return true;
    if (nEnd == std::string::npos) return false;
    nStart = nEnd + 1;
  }
}
}  // namespace

CSound::~CSound() {
  delete m_pXAudio2;
  m_pXAudio2 = nullptr;
}

void CSound::Update() {
  if (m_pXAudio2) m_pXAudio2->Recover();
  COrv7Sound::Update();
}

int32_t CSound::PlatformShutdown() {
  audiokit::Finalize();
  audiokit::FsFinalize();
  return -1;
}

void CSound::ResolvePath(std::string* pOut, const char* pszIn) {
  if (!pOut) return;
  pOut->clear();
  pOut->reserve(260);
  if (!pszIn) return;
  std::string s(pszIn);
  ReplaceFirst(&s, "sim:", "game:\\");
  ReplaceFirst(&s, "disk:", "game:\\");
  // The folder check splits on backslashes only, so the slashes have to be turned before it.
  // "disk:/x" becomes "game:\\x", whose rest "\x" counts as rooted, and the result stays empty.
  for (char& c : s)
    if (c == '/') c = '\\';
  // The device prefix is the data folder; what follows it must stay inside.
  const std::string rest = s.compare(0, 6, "game:\\") == 0 ? s.substr(6) : s;
  if (LeavesDataFolder(rest)) return;
  *pOut = std::move(s);
}

void CSound::CheckAudioDevice() {
  auto* p = dynamic_cast<CSound*>(GetSoundManager());
  if (p && p->m_pXAudio2) p->m_pXAudio2->CheckDeviceCount();
}

XAudio2Brix* GetXAudio2Brix() {
  auto* p = dynamic_cast<CSound*>(GetSoundManager());
  return p ? p->m_pXAudio2 : nullptr;
}

int32_t SoundStartup() {
  CSound* pSound = new CSound();
  audiokit::SetErrorCallback(KitError);

  audiokit::SetFsAllocator(KitAlloc, KitFree, nullptr);
  audiokit::FsConfig fs;
  fs.nThreadModel = 0;
  fs.nBinders = 16;
  fs.nLoaders = 16;
  fs.nGroupLoaders = 2;
  fs.nStdioHandles = 16;
  fs.nInstallers = 0;
  fs.nBinds = 16;
  fs.nOpenFiles = 16;
  fs.nMaxPath = 256;
  audiokit::FsInitialize(fs);

  audiokit::LibraryConfig config;
  config.nThreadModel = 0;
  config.fServerFrequency = 60.0f;
  const int32_t kValues[14] = {1, 143, 32, 16, 143, 286, 572, 8, 1200, 1, 0, 0, 0, 0};
  std::memcpy(config.anValues, kValues, sizeof(kValues));
  config.fMixerFrequency = 60.0f;
  config.nBuses = 6;
  config.nOutputRate = 48000;
  const int32_t kStreamMixer[8] = {60, 1, 0, 2, 48000, 6, 48000, 0};
  std::memcpy(config.anStreamMixer, kStreamMixer, sizeof(kStreamMixer));
  audiokit::SetAllocator(KitAlloc, KitFree, nullptr);

  IXAudio2* pEngine = nullptr;
  // COM must already be initialised on the calling thread, otherwise creation fails and the
  // start-up returns 0 with m_pXAudio2 still null.
  if (FAILED(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                              reinterpret_cast<void**>(&pEngine))) ||
      !pEngine)
    return 0;
  if (FAILED(pEngine->Initialize(0, XAUDIO2_ANY_PROCESSOR))) {
    pEngine->Release();
    return 0;
  }
  pSound->m_pXAudio2 = new XAudio2Brix(pEngine);
  audiokit::Initialize(pSound->m_pXAudio2, config);
  audiokit::SetTimeValue(0.2f);
  return pSound->Initialize(12, 5, 6);
}
