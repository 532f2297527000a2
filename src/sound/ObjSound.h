// Sounds of world objects other than weapons, and the limiter that lets only the nearest few
// loops of one class play. The object readings are the game's: a class here only holds the
// running protocol and the limiter's shares.
#pragma once
#include <cstdint>
#include <vector>

#include "sound/SoundObject.h"
#include "sound/SoundPlayer.h"

class COrv7LoopSoundLimitCtrl;

class COrv7ObjSoundBase : public COrv7SoundObjectBase {
public:
  static constexpr uint16_t kObjPriority = 30001;
  static constexpr uint16_t kObjKey = 3;

  COrv7ObjSoundBase() : COrv7SoundObjectBase(kObjPriority, kObjKey) {}
  explicit COrv7ObjSoundBase(uint16_t nPriority) : COrv7SoundObjectBase(nPriority, kObjKey) {}
  COrv7ObjSoundBase(uint16_t nPriority, uint32_t uObject) : COrv7SoundObjectBase(nPriority, kObjKey), m_uObject(uObject) {}
  // An event of the object (empty here).
  virtual void OnEvent(int32_t /*nKind*/) {}
  uint32_t GetObjectHandle() const { return m_uObject; }

protected:
  uint32_t m_uObject = 0;  // the object's handle word
};

// The limited classes, each with one limiter.
enum : int32_t {
  kLoopClassAircraft,
  kLoopClassHeli,
  kLoopClassCar18,
  kLoopClassCar22,
  kLoopClasses,
};

class COrv7ObjLoopSoundBase : public COrv7ObjSoundBase {
public:
  using COrv7ObjSoundBase::COrv7ObjSoundBase;
  ~COrv7ObjLoopSoundBase() override;
  virtual void StartLoop() = 0;
  virtual void StopLoop() = 0;
  virtual float GetDistance() const = 0;

  int32_t GetLoopClass() const { return m_nLoopClass; }

protected:
  // At the start: keeps the limiter alive past this sound, finds or makes the class's limiter and
  // counts in. Without a limiter (no free task entry) the loop plays unlimited.
  void JoinLimiter(int32_t nClass);
  // This frame's wish for the loop; the limiter starts it after the object sounds ran.
  void OfferLoop();

private:
  COrv7LoopSoundLimitCtrl* LiveLimiter() const;
  int32_t m_nLoopClass = -1;
  COrv7LoopSoundLimitCtrl* m_pLimiter = nullptr;
  uint64_t m_uLimiterSerial = 0;
};

class COrv7LoopSoundLimitCtrl : public COrv7SoundObjectBase {
public:
  static constexpr uint16_t kLimitPriority = 30200;
  static constexpr uint16_t kLimitKey = 6;
  static constexpr int32_t kLimit = 3;

  COrv7LoopSoundLimitCtrl();
  ~COrv7LoopSoundLimitCtrl() override;
  void Update() override;
  // Keeps the nearest kLimit offers of the frame, nearest first; stops the loop that drops out.
  void Offer(COrv7ObjLoopSoundBase* pSound);
  // A leaving sound's offer is taken back.
  void Withdraw(const COrv7ObjLoopSoundBase* pSound);

  int32_t GetUserCount() const { return m_nUsers; }
  const std::vector<COrv7ObjLoopSoundBase*>& GetOffers() const { return m_offers; }

  // The live limiter of a class, or null.
  static COrv7LoopSoundLimitCtrl* Find(int32_t nClass);

private:
  friend class COrv7ObjLoopSoundBase;
  int32_t m_nUsers = 0;
  int32_t m_nClass = -1;
  std::vector<COrv7ObjLoopSoundBase*> m_offers;
};

// Forgets every limiter and the speaker sound (the mission sound's end).
void ResetObjSoundGlobals();

// An NPC aircraft: chase cue, fly-bys by band, heading and speed, the engine loop (limited).
class COrv7ObjAircraftSound : public COrv7ObjLoopSoundBase {
public:
  explicit COrv7ObjAircraftSound(uint32_t uObject) : COrv7ObjLoopSoundBase(kObjPriority) { m_uObject = uObject; }
  ~COrv7ObjAircraftSound() override;
  void Update() override;
  void OnEvent(int32_t nKind) override;
  void StartLoop() override;
  void StopLoop() override { m_aVoices[kEngine].Stop(0); }
  float GetDistance() const override { return m_fDistance; }
  int32_t GetBand() const { return m_nBand; }
  const COrv7SoundHandle& GetEngineVoice() const { return m_aVoices[kEngine]; }

  enum : int32_t { kChase, kEvent, kFar, kMid, kNear, kEngine, kSame, kVoices };

private:
  void ComputeBand();
  void Run();
  COrv7SoundHandle m_aVoices[kVoices];
  float m_fDistance = 0.0f;
  int32_t m_nBand = 0;
  int32_t m_nCount = 0;
};

// An NPC helicopter: the rotor loop (limited) and a fly-by.
class COrv7ObjHeliSound : public COrv7ObjLoopSoundBase {
public:
  COrv7ObjHeliSound(uint32_t uObject, int32_t nLoopCue, int32_t nFlyByCue, float fLoopRange, float fBand1,
                    float fFlyBySpeed);
  ~COrv7ObjHeliSound() override;
  void Update() override;
  void StartLoop() override;
  void StopLoop() override { m_loop.Stop(0); }
  float GetDistance() const override { return m_fDistance; }

private:
  COrv7SoundHandle m_loop, m_flyBy;
  int32_t m_nLoopCue, m_nFlyByCue;
  float m_fLoopRange, m_fBand1, m_fFlyBySpeed;
  float m_fDistance = 0.0f;
  int32_t m_nBand = 0;
};

// A ground vehicle: a limited loop while it moves within the cue's range.
class COrv7ObjCarSound : public COrv7ObjLoopSoundBase {
public:
  explicit COrv7ObjCarSound(uint32_t uObject) : COrv7ObjLoopSoundBase(kObjPriority) { m_uObject = uObject; }
  ~COrv7ObjCarSound() override;
  void Update() override;
  void StartLoop() override;
  void StopLoop() override { m_loop.Stop(0); }
  float GetDistance() const override { return m_fDistance; }
  const COrv7SoundHandle& GetVoice() const { return m_loop; }

private:
  COrv7SoundHandle m_loop;
  int32_t m_nCue = 22;
  float m_fRange = 0.0f, m_fDistance = 0.0f;
};

// A boat: cue 33 nearer than 150.
class COrv7ObjMs07BoatSound : public COrv7ObjSoundBase {
public:
  explicit COrv7ObjMs07BoatSound(uint32_t uObject) : COrv7ObjSoundBase(kObjPriority, uObject) {}
  ~COrv7ObjMs07BoatSound() override;
  void Update() override;

private:
  COrv7SoundHandle m_voice;
};

// A large missile: two unpositioned cues placed at its rear nearer than 2000.
class COrv7ObjIcbmSound : public COrv7ObjSoundBase {
public:
  explicit COrv7ObjIcbmSound(uint32_t uObject) : COrv7ObjSoundBase(kObjPriority, uObject) {}
  ~COrv7ObjIcbmSound() override;
  void Update() override;
  const COrv7SoundHandle* GetVoices() const { return m_aVoices; }

private:
  COrv7SoundHandle m_aVoices[2];
};

// A large bomber: chase, drone and fly-by of bank 7.
class COrv7ObjAircraftMs06Tu95Sound : public COrv7ObjSoundBase {
public:
  explicit COrv7ObjAircraftMs06Tu95Sound(uint32_t uObject) : COrv7ObjSoundBase(kObjPriority, uObject) {}
  ~COrv7ObjAircraftMs06Tu95Sound() override;
  void Update() override;

private:
  COrv7SoundHandle m_chase, m_drone, m_flyBy;
  int32_t m_nBand = 0;
};

// A scripted cue that follows its object while it runs.
class COrv7ObjScriptSound : public COrv7ObjSoundBase {
public:
  // Bank index 0..2 is bank slot 0, 1 or 2; another index plays nothing.
  COrv7ObjScriptSound(uint32_t uObject, int32_t nBankIndex, const char* pszCue);
  ~COrv7ObjScriptSound() override;
  void Update() override;
  const COrv7SoundHandle& GetVoice() const { return m_voice; }
  static COrv7ObjScriptSound* Create(uint32_t uObject, int32_t nBankIndex, const char* pszCue);

private:
  COrv7SoundHandle m_voice;
};

// The loudspeakers: one mono stream voice at whichever listed speaker is nearest the listener.
class COrv7ObjSpeakerSound : public COrv7ObjSoundBase {
public:
  COrv7ObjSpeakerSound(uint32_t uObject, int32_t nCue);
  ~COrv7ObjSpeakerSound() override;
  void Update() override;
  // Pauses the voice instead of ending the task.
  void UpdatePaused() override { m_voice.SetPaused(true); }
  void AddSpeaker(uint32_t uObject) { m_speakers.push_back(uObject); }
  // The live speaker sound, or null.
  static COrv7ObjSpeakerSound* GetInstance();
  const COrv7SoundHandle& GetVoice() const { return m_voice; }

private:
  int32_t m_nCue;
  COrv7SoundHandle m_voice;
  std::vector<uint32_t> m_speakers;
};

// The object's sound by its kind, class and category (null when none is made).
COrv7SoundObjectBase* CreateObjSound(const void* pObject);
