// Voice packets from peers into a joined member's voice chat, and the Steam stand-in's
// DecompressVoice on the raw input. Records of {link (low 2 bits: member 0, 2, 3 or an unknown
// node; bit 2: voice off), length (2)} and the payload; every fourth record ends an update.
// Decoded output stays inside each 22000-byte buffer, at most 3 buffers a member are queued and
// at most one packet is sent an update.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../tests/net/VoiceChatFixture.h"
#include "steam/content.h"

using namespace voicetest;

namespace {
EngineAudio* g_pAudio = nullptr;
IKelvVoiceAudio* TheAudio() { return g_pAudio; }

void Check(bool b) {
  if (!b) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // The decoder alone, with a guard past the buffer.
  std::vector<uint8_t> pcm(kVoicePcmBytes + 16, 0xEE);
  uint32_t nOut = 0;
  if (SteamUser()->DecompressVoice(pData, uint32_t(nSize), pcm.data(), kVoicePcmBytes, &nOut, kVoiceRate) ==
      k_EVoiceResultOK)
    Check(nOut <= kVoicePcmBytes);
  for (size_t i = kVoicePcmBytes; i < pcm.size(); ++i) Check(pcm[i] == 0xEE);

  EngineAudio audio;
  g_pAudio = &audio;
  KelvSetVoiceAudioSource(TheAudio);
  {
    Room r(4);
    if (!r.StartAll()) std::abort();
    r.Frame();
    static const uint16_t kNodes[4] = {NodeOf(0), NodeOf(2), NodeOf(3), 31000};
    size_t at = 0;
    int nRecords = 0;
    while (at + 3 <= nSize && nRecords < 256) {
      const uint8_t b = pData[at];
      uint32_t n = uint32_t(pData[at + 1]) | uint32_t(pData[at + 2]) << 8;
      at += 3;
      if (n > nSize - at) n = uint32_t(nSize - at);
      if (n > kVoicePacketSize) n = kVoicePacketSize;
      r.Chat(1).SetVoiceOnMask((b & 4) != 0 ? 0 : 0xFFFF);
      r.members[1]->link->Deliver(pData + at, n, kNodes[b & 3]);
      at += n;
      if (++nRecords % 4 == 0) {
        r.Update(1);
        Check(r.Chat(1).GetLastSends() <= 1);
        Check(r.Chat(1).GetLastDecoded() < kVoiceDecodeLimit + kVoiceDataMax);
        for (int s = 0; s < 4; ++s) Check(r.Chat(1).BuffersInUse(s) <= 3);
        g_nNowMs += 33;
      }
    }
    r.Update(1);
    xaudio2sim::RunPass(11000);
  }
  KelvSetVoiceAudioSource(nullptr);
  g_pAudio = nullptr;
  return 0;
}
