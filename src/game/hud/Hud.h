// The in-mission HUD: one object reached through its instance pointer. It owns the parameters,
// the common part, the flight part and the gunner part, picks the HUD mode once a frame, steps
// the parts the mode needs and draws them from two rendering events of the render pass.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/hud/HudCommon.h"
#include "game/hud/HudFlight.h"
#include "game/hud/HudGunner.h"
#include "game/hud/HudParameter.h"
#include "game/object/core/HudRequests.h"

namespace ORV {
class COrv7Actor;
}
struct SArmsWeapon;

class COrv7Hud {
public:
  static constexpr uint32_t kDrawSlot = 62;
  static constexpr uint32_t kOverlaySlot = 65;
  static constexpr int32_t kRadarClass = 19;

  // Makes the instance (null when allocation fails); Destroy deletes it and nulls the pointer.
  static void Create();
  static void Destroy();
  // Null while no HUD exists.
  static COrv7Hud* GetInstance();
  // Installs a HUD the caller keeps (tests); null removes it.
  static void SetInstance(COrv7Hud* pHud);
  // The two HUD models (null when none was built).
  static ORV::COrv7Actor* GetModelA();
  static ORV::COrv7Actor* GetModelB();
  // Hands two models to the HUD (tests), which deletes them as it deletes its own.
  static void AdoptModels(ORV::COrv7Actor* pA, ORV::COrv7Actor* pB);

  COrv7Hud();
  virtual ~COrv7Hud();
  COrv7Hud(const COrv7Hud&) = delete;
  COrv7Hud& operator=(const COrv7Hud&) = delete;

  void Load();
  void Start();
  void Restart();
  void Update(float fDelta);
  void UpdateMode();
  void RegisterRenderingEvents();
  void UnregisterRenderingEvents();
  // The second argument is not read. Virtual so tests can record the requests.
  virtual void RequestMessage(int32_t nId, float fIgnored);
  void AddMissionInfo(int32_t n);
  void AddObjectiveInfo(int32_t nUpdate);
  void NotifyObjectEvent(int32_t /*nCode*/, const void* /*pObject*/) {}
  void AddObject(const SArmsWeapon* pWeapon);
  void RemoveObject(const SArmsWeapon* pWeapon);
  int32_t IsMessageViewHidden() const;
  int32_t IsOwnCapitalCritical() const { return m_common.m_online.IsOwnCapitalCritical(); }
  void Draw();
  void DrawParts();
  void DrawOverlay();

  // The radio's subtitle of this frame: the speaker's text in its colour (ARGB) and the line's
  // text in white. The radio asks again every frame while it shows; Update drops one not asked.
  struct SRadioSubtitle {
    uint32_t uSpeakerText = 0;
    uint32_t uSpeakerArgb = 0;
    uint32_t uLineText = 0;
    int32_t bShown = 0;
  };
  void ShowRadioSubtitle(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText) {
    m_radioSubtitle = {uSpeakerText, uArgb, uLineText, 1};
    m_bRadioSubtitleAsked = 1;
  }
  const SRadioSubtitle& GetRadioSubtitle() const { return m_radioSubtitle; }
  // The subtitle shown this frame: the speaker's text over the line's, centred low on the screen.
  static constexpr float kSubtitleSpeakerY = 580.0f;
  static constexpr float kSubtitleLineY = 610.0f;
  void DrawRadioSubtitle();

  int32_t GetMode() const { return m_nMode; }
  COrv7HudParameter& GetParameter() { return m_parameter; }
  COrv7HudCommon& GetCommon() { return m_common; }
  COrv7HudDisplay& GetDisplay() { return m_common.m_display; }
  COrv7HudFlight& GetFlight() { return m_flight; }
  COrv7HudGunner& GetGunner() { return m_gunner; }

  alignas(16) COrv7HudParameter m_parameter;
  COrv7HudCommon m_common;
  COrv7HudFlight m_flight;
  COrv7HudGunner m_gunner;
  int32_t m_nMode = 1;
  SRadioSubtitle m_radioSubtitle;
  int32_t m_bRadioSubtitleAsked = 0;
};

class COrv7HudRadar {
public:
  static void Step(float fDelta);
  // Steps so far and the delta of the last one.
  static int32_t GetStepCount();
  static float GetLastDelta();
  static void ResetCounts();
};

// The HUD renderer's per-frame start (COrv7HudRenderer::BeginFrame): the command arena is
// rewound and the credit list aged.
void UpdateDemoCreditList();

// The rotation of three matrix rows (orthonormal, row-vector convention of
// zylib::QuaternionToMatrix34) as a unit quaternion (x, y, z, w), w >= 0.
zylib::Vector4 RotationMatrixToQuaternion(const zylib::Vector4& row0, const zylib::Vector4& row1,
                                          const zylib::Vector4& row2);
