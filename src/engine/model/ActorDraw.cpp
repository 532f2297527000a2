// The actor's draws: its drawn slots, companions, opaque tries and shadow casters.
#include "engine/frontend/QxModel.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/TranslucentModelSet.h"

namespace ORV {

// Row 3 of the rotation is overwritten with the position and w 1, so translation sits in the last
// row and points multiply from the left.
zylib::Matrix44 COrv7Actor::PoseMatrix() const {
  zylib::Matrix44 w = m_mtxRotation;
  w.row[3] = {m_vPosition.x, m_vPosition.y, m_vPosition.z, 1.0f};
  return w;
}

// nSlot -1 draws the main slots marked as drawn; another index is drawn without testing its mark.
// Display mode 3 ignores nSlot and runs the marked slots from the highest down.
void COrv7Actor::Draw(int32_t nSlot) {
  const zylib::Matrix44 w = PoseMatrix();
  auto draw = [&](int32_t s) {
    if (COrv7ActorModel* p = GetSlot(s)) p->Draw(m_nRenderPassKind, &w, 1);
  };
  if (m_nDisplayMode == 3) {
    for (int32_t s = kMainSlots - 1; s >= 0; --s)
      if (IsSlotDrawn(s)) draw(s);
  } else if (nSlot == -1) {
    for (int32_t s = 0; s < kMainSlots; ++s)
      if (IsSlotDrawn(s)) draw(s);
  } else {
    draw(nSlot);
  }
  QxModelSetFlagMaskTable(nullptr);
}

void COrv7Actor::DrawWithCompanions() {
  const zylib::Matrix44 w = PoseMatrix();
  // Under this flag slot 2 stands in for the main slots, and only while slot 0 or 1 is marked.
  if (m_uFlags & kStaticNameShield) {
    if (IsSlotDrawn(0) || IsSlotDrawn(1))
      if (COrv7ActorModel* p = GetSlot(2)) p->Draw(m_nRenderPassKind, &w, 1);
  } else {
    for (int32_t s = 0; s < kMainSlots; ++s) {
      // A marked companion replaces its main slot, even when the companion has no model, since the
      // main slot is only tried in the else branch.
      if (IsSlotDrawn(s + kMainSlots)) {
        if (COrv7ActorModel* p = GetSlot(s + kMainSlots)) p->Draw(m_nRenderPassKind, &w, 1);
      } else if (IsSlotDrawn(s)) {
        if (COrv7ActorModel* p = GetSlot(s)) p->Draw(m_nRenderPassKind, &w, 0);
      }
    }
  }
  QxModelSetFlagMaskTable(nullptr);
}

int32_t COrv7Actor::DrawTranslucent(int32_t nSlot) {
  COrv7TranslucentModelSet* pSet = COrv7TranslucentModelSet::GetInstance();
  // A missing or disabled set means no opaque try either; the 0 then does not say that the slots
  // were drawn.
  if (!pSet || pSet->m_nDisabled != 0) return 0;
  const zylib::Matrix44 w = PoseMatrix();
  int32_t nRefused = 0;
  auto draw = [&](int32_t s) {
    if (COrv7ActorModel* p = GetSlot(s); p && !p->DrawOpaque(&w)) {
      pSet->AddModel(this, s);
      ++nRefused;
    }
  };
  if (nSlot >= 0) {
    draw(nSlot);
  } else {
    for (int32_t s = 0; s < kMainSlots; ++s)
      if (IsSlotDrawn(s)) draw(s);
  }
  return nRefused;
}

void COrv7Actor::DrawShadow() {
  m_uFlags &= ~kShadowIdle;
  for (int32_t s = 0; s < kMainSlots; ++s) {
    if (!IsSlotDrawn(s)) continue;
    if (COrv7ActorModel* p = GetSlot(s)) p->DrawShadow();
    // Here a companion casts in addition to its main slot, and only when that main slot is marked.
    if (IsSlotDrawn(s + kMainSlots))
      if (COrv7ActorModel* p = GetSlot(s + kMainSlots)) p->DrawShadow();
  }
  m_uFlags |= kShadowIdle;
  QxModelSetFlagMaskTable(nullptr);
}

}  // namespace ORV
