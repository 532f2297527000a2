// A cue sheet from arbitrary bytes: the reader and the kit's loaded sheet, every cue read back;
// then the first cues played on a started kit for a second of server steps at 60 Hz: a playback's
// time stays between 0 and the cue's length (a cue without a length loops), its status one of the
// kit's, and the voices all come back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audiokit/audiokit.h"
#include "audiokit/cuesheet.h"
#include "com/com.h"
#include "xaudio2/xaudio2.h"

namespace {

// The kit started once on the engine stand-in, which lives as long as the process.
IXAudio2* g_pEngine = nullptr;

bool StartKit() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IXAudio2*& p = g_pEngine;
  if (FAILED(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, reinterpret_cast<void**>(&p))))
    return false;
  if (p->Initialize(0, XAUDIO2_ANY_PROCESSOR) != S_OK) return false;
  audiokit::LibraryConfig config;
  return audiokit::Initialize(p, config);
}

void Play(const audiokit::Sheet* s, const std::vector<audiokit::CueDesc>& cues) {
  static const bool s_bKit = StartKit();
  if (!s_bKit) __builtin_trap();
  audiokit::VoicePool* pool = audiokit::CreateVoicePool(1, 2, 2, 48000, false);
  audiokit::Player* a = audiokit::CreatePlayer(0);
  audiokit::SetPlayerGroup(a, 1);
  for (size_t i = 0; i < cues.size() && i < 3; ++i) {
    audiokit::CueInfo info{};
    audiokit::GetCueInfo(s, cues[i].nId, &info);
    audiokit::SetCue(a, s, cues[i].nId);
    const audiokit::PlaybackId id = audiokit::Start(a);
    for (int f = 0; f < 60; ++f) {
      audiokit::ExecuteMain();
      const int64_t t = audiokit::GetTime(a);
      if (t < -1 || (info.uLengthMs > 0 && t > static_cast<int64_t>(info.uLengthMs))) __builtin_trap();
      const int32_t st = audiokit::GetPlaybackStatus(id);
      if (st < audiokit::kPlaybackPreparing || st > audiokit::kPlaybackRemoved) __builtin_trap();
      if (audiokit::GetPlayingCount(s, cues[i].nId) < 0) __builtin_trap();
    }
    audiokit::Stop(a);
    audiokit::ExecuteMain();
  }
  audiokit::DestroyPlayer(a);
  int32_t nUsed = 0, nLimit = 0;
  audiokit::GetVoicePoolUsage(pool, &nUsed, &nLimit);
  if (nUsed != 0) __builtin_trap();
  audiokit::DestroyVoicePool(pool);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  std::vector<audiokit::CueDesc> cues;
  const bool bOk = audiokit::ReadCueSheet(pData, uSize, &cues);
  if (!bOk && !cues.empty()) __builtin_trap();
  audiokit::Sheet* s = audiokit::LoadSheetFromMemory(pData, static_cast<uint32_t>(uSize));
  if ((s != nullptr) != bOk) __builtin_trap();
  volatile size_t uSum = 0;
  for (const audiokit::CueDesc& c : cues) {
    audiokit::CueInfo info{};
    if (!audiokit::GetCueInfo(s, c.nId, &info)) __builtin_trap();
    if (audiokit::GetCueIdByName(s, c.name.c_str()) != c.nId) __builtin_trap();
    uSum = uSum + std::strlen(info.pszName) + static_cast<size_t>(info.uLengthMs) + static_cast<size_t>(info.nLimit) +
           (info.fMin3D <= info.fMax3D ? 1u : 0u);
  }
  // Written back (names may share bytes in the input), a good sheet reads as the same cues.
  if (bOk) {
    const std::vector<uint8_t> again = audiokit::WriteCueSheet(cues);
    std::vector<audiokit::CueDesc> back;
    if (!audiokit::ReadCueSheet(again.data(), again.size(), &back) || back.size() != cues.size()) __builtin_trap();
    for (size_t i = 0; i < back.size(); ++i)
      if (back[i].nId != cues[i].nId || back[i].name != cues[i].name) __builtin_trap();
  }
  if (s != nullptr) Play(s, cues);
  audiokit::ReleaseSheet(s);
  return 0;
}
