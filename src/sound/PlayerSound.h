// The player aircraft's sound object by its aircraft class. Least form: each class records what
// it is asked (started, stop steps, the event flag, the objects it receives).
#pragma once
#include <cstdint>

class COrv7PlayerSound {
public:
  enum Kind : int32_t { kPlane, kHeli, kHeliGunner, kBomber, kGunship };
  explicit COrv7PlayerSound(Kind k) : m_kind(k) {}
  virtual ~COrv7PlayerSound() = default;
  Kind GetKind() const { return m_kind; }
  void Start() { m_bStarted = true; }
  bool IsStarted() const { return m_bStarted; }
  void StopStep() { ++m_nStopSteps; }
  void SetEventFlag() { m_bEventFlag = true; }
  void ReceiveObject(const void* /*pObject*/) { ++m_nObjectsReceived; }

  bool m_bEventFlag = false;
  int32_t m_nStopSteps = 0;
  int32_t m_nObjectsReceived = 0;

private:
  Kind m_kind;
  bool m_bStarted = false;
};

class COrv7PlayerSoundPlane : public COrv7PlayerSound {
public:
  COrv7PlayerSoundPlane() : COrv7PlayerSound(kPlane) {}
};
class COrv7PlayerSoundHeli : public COrv7PlayerSound {
public:
  COrv7PlayerSoundHeli() : COrv7PlayerSound(kHeli) {}
};
class COrv7PlayerSoundHeliGunner : public COrv7PlayerSound {
public:
  COrv7PlayerSoundHeliGunner() : COrv7PlayerSound(kHeliGunner) {}
};
class COrv7PlayerSoundBomber : public COrv7PlayerSound {
public:
  COrv7PlayerSoundBomber() : COrv7PlayerSound(kBomber) {}
};
class COrv7PlayerSoundGunship : public COrv7PlayerSound {
public:
  COrv7PlayerSoundGunship() : COrv7PlayerSound(kGunship) {}
};
