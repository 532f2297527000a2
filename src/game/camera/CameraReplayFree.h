// The replay director's free shots: each places itself by rule at Reset and moves eye and
// look-at in Update, ending after its duration (1), or cannot run (2).
#pragma once
#include <cstdint>

#include "game/camera/CameraReplay.h"

// Shared base of the rule-placed shots. Each derived shot uses only some of the vectors below, and
// their meaning depends on it. Eye and look-at hold the planned path, before the wobble and
// obstacle shifts made in Finish.
class COrv7CameraFreeShot : public COrv7CameraReplay {
public:
  // Wobble, obstacles, look-at (with roll), lens and pose; 1 once the duration is reached.
  int32_t Finish(float fDelta, const WobblePair& eye, const WobblePair& look, uint32_t uFlags, float fClearance,
                 float fFocal, float fDuration, float fRoll = 0.0f);
  zylib::Vector4 m_vEye = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vLook = {0.0f, 0.0f, 0.0f, 1.0f};
  // World axes in the orbit and shoot-down shots, aircraft axes in the nose or tail shot, and
  // other local frames elsewhere; rotate it to match before adding it to a position.
  zylib::Vector4 m_vOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vDirection = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vStart = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vEnd = {0.0f, 0.0f, 0.0f, 1.0f};
  // While this is set, the shots that test it return 2 from Update. A shot that can fail its setup
  // raises it first and clears it last.
  uint8_t m_bCannotRun = 0;
};

class COrv7CameraAllDeg : public COrv7CameraFreeShot {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;
};

class COrv7CameraLevelMove : public COrv7CameraFreeShot {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;
};

class COrv7CameraFrontRear : public COrv7CameraFreeShot {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;
  uint8_t m_bRear = 1;  // the first reset films the front
};

class COrv7CameraSky : public COrv7CameraFreeShot {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;
};

class COrv7CameraGround : public COrv7CameraFreeShot {
public:
  // Starts as unable to run, so an Update before the first Reset does not film from the default
  // origin.
  COrv7CameraGround() { m_bCannotRun = 1; }
  void Reset() override;
  int32_t Update(float fDelta) override;
};

class COrv7CameraGroundObj : public COrv7CameraFreeShot {
public:
  COrv7CameraGroundObj() { m_bCannotRun = 1; }
  void Reset() override;
  int32_t Update(float fDelta) override;
  // The ground unit in the foreground; null after a failed search, which also stops Update.
  CameraObjDesc m_object;
  float m_fRoll = 0.0f;
};

// Has no Reset of its own: a plain Reset picks no target, so HandOver has to start the shot.
class COrv7CameraShootDown : public COrv7CameraFreeShot {
public:
  COrv7CameraShootDown() { m_bCannotRun = 1; }
  void HandOver(float fStartTime);
  int32_t Update(float fDelta) override;
  CameraObjDesc m_target;
  // Compared with the replay's mission time, not with the shot's elapsed time.
  float m_fStartTime = 0.0f;
};

class COrv7CameraTarget : public COrv7CameraFreeShot {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;
  // The target held since Reset, empty when its state bits ruled it out.
  CameraObjDesc m_target;
};

class COrv7CameraHeadOn : public COrv7CameraFreeShot {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;
};

class COrv7CameraHiTurn : public COrv7CameraFreeShot {
public:
  COrv7CameraHiTurn() { m_bCannotRun = 1; }
  void Reset() override;
  int32_t Update(float fDelta) override;
};

class COrv7CameraHiTurnPass : public COrv7CameraFreeShot {
public:
  COrv7CameraHiTurnPass() { m_bCannotRun = 1; }
  void Reset() override;
  int32_t Update(float fDelta) override;
};

class COrv7CameraOnBoard : public COrv7CameraFreeShot {
public:
  void Reset() override;
  int32_t Update(float fDelta) override;
  // Index into the table of mounted views, 0 to 4; Update clamps it before use.
  int32_t m_nView = 0;
};

// A chase view behind the player aircraft's current target.
class COrv7CameraNpcThirdPerson : public COrv7CameraLegacy {
public:
  virtual int32_t GetViewType() const { return 123; }
  void Reset() override {}
  int32_t Update(float fDelta) override;
};
