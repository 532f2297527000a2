/*
 * Runs the radar, which is either a scope centred on the player and turned to the heading (mode 0)
 * or a map of the mission area (the other modes). Update picks the mode, refreshes range, heading,
 * scales and map centre, and then draws, because WorldToRadar reads all of these while blips are
 * placed. DrawComposite later puts the finished square on the screen. AddObject and RemoveObject
 * maintain a separate list of tracked weapons.
 */
#include "game/hud/HudRader.h"

#include <cmath>

#include "app/info/InfoTables.h"
#include "core/math/Rotation.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/hud/Hud.h"
#include "game/hud/HudFlightCommon.h"
#include "game/arms/ArmsManager.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRaderDraw.h"
#include "ui/HudRenderer.h"
#include "game/input/PlaneInputSettings.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayer.h"
#include "save/Property.h"
#include "sound/Sound.h"
#include "ui/UIManager.h"

namespace {

using Vec2 = zylib::Vector2;
using zylib::Vector4;
namespace HF = ORV::HudFlight;

constexpr COrv7HudRader::ModeEntry kModeTable[COrv7HudRader::kModes] = {
    {160.0f, 95.0f, 667.0f}, {289.0f, 95.0f, 667.0f}, {289.0f, 95.0f, 667.0f},
    {417.0f, 95.0f, 667.0f}, {417.0f, 100.0f, 517.0f},
};
constexpr float kBlinkWrap = 100000.0f;
constexpr float kTinyHeading = 1.0f / 65536.0f;
constexpr uint32_t kMenuOpen = 0x10000u;
constexpr int32_t kHeliPlayType = 3;

int32_t CurrentMissionId() { return GetCurrentMissionKey(COrv7Property::GetInstance()); }

// Scales only the top byte: 0xC8FF0000 at 0.5 becomes 0x64FF0000. The factor must lie in 0..1, or
// the alpha overflows its byte; DrawBlip ensures this.
uint32_t ScaleAlpha(uint32_t uColour, float fAlpha) {
  const uint32_t a = static_cast<uint32_t>(static_cast<float>(uColour >> 24) * fAlpha);
  return (uColour & 0x00FFFFFFu) | (a << 24);
}

}  // namespace

COrv7HudRader::ModeEntry COrv7HudRader::s_aModes[COrv7HudRader::kModes] = {
    {160.0f, 95.0f, 667.0f}, {289.0f, 95.0f, 667.0f}, {289.0f, 95.0f, 667.0f},
    {417.0f, 95.0f, 667.0f}, {417.0f, 100.0f, 517.0f},
};

COrv7HudRader::COrv7HudRader() {
  m_rotation.SetIdentity();
  Reset();
  // Reset has just counted itself, so the count is put back to zero to leave construction out.
  m_nResets = 0;
}

COrv7HudRader::~COrv7HudRader() = default;

void COrv7HudRader::Reset() {
  ++m_nResets;
  m_fBlinkClock = 0.0f;
  m_fScopeScale = 0.16f;
  m_nForceReason = m_nMode = m_nSavedMode = 0;
  m_rotation.SetIdentity();
  m_nRangeLevel = 0;
  m_fRange = 1000.0f;
  m_fZoomStart = m_fZoomTarget = m_fZoomProgress = 0.0f;
  m_fHeading = 0.0f;
  m_vPlayer = {0.0f, 0.0f, 0.0f, 1.0f};
  m_fMapScale = 1.0f;
  m_afMapCentre[0] = m_afMapCentre[1] = 0.0f;
  m_afGridOrigin[0] = m_afGridOrigin[1] = 0.0f;
  m_afGridCell[0] = m_afGridCell[1] = 0.0f;
  m_anGridCount[0] = m_anGridCount[1] = 0;
  m_tracked.Init(m_aTrackNodes, kTrackCapacity);
}

// Forced views act when the reason changes, not on every frame. If the menu opens in mode 1, 1 is
// saved and the mode becomes 3; when it closes, the reason returns to 0 and mode 1 comes back.
// Going from one forced view straight to another leaves the saved mode alone, since only modes 0
// and 1 are ever saved.
void COrv7HudRader::SelectView() {
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  const COrv7HudParameter* pParam = pHud ? &pHud->GetParameter() : nullptr;
  const uint32_t uFlags = pParam ? pParam->GetFlags() : 0u;
  const COrv7MissionState* pState = g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr;
  const bool bOtherPlay = pState && pState->IsInOtherPlay();

  int32_t nRequest = 0, nReason = 0;
  bool bForced = false;
  if (pState && g_pMissionManager->GetPhase() != 2 && !pState->IsInPlay() && !bOtherPlay) {
    nReason = 1;
    nRequest = 2;
    bForced = true;
  }
  // Tested second so that an open menu wins over the other forced view.
  if (uFlags & kMenuOpen) {
    nReason = 2;
    nRequest = 3;
    bForced = true;
  }
  if (nReason != m_nForceReason) {
    if (m_nMode <= 1) {
      m_nSavedMode = m_nMode;
      m_nMode = nRequest;
    } else {
      m_nMode = nRequest >= 2 ? nRequest : m_nSavedMode;
    }
    m_nForceReason = nReason;
  }

  // The player's toggle swaps modes 0 and 1, and is ignored while a view is forced, so it can't
  // disturb the saved mode.
  const bool bPressed = (ORV::GetPlayerFlightRecord().uPressed & kToggleInput) != 0;
  if (pHud && pHud->GetMode() == 0 && !bOtherPlay && !(uFlags & COrv7HudParameter::kFlagPaused) && bPressed &&
      !bForced) {
    if (COrv7Sound* pSound = GetSoundManager()) pSound->PlayOneShot(1, kToggleCue, 100);
    m_nMode = m_nMode == 0 ? 1 : 0;
  }
}

// Needs a player aircraft, which Update checks first. It runs in mode 0 only, so range level and
// heading hold their last values while a map is shown.
void COrv7HudRader::UpdateScopeRange(float fDelta) {
  ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  const COrv7HudParameter* pParam = HF::Parameter();
  const bool bHeli = pPlayer->GetCategory() == ORV::kObjCategoryHeli && !pPlayer->IsOtherPlayer();
  // Stands in when there is no HUD parameter block, supplying the built-in range tables.
  static const COrv7HudParameter s_defaults;
  const COrv7HudParameter& p = pParam ? *pParam : s_defaults;
  for (int32_t i = 0; i < 4; ++i) m_afRanges[i] = bHeli ? p.GetHeliRadarRange(i) : p.GetRadarRange(i);

  const int32_t nMission = CurrentMissionId();
  const int32_t nPlayType = nMission != 0 ? ORV::COrv7MissionInformation::GetInstance().GetPlayType(nMission) : 0;
  // Without a target the distance is chosen to land on a fixed level: range 3 exceeds range 2 and
  // gives level 3, while range 2 is not greater than itself and gives level 2.
  float fDistance = nPlayType == kHeliPlayType ? m_afRanges[2] : m_afRanges[3];
  if (const ORV::COrv7ObjBase* pTarget = pPlayer->GetTarget()) {
    const Vector4& a = pPlayer->GetPosition();
    const Vector4& b = pTarget->GetPosition();
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    fDistance = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // With the default aircraft ranges, a target at 1500 gives level 1, one at 3000 level 2 and one
  // at 6000 level 3. IsInDfm overrides the distance and gives level 0.
  int32_t nLevel;
  if (pPlayer->IsInDfm()) {
    nLevel = 0;
  } else if (ORV::GetPlayerFlightState(pPlayer) == 4 || m_afRanges[1] > fDistance) {
    nLevel = 1;
  } else if (fDistance > m_afRanges[2]) {
    nLevel = 3;
  } else {
    nLevel = 2;
  }
  if (nLevel != m_nRangeLevel) {
    // Starting from the current range, not the old level's, keeps the scale from jumping when the
    // level changes in the middle of a zoom. A progress of zero means no zoom is running.
    m_fZoomStart = m_fRange;
    m_fZoomTarget = m_afRanges[nLevel];
    m_fZoomProgress = fDelta;
    m_nRangeLevel = nLevel;
  }

  Vector4 v = {0.0f, 0.0f, 0.0f, 0.0f};
  if (nPlayType == kHeliPlayType) {
    ORV::HeliCameraReadings r;
    ORV::GetHeliCameraReadings(pPlayer, &r);
    v = r.vSnapTarget;
  } else if (ORV::COrv7ObjPlayer* pObj = HF::PlayerObject()) {
    if (zylib::CZyLocator* pLoc = pObj->GetEngineLocatorA()) v = pLoc->GetMatrix().row[2];
  }
  v.y = 0.0f;
  v.w = 0.0f;
  // When the direction is almost vertical its flat part has no usable heading, so the last one is
  // kept and a division by zero avoided.
  if (std::fabs(v.x) >= kTinyHeading || std::fabs(v.z) >= kTinyHeading) {
    const float fLength = std::sqrt(v.x * v.x + v.z * v.z);
    v.x /= fLength;
    v.z /= fLength;
    const Vector4 forward = {0.0f, 0.0f, 1.0f, 0.0f};
    const float fAngle = zylib::CalcVectorAngle(forward, v);
    // The angle between two vectors carries no sign, so x supplies it: (-1, 0, 0) gives minus a
    // quarter turn.
    m_fHeading = v.x < 0.0f ? -fAngle : fAngle;
  }
  // Turning by the negative heading brings the direction of flight onto +z, which WorldToRadar
  // then shows as up.
  const float a = -m_fHeading, c = std::cos(a), s = std::sin(a);
  m_rotation.row[0] = {c, 0.0f, -s, 0.0f};
  m_rotation.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  m_rotation.row[2] = {s, 0.0f, c, 0.0f};
}

void COrv7HudRader::Update(float fDelta) {
  ++m_nUpdates;
  // Restores the live table each frame, so a change made to s_aModes lasts only until the next
  // Update.
  for (int32_t i = 0; i < kModes; ++i) s_aModes[i] = kModeTable[i];
  m_fBlinkClock += fDelta;
  if (m_fBlinkClock > kBlinkWrap) m_fBlinkClock -= kBlinkWrap;
  SelectView();

  ORV::COrv7ObjBase* pPlayer = HF::PlayerAircraft();
  // Without an aircraft nothing is drawn and a running zoom waits; the view selection above has
  // still been done.
  if (!pPlayer) return;
  m_vPlayer = pPlayer->GetPosition();
  m_vPlayer.w = 1.0f;
  if (m_nMode == 0) UpdateScopeRange(fDelta);

  const float fSize = s_aModes[m_nMode].fSize;
  // Maps the range onto half the square: size 160 and range 1000 give 0.08 units per world unit.
  m_fScopeScale = fSize * 0.5f / m_fRange;
  const int32_t nMission = CurrentMissionId();
  const float fMissionRange = nMission != 0 ? ORV::COrv7MissionInformation::GetInstance().GetField80(nMission) : 0.0f;
  m_fMapScale = fSize / (fMissionRange != 0.0f ? fMissionRange : kDefaultMissionRange);

  const COrv7HudParameter* pParam = HF::Parameter();
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  // The first source that applies wins: a fixed centre, then the first area rectangle online, then
  // the middle of the area bounds, then the origin. Bounds of -1000, -500, 3000, 1500 give a
  // centre of (1000, 500).
  if (pParam && pParam->TestFlag(COrv7HudParameter::kFlagRadarCentreFixed)) {
    m_afMapCentre[0] = pParam->m_afFixedRadarCentre[0];
    m_afMapCentre[1] = pParam->m_afFixedRadarCentre[1];
  } else if (pControl && COrv7PlayMode::IsOnline() && pControl->GetAreaRectCount() > 0) {
    m_afMapCentre[0] = pControl->GetAreaRect(0)->fX;
    m_afMapCentre[1] = pControl->GetAreaRect(0)->fZ;
  } else if (pControl) {
    const float* b = pControl->m_afAreaBounds;
    m_afMapCentre[0] = (b[0] + b[2]) * 0.5f;
    m_afMapCentre[1] = (b[1] + b[3]) * 0.5f;
  } else {
    m_afMapCentre[0] = m_afMapCentre[1] = 0.0f;
  }

  if (m_nMode == 0) {
    DrawScope();
  } else {
    DrawMap();
  }

  // Stepped after drawing, so the new range shows from the next frame. Going from 5000 to 2000,
  // progress 0.5 gives 3500; past 1.0 the range snaps to the exact target and the zoom ends.
  if (m_fZoomProgress != 0.0f) {
    if (m_fZoomProgress > 1.0f) {
      m_fRange = m_fZoomTarget;
      m_fZoomProgress = 0.0f;
    } else {
      m_fRange = m_fZoomStart + (m_fZoomTarget - m_fZoomStart) * m_fZoomProgress;
      m_fZoomProgress += fDelta;
    }
  }
}

// Height is ignored and the result is not clamped, so far positions fall outside the square. In a
// 160 scope at scale 0.08, a contact 500 straight ahead lands at (80, 40), above the centre. The
// map isn't rotated: +x runs right and +z down.
Vec2 COrv7HudRader::WorldToRadar(const Vector4& position) const {
  const float fHalf = s_aModes[m_nMode].fSize * 0.5f;
  if (m_nMode == 0) {
    const float dx = (position.x - m_vPlayer.x) * m_fScopeScale;
    const float dz = (position.z - m_vPlayer.z) * m_fScopeScale;
    const float vx = dx * m_rotation.row[0].x + dz * m_rotation.row[2].x;
    const float vz = dx * m_rotation.row[0].z + dz * m_rotation.row[2].z;
    return {fHalf - vx, fHalf - vz};
  }
  return {(position.x - m_afMapCentre[0]) * m_fMapScale + fHalf, (position.z - m_afMapCentre[1]) * m_fMapScale + fHalf};
}

void COrv7HudRader::DrawBlip(uint32_t uPartA, uint32_t uPartB, uint32_t uColourA, uint32_t uColourB,
                             const Vec2& position, float fRotationDegrees, float fScale, float fAlpha) {
  uint32_t uWhite = 0xFFFFFFFFu;
  if (fAlpha < 1.0f) {
    if (fAlpha < 0.0f) fAlpha = 0.0f;
    uColourA = ScaleAlpha(uColourA, fAlpha);
    uColourB = ScaleAlpha(uColourB, fAlpha);
    uWhite = (static_cast<uint32_t>(255.0f * fAlpha) << 24) | 0x00FFFFFFu;
  }
  static const COrv7HudParameter s_defaults;
  const COrv7HudParameter* pParam = HF::Parameter();
  const int32_t* pSettings = (pParam ? pParam : &s_defaults)->m_anRadarSettings;
  COrv7HudRaderDraw& draw = COrv7HudRaderDraw::Get();
  // The first three settings choose which layers are drawn and in what order; the next three
  // choose each layer's render value. The defaults 0, 1, 5 draw layer 0, then layer 1, and skip
  // the 5 as out of range. Layer 2 reuses part B, enlarged by a tenth.
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t k = pSettings[i];
    if (k < 0 || k > 2) continue;
    const uint32_t uRender = pSettings[3 + k] != 0 ? 2u : 1u;
    const float s = k == 2 ? 1.1f * fScale : fScale;
    const uint32_t uPart = k == 1 ? uPartA : uPartB;
    const uint32_t uColour = k == 0 ? uColourA : (k == 1 ? uWhite : uColourB);
    draw.Part(uPart, position, uColour, fRotationDegrees, Vec2{s, s}, &uRender, m_nLayer);
  }
}

void COrv7HudRader::AddObject(const SArmsWeapon* pObject) {
  // When the list is full the weapon is silently left out. Duplicates are not checked for.
  if (!pObject || m_tracked.Count() == m_tracked.Capacity()) return;
  TrackEntry e;
  e.pKey = pObject;
  e.nOwnerId = pObject->nOwnerId;
  e.nShotSerial = pObject->nShotSerial;
  m_tracked.PushBack(e);
}

void COrv7HudRader::RemoveObject(const SArmsWeapon* pObject) {
  // Walks the whole list, so repeated entries for one weapon all go. Erase supplies the node to
  // continue from, as the erased one can't be followed. Only the address is compared; the weapon
  // itself is not read.
  auto* n = m_tracked.Head();
  while (n) n = n->value.pKey == pObject ? m_tracked.Erase(n) : n->pNext;
}

void COrv7HudRader::DrawComposite() {
  ++m_nDraws;
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  r->m_nTargetSlot = 0;
  // The square lives in the UI render target of the radar's drawing target: without one nothing
  // draws it, and the sprite of its empty texture would cover the HUD's corner with black.
  if (!COrv7UIManager::GetInstance().GetRenderManager().FindTarget(
          static_cast<uint32_t>(COrv7HudRenderer::GetTargetId(kDrawSlot))))
    return;
  const ModeEntry& m = s_aModes[m_nMode];
  const int16_t rect[4] = {0, 0, static_cast<int16_t>(m.fSize), static_cast<int16_t>(m.fSize)};
  // Subtracting the size holds the bottom edge still while modes differ in size: with an anchor of
  // 667, a 160 square starts at 507 and a 289 one at 378.
  r->DrawSprite(rect, Vec2{m.fSize, m.fSize}, kCompositeTexture, 0xFFFFFFFFu, 0.0f, 0, kCompositeFlags, Vec2{1.0f, 1.0f},
                Vec2{m.fAnchorX, m.fAnchorY - m.fSize}, 1.0f, true, true);
}
