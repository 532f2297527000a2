// The streamed side of the sound manager: stream-bank slots over bound archives, cue playlists fed
// on the kit's thread, and the bar-synchronised channel switch of the stream records.
#pragma once
#include <cstdint>
#include <string>

#include "sound/SoundPlayer.h"

namespace audiokit {
struct Binder;
struct Sheet;
struct WaveBank;
}  // namespace audiokit
struct CRITICAL_SECTION;

// The bar length in ms of a tempo and time signature (6/8 counts as 2/4); 0 when the tempo, beat
// count or note value is 0, or the bar comes out shorter than 1 ms.
uint32_t SoundBarLengthMs(uint32_t uTempo, uint32_t uBeats, uint32_t uNoteValue);

// Turns the layers of a multichannel stream on or off at the next bar.
struct COrv7SoundLayerSwitch {
  struct Block {
    int32_t nWord0 = 0;
    float fWord1 = 1.0f;
    float fWord2 = 0.0f;
    uint16_t uChannelMask = 255;
    uint16_t uTempo = 120;
    uint8_t nBeats = 4;
    uint8_t nNoteValue = 4;
    uint8_t nChannels = 4;
  };
  enum : uint8_t { kIdle = 0, kWaiting = 1, kDue = 2 };
  Block block;
  int32_t nDelayMs = 0;
  int32_t nElapsedMs = 0;
  float afSpare[2] = {0.0f, 0.0f};
  uint8_t nState = kIdle;
  uint8_t nRecord = 0;
};

// A list of cues the kit plays back to back. Everything the feeder reads is guarded by the
// playlist lock.
struct COrv7SoundPlaylist {
  const int32_t* pCueIds = nullptr;  // the caller's array
  int32_t nCount = 0;
  int32_t nNext = 0;
  int32_t nPlaying = 0;
  int32_t nLoop = -1;  // -1: stop at the end
  int32_t nRecord = 0;
  int32_t nSlot = 0;
  int32_t nLastFed = -1;
  int32_t nFed = 0;
  float fElapsed = 0.0f;
  float fDelay = 0.0f;
  const audiokit::Sheet* pSheet = nullptr;
  COrv7SoundHandle handle;
  // The kit player the feeder answers for (null: the record feeds nothing).
  void* pFeedPlayer = nullptr;
  CRITICAL_SECTION* pLock = nullptr;
};

// One stream-bank slot: an archive bound through the kit's binder and what was loaded from it.
struct COrv7SoundStreamBank {
  audiokit::Binder* pBinder = nullptr;
  uint32_t uBindId = 0;
  uint16_t uWaveBankId = 0;
  uint16_t uCueSheetId = 0;
  audiokit::Sheet* pSheet = nullptr;
  audiokit::WaveBank* pWaveBank = nullptr;
  std::string path;
};

// Gives a voice record the next value of the voices' serial counter.
void TakeSoundSerial(COrv7SoundPlayer* p);
