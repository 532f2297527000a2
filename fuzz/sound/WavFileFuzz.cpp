// A WAV file from arbitrary bytes through the cue-sheet tool's reader: a refusal always says why
// and leaves no samples; an accepted sound is whole frames of one or two channels at a rate the
// kit takes, and goes into a cue sheet and a wave bank that read back as the same samples.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "WavFile.h"
#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  audiokit::Pcm pcm;
  std::string err;
  if (!wavfile::Read(pData, uSize, &pcm, &err)) {
    if (err.empty() || !pcm.samples.empty() || pcm.nChannels != 0) __builtin_trap();
    return 0;
  }
  if ((pcm.nChannels != 1 && pcm.nChannels != 2) || pcm.samples.size() % pcm.nChannels != 0) __builtin_trap();
  if (pcm.uRate < audiokit::kPcmMinRate || pcm.uRate > audiokit::kPcmMaxRate) __builtin_trap();
  if (pcm.samples.size() * 2 > uSize) __builtin_trap();
  audiokit::CueDesc c;
  c.nId = 1;
  c.name = "sound";
  c.pcm = pcm;
  const std::vector<uint8_t> sheet = audiokit::WriteCueSheet({c});
  std::vector<audiokit::CueDesc> back;
  if (!audiokit::ReadCueSheet(sheet.data(), sheet.size(), &back) || back.size() != 1) __builtin_trap();
  if (!pcm.samples.empty() && back[0].pcm.samples != pcm.samples) __builtin_trap();
  const std::vector<uint8_t> bank = audiokit::WriteWaveBankPcm({audiokit::BankWave{0, pcm}});
  std::vector<audiokit::BankWave> waves;
  if (!audiokit::ReadWaveBankPcm(bank.data(), bank.size(), &waves) || waves.size() != 1) __builtin_trap();
  if (waves[0].pcm.samples != pcm.samples) __builtin_trap();
  return 0;
}
