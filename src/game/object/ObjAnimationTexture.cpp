/*
 * Turns a rotation into a pitch, a bank and a sprite placement, and draws the sprite into the
 * render target. Both halves of Bind, the texture swap and the size reading, must have succeeded
 * before Draw does anything. The last placement is kept so that a device reset can repeat the
 * picture without a new rotation.
 */
#include "game/object/ObjAnimationTexture.h"

#include <algorithm>
#include <cmath>

#include "core/math/Matrix.h"
#include "core/math/QxMath.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxSprite.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/Actor.h"
#include "engine/frontend/SpriteRequests.h"

namespace ORV {

const COrv7ObjAnimationTexture::TextureSet COrv7ObjAnimationTexture::kSets[3] = {
    {0x71000010u, 0x71000011u, 0x7100001Fu, 0x8910u},
    {0x71000020u, 0x71000021u, 0x7100002Fu, 0x8911u},
    {0x71000030u, 0x71000031u, 0x7100003Fu, 0x8912u},
};

COrv7ObjAnimationTexture::~COrv7ObjAnimationTexture() = default;

void COrv7ObjAnimationTexture::Bind() {
  if (!m_pActor) return;
  const TextureSet& t = GetTextureSet();
  if ((m_uFlags & kBound) == 0) {
    m_pActor->SetTexture(1, t.uModelTexture, t.uTarget);
    m_uFlags |= kBound;
  }
  // Sizing has its own flag, so while the source gives no size a later call tries again without a
  // second swap.
  if ((m_uFlags & kSized) != 0) return;
  uint32_t w = 0, h = 0;
  if (QxTextureGetSize(t.uSource, &w, &h) && w != 0 && h != 0) {
    m_uWidth = w;
    m_uHeight = h;
    m_uFlags |= kSized;
  }
}

void COrv7ObjAnimationTexture::OnDeviceReset() {
  if (!m_pActor || (m_uFlags & kBound) == 0) return;
  const TextureSet& t = GetTextureSet();
  // Bind has already put the target's id in place of the model's, so the id to replace here is the
  // target's own.
  m_pActor->SetTexture(1, t.uTarget, t.uTarget);
  DrawPlacement(m_last);
}

COrv7ObjAnimationTexture::Placement COrv7ObjAnimationTexture::Place(const zylib::Matrix34* pRotation) const {
  constexpr float kTiny = 1.0f / 65536.0f;
  Placement p = {};
  if (pRotation) {
    const float fy = std::clamp(pRotation->row[2].y, -1.0f, 1.0f);
    p.fPitch = std::isfinite(fy) ? -std::asin(fy) : 0.0f;
    const float ry = pRotation->row[0].y, uy = pRotation->row[1].y;
    // With the nose straight up or down both terms vanish and the bank has no meaning, so it is
    // taken as 0.
    p.fBank = (std::fabs(ry) < kTiny && std::fabs(uy) < kTiny) || !std::isfinite(ry) || !std::isfinite(uy)
                  ? 0.0f
                  : std::atan2(ry, uy);
  }
  p.nTurn = static_cast<int32_t>(std::lround(p.fBank * 0.15915494f * 65536.0f));
  const float w = m_uWidth ? static_cast<float>(m_uWidth) : 1.0f;
  // The pitch counts as a share of a quarter turn. At pi / 4 with a 256 x 512 source the shift is
  // 0.25 x 0.5 x (0.5 x 512) = 32.
  p.fShift = 0.25f * (kTargetSize / w) * (p.fPitch * 0.63661975f * static_cast<float>(m_uHeight));
  return p;
}

bool COrv7ObjAnimationTexture::Draw(const zylib::Matrix34* pRotation) {
  if ((m_uFlags & (kBound | kSized)) != (kBound | kSized)) return false;
  m_last = Place(pRotation);
  return DrawPlacement(m_last);
}

bool COrv7ObjAnimationTexture::DrawPlacement(const Placement& p) {
  if ((m_uFlags & (kBound | kSized)) != (kBound | kSized)) return false;
  const TextureSet& t = GetTextureSet();
  // Leaves before the viewport or the matrix stack is touched; past this point both are put back
  // before the target is closed.
  if (!QxSystemBeginRenderTexture(t.uTarget)) return false;
  float vx, vy, vw, vh, vz0, vz1;
  QxDrawGetViewport(&vx, &vy, &vw, &vh, &vz0, &vz1);
  QxDrawSetViewport(0.0f, 0.0f, kTargetSize, kTargetSize, 0.0f, 1.0f);
  QX::QxMatrixStackPush();
  QX::QxMatrixTranslate(kTargetSize * 0.5f, -kTargetSize * 0.5f, 0.0f);
  // The turn comes before the shift, so the sprite slides along its banked vertical and not along
  // the target's.
  QX::QxMatrixRotateZ(p.nTurn);
  QX::QxMatrixTranslate(0.0f, p.fShift, 0.0f);
  QxSpriteObject s = {};
  s.fWidth = static_cast<float>(m_uWidth);
  s.fHeight = static_cast<float>(m_uHeight);
  s.fScaleX = s.fScaleY = 1.0f;
  s.nPivot = 4;  // the centre
  s.fR = s.fG = s.fB = s.fA = 1.0f;
  s.nTextureId = t.uSource;
  QxSpriteDrawObject(&s);
  QX::QxMatrixStackPop();
  QxDrawSetViewport(vx, vy, vw, vh, vz0, vz1);
  QxSystemEndRenderTexture();
  ++m_nDraws;
  return true;
}

}  // namespace ORV
