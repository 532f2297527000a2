// The radio line players: each turns one line into a pre-delay, a start noise, an optional name
// call, the voice with its subtitle, an end noise and a post-delay, then chains the next line of
// the conversation or ends it. The manager owns main, sub, machine voice and control.
#pragma once
#include <cstdint>

#include "sound/SoundPlayer.h"

class COrv7RadioManager;
struct SRadioLine;
struct SRadioLineState;

class COrv7RadioPlayBase {
public:
  static constexpr float kVoiceCutSeconds = 12.0f;
  static constexpr float kYieldVolume = 0.75f;
  static constexpr uint32_t kLocalColour = 0x00FE61A0u, kFriendColour = 0x00FFFFFFu, kEnemyColour = 0xFE4B4BFFu;
  // Sound bank slots of the noises, name calls, machine voice and the two voice banks.
  static constexpr uint32_t kNoiseBank = 1, kNameCallBank = 3, kMachineBank = 4;
  static constexpr uint32_t kVoiceBankSlots[2] = {8, 9};

  COrv7RadioPlayBase(COrv7RadioManager& radio, int32_t nKind, int32_t nVoiceBank)
      : kind(nKind), voiceBank(nVoiceBank), m_radio(radio) {}
  virtual ~COrv7RadioPlayBase();
  COrv7RadioPlayBase(const COrv7RadioPlayBase&) = delete;
  COrv7RadioPlayBase& operator=(const COrv7RadioPlayBase&) = delete;

  // True when the player took the line.
  virtual bool Play(const SRadioLine& line, SRadioLineState& state);
  virtual void Update(float fDt);

  void Stop();
  // The sets go away: the voice stops and the line is let go without its effects.
  void Abandon();
  void StopAndReset();
  void EndAfterLine();
  void EndConversation(uint32_t uTalker);
  // Kind 5: the current line's talker; otherwise any line of the conversation.
  bool IsPlayingTalker(uint32_t uTalker, uint8_t uKind) const;
  uint8_t GetLineKind() const;
  bool IsBusy() const { return phase != 0; }
  bool IsShowingSubtitle() const;
  // Whether this player's current line may show its subtitle for talker t.
  bool IsSubtitleAllowed(uint32_t uTalker) const;
  void Raise();
  void Yield();

  const SRadioLine* firstLine = nullptr;
  const SRadioLine* line = nullptr;
  SRadioLineState* state = nullptr;
  const int32_t kind;
  COrv7SoundHandle voice;
  COrv7SoundHandle waitCue;
  COrv7SoundHandle noise;
  COrv7SoundHandle preCue;
  const int32_t voiceBank;
  float timer = 0.0f;
  float voiceTimer = 0.0f;
  float volume = 1.0f;
  int32_t foreground = 1;
  uint32_t subtitleColour = kLocalColour;
  int32_t endAfterLine = 0;
  uint8_t phase = 0;
  uint8_t prevPhase = 0;

protected:
  // The base part of Play (the derived rules come first).
  bool PlayBase(const SRadioLine& newLine, SRadioLineState& newState);
  void Finish();

private:
  void StartStep();
  void StartNoise();
  void StartVoice();
  void VoiceAlone();
  void EndNoise();
  int32_t NoiseMode() const;
  void ApplyVolume(COrv7SoundHandle& h) const;
  void ShowSubtitle();
  // Idle: the handles let go, the line and state forgotten.
  void Clear();
  void ReleaseHandles();

  COrv7RadioManager& m_radio;
  static constexpr int32_t kMaxChain = 64;
  int32_t m_nChainDepth = 0;
};

// Main channel (kind 0): a busy player takes a line only of queue mode 3.
class COrv7RadioPlayMain : public COrv7RadioPlayBase {
public:
  explicit COrv7RadioPlayMain(COrv7RadioManager& radio, int32_t nKind = 0, int32_t nVoiceBank = 0)
      : COrv7RadioPlayBase(radio, nKind, nVoiceBank) {}
  bool Play(const SRadioLine& line, SRadioLineState& state) override;
};

class COrv7RadioPlaySub : public COrv7RadioPlayMain {
public:
  explicit COrv7RadioPlaySub(COrv7RadioManager& radio) : COrv7RadioPlayMain(radio, 1, 1) {}
};

// A line of lower priority than the current one is refused; else it takes over at once.
class COrv7RadioMachineVoice : public COrv7RadioPlayBase {
public:
  explicit COrv7RadioMachineVoice(COrv7RadioManager& radio) : COrv7RadioPlayBase(radio, 2, 0) {}
  bool Play(const SRadioLine& line, SRadioLineState& state) override;
};

// Control lines make no sound: they finish on the next update.
class COrv7RadioPlayControl : public COrv7RadioPlayBase {
public:
  explicit COrv7RadioPlayControl(COrv7RadioManager& radio) : COrv7RadioPlayBase(radio, 3, 0) {}
  bool Play(const SRadioLine& line, SRadioLineState& state) override;
  void Update(float fDt) override;
};

// A kind-0 player the manager does not make: a new line stops the current one.
class COrv7RadioEasyCommu : public COrv7RadioPlayBase {
public:
  explicit COrv7RadioEasyCommu(COrv7RadioManager& radio) : COrv7RadioPlayBase(radio, 0, 0) {}
  bool Play(const SRadioLine& line, SRadioLineState& state) override;
};
