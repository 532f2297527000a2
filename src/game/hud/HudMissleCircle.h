// The special-weapon circle and the multi-target frame of the aircraft special-mode part.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudPartCounts.h"

namespace ORV {
class COrv7ObjBase;
class COrv7ObjPlayer;
class COrv7Obj_DfmPlayer;
}  // namespace ORV

// A marker member with no data.
class COrv7HudDfmMarker {
public:
  virtual ~COrv7HudDfmMarker() = default;
};

// The circle of the single-target special weapons: it follows the DFM player circle and shows
// the lock as a sweep with a needle, or (in the special mode itself) a large readiness circle
// around the nose. Modes: 1 and 3 lock circles, 2 the semi-active circle, 5 outline only.
class COrv7HudMissleCircle : public COrv7HudPartCounts {
public:
  static constexpr float kDefaultRadius = 40.0f;
  static constexpr float kModeRadius = 360.0f;
  static constexpr float kBurstSpeed = 2000.0f;
  static constexpr float kLockAnimationTime = 0.5f;

  COrv7HudMissleCircle() { Clear(); }
  virtual ~COrv7HudMissleCircle();
  void Reset() {
    ++m_nResets;
    Clear();
  }
  void SetMode(int32_t nMode) { m_nMode = nMode; }
  void Update(float fDelta);
  void Draw();
  void DrawForObject(ORV::COrv7ObjBase* pObj, bool bPursued);
  // The lock tone is sent again on its next change.
  void ResetToneState() {
    ++m_nToneResets;
    m_nToneState = 1;
  }
  float GetRadius() const { return m_fRadius; }
  // The lock diamond's scale at a lock animation time.
  static float LockMarkScale(float a);

  int32_t m_bVisible = 0;
  int32_t m_bSkillRing = 0;
  zylib::Vector2 m_vCentre = {0.0f, 0.0f};
  float m_fRadius = kDefaultRadius;
  float m_fLock = 0.0f;
  float m_fSecond = 0.0f;
  uint32_t m_uColour = 0;
  int32_t m_bUnlocked = 0;
  int32_t m_nMode = 0;
  float m_fBurstTimer = 0.0f;
  float m_fBurstRadius = 0.0f;
  COrv7HudDfmMarker m_marker;
  int32_t m_bBlink = 0;
  float m_fShownLock = 0.0f;
  float m_fShownSecond = 0.0f;
  int32_t m_bLockAnimation = 0;
  float m_fLockAnimationTime = 0.0f;
  int32_t m_bPursuing = 1;
  int32_t m_nToneState = 0;

  int32_t m_nObjectDraws = 0;
  int32_t m_nPursuedDraws = 0;
  int32_t m_nToneResets = 0;

private:
  void Clear();
  void UpdateCircle(ORV::COrv7ObjPlayer& player, ORV::COrv7Obj_DfmPlayer& dfm, bool bOutline);
  void UpdateSemiActive(ORV::COrv7ObjPlayer& player, ORV::COrv7Obj_DfmPlayer& dfm);
  void SendTone(int32_t nKind);
  void DrawLockCircle(const zylib::Vector2& centre, float a, uint32_t uColour, float f, float s, bool bOutline,
                      bool bFill = true) const;
  void DrawLockMarks() const;
  static void DrawCrossCircle(const zylib::Vector2& centre, float fRadius, uint32_t uColour, bool bDashed);
};

// The multi-target frame: two brackets around the weapon's lock area and a mark per candidate
// that travels from a corner towards it as its lock builds up.
class COrv7HudMultiMissile : public COrv7HudPartCounts {
public:
  static constexpr float kBracketWidth = 30.0f;

  virtual ~COrv7HudMultiMissile();
  void Reset() {
    ++m_nResets;
    m_bAllLocked = 0;
    m_bBlink = 0;
  }
  void Update(float fDelta);
  void Draw();
  void DrawForObject(ORV::COrv7ObjBase* pObj);
  static bool IsMultiKind(int32_t nKind) { return nKind == 8 || nKind == 9 || nKind == 13 || nKind == 25; }
  // Two polylines of four points: corners top-left, top-right, bottom-right, bottom-left.
  static void DrawBrackets(const zylib::Vector2* pCorners, uint32_t uColour, int32_t nLayer);

  zylib::Vector2 m_vCircle = {0.0f, 0.0f};
  int32_t m_bAllLocked = 0;
  int32_t m_bBlink = 0;
  int32_t m_nObjectDraws = 0;
};
