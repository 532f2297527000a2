// The aircraft part of the flight HUD: the DFM and ASM displays, the special-weapon circle and
// frame, the special-weapon display flags, and in online play the circle data for the pursued.
#pragma once
#include <cstdint>

#include "game/hud/HudAsm.h"
#include "game/hud/HudDfm.h"
#include "game/hud/HudMissleCircle.h"
#include "game/hud/HudPartCounts.h"

class COrv7HudLockonSeeker;

class COrv7HudAircraft : public COrv7HudPartCounts {
public:
  enum : int32_t { kDisplayNone = 0, kDisplayCircle = 1, kDisplayMulti = 2 };
  enum : uint32_t { kFlagSpecialWeapon = 0x4000, kFlagSpecialSuppress = 0x80000 };
  static constexpr int32_t kSpecialWeaponMode = 4;
  static constexpr int32_t kCameraEventSpecialAttack = 48;

  virtual ~COrv7HudAircraft();
  // The flight part's seeker, whose tone stops when the circle display ends.
  void BindSeeker(COrv7HudLockonSeeker* pSeeker) {
    m_pSeeker = pSeeker;
    m_dfm.BindSeeker(pSeeker);
  }
  void Reset();
  void Update(float fDelta);
  void Draw();
  void UpdateSpecialWeaponFlags();
  void SendDfmCircleData();

  COrv7HudDfm m_dfm;
  COrv7HudAsm m_asm;
  COrv7HudMissleCircle m_circle;
  COrv7HudMultiMissile m_multi;
  int32_t m_bCircleValid = 0;
  int32_t m_nActiveDisplay = kDisplayNone;
  float m_fLastCircleSend = 0.0f;
  int32_t m_nSpecialState = 0;

private:
  // Display of kind for one column of the table; sets the circle mode and runs the update.
  int32_t ApplyKind(int32_t nKind, bool bInDfm, float fDelta);
  COrv7HudLockonSeeker* m_pSeeker = nullptr;
};
