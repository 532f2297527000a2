/*
 * Looks up on every call the state that the flight HUD's parts draw from, and stores none of it.
 * Each lookup starts at an object that may be absent; the colour, layer, blink and view queries
 * then answer with fixed defaults, so a part can draw without first testing for a HUD.
 * PlayerObject builds on PlayerAircraft, and the colour, layer and blink queries build on
 * Parameter.
 */
#include "game/hud/HudFlightCommon.h"

#include "core/math/Matrix.h"
#include "core/math/ScreenSize.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/hud/Hud.h"
#include "game/hud/HudParameter.h"
#include "ui/HudRenderer.h"
#include "ui/TextDataList.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "render/RenderTexturePool.h"
#include "save/SettingParamList.h"

namespace ORV::HudFlight {

COrv7ObjBase* PlayerAircraft() {
  COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}

COrv7ObjPlayer* PlayerObject() { return COrv7ObjPlayer::From(PlayerAircraft()); }

COrv7HudParameter* Parameter() {
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  return pHud ? &pHud->GetParameter() : nullptr;
}

uint32_t NormalColour() {
  const COrv7HudParameter* p = Parameter();
  if (!p) return 0x7800F00Au;
  return p->TestFlag(COrv7HudParameter::kFlagDamageFlash) ? p->m_uAlertColour : p->m_uNormalColour;
}

uint32_t AlertColour() {
  const COrv7HudParameter* p = Parameter();
  return p ? p->m_uAlertColour : 0xC8FF0000u;
}

uint32_t FriendlyColour() {
  const COrv7HudParameter* p = Parameter();
  return p ? p->m_uFriendlyColour : 0xC80080FFu;
}

int32_t PartLayer() {
  const COrv7HudParameter* p = Parameter();
  return p && p->m_nLayer != 0 ? 2 : 1;
}

int32_t IsBlinkOn(float fPeriod) {
  const COrv7HudParameter* p = Parameter();
  return p ? p->IsBlinkOn(fPeriod) : 1;
}

bool UsesImperialUnits() { return GetCurrentSettingParamList().GetValue(201) == 0; }

bool IsDeadOrInactive(const COrv7ObjBase* pObj) {
  return !pObj || pObj->m_life.IsDead() || !pObj->HasState(COrv7ObjBase::kActivated);
}

int32_t PlayerViewKind() {
  const COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  const COrv7CameraDirector* pDirector = pCameras ? pCameras->GetCurrentDirector() : nullptr;
  return pDirector ? pDirector->m_nEffectiveView : 0;
}

// Row 3 of the matrix is left out of the sums, because a direction has no position to translate.
// After the division by d, x / d = 0 lands on half the screen width and y / d = 1 on pixel row 0,
// as y is flipped to grow downwards. On false pOut is left unwritten.
bool ProjectDirection(const zylib::Vector4& f, zylib::Vector2* pOut) {
  const COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  zylib::Matrix44 m = set.m_mtxTransform;
  if (set.m_pViewProjection) m.PreMultiply(*set.m_pViewProjection);
  const float x = f.x * m.row[0].x + f.y * m.row[1].x + f.z * m.row[2].x;
  const float y = f.x * m.row[0].y + f.y * m.row[1].y + f.z * m.row[2].y;
  const float d = f.x * m.row[0].z + f.y * m.row[1].z + f.z * m.row[2].z;
  if (d <= 0.01f) return false;
  pOut->x = (x / d + 1.0f) * 0.5f * zylib::GetScreenWidth();
  pOut->y = (1.0f - y / d) * 0.5f * zylib::GetScreenHeight();
  return true;
}

const char16_t* DisplayText(int32_t nId) {
  if (nId < 0) return nullptr;
  // US stays in force when there is no renderer or its language code starts with zero. Only the
  // first two characters are replaced, so the third remains the terminator.
  char acLanguage[3] = {'U', 'S', 0};
  if (const COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) {
    char ac[3] = {};
    r->GetLanguage(ac);
    if (ac[0] != 0) acLanguage[0] = ac[0], acLanguage[1] = ac[1];
  }
  return COrv7TextDataList::GetGlobal().FindTextById(nullptr, static_cast<uint32_t>(nId), acLanguage);
}

}  // namespace ORV::HudFlight
