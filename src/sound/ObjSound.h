// Sounds of world objects other than weapons, and the limiter that lets only the nearest few
// loops of one class play. The object readings are the game's: a class here only holds the
// running protocol and the limiter's shares.
#pragma once
#include <cstdint>
#include <vector>

#include "sound/SoundObject.h"

class COrv7LoopSoundLimitCtrl;

class COrv7ObjSoundBase : public COrv7SoundObjectBase {
public:
  static constexpr uint16_t kObjPriority = 30001;
  static constexpr uint16_t kObjKey = 3;

  COrv7ObjSoundBase() : COrv7SoundObjectBase(kObjPriority, kObjKey) {}
  explicit COrv7ObjSoundBase(uint16_t nPriority) : COrv7SoundObjectBase(nPriority, kObjKey) {}
  // An event of the object (empty here).
  virtual void OnEvent(int32_t /*nKind*/) {}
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

// Forgets every limiter (the mission sound's end).
void ResetObjSoundGlobals();
