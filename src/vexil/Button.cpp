#include "vexil/Button.h"

#include <cstring>

#include "vexil/ActionPlayer.h"
#include "vexil/MovieFormat.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/Matrix.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {
constexpr uint32_t kRecordSize = 32, kActionSize = 16;
constexpr uint16_t kKeyPressCondition = 0x200;

// Handler slot of a name id, or -1.
int SlotOfName(int nNameId) {
  if (nNameId == kNameOnKeyDown) return 0;
  if (nNameId == kNameOnKeyUp) return 1;
  if (nNameId >= kNameOnPress && nNameId <= kNameOnDragOver) return 2 + (nNameId - kNameOnPress);
  return -1;
}
}  // namespace

Button::Button(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
               int32_t nDepth, const MovieData::ButtonEntry* pDefinition)
    : DisplayObject(pPlayer, pMovie, pParent, nCharacterId, nPlacementId, nDepth),
      m_pDefinition(pDefinition),
      m_children(pPlayer->m_pLibrary->m_pMemory, ReadU16(pDefinition->pChunk, 26)),
      m_bHasMouseHandlers(ReadU8(pDefinition->pChunk, 24) != 0),
      m_bHasKeyHandlers(ReadU8(pDefinition->pChunk, 25) != 0) {
  const uint32_t nName = ReadU32(pDefinition->pChunk, 16);
  if (pMovie->ppInternedStrings && nName < pMovie->nStrings) m_pClassName = pMovie->InternedString(nName);
}

Button::~Button() { ReleaseHandlers(); }

void Button::ReleaseHandlers() {
  for (Closure*& p : m_apHandlers) {
    Closure* pOld = p;
    p = nullptr;
    Release(pOld);
  }
}

void Button::SetState(uint16_t nState) {
  m_children.RemoveAll();
  m_children.DropTimelineSlots();
  const uint8_t* pRecords = m_pDefinition->pFirstRecord;
  const uint32_t nRecords = ReadU32(m_pDefinition->pChunk, 28);
  for (uint32_t i = 0; pRecords && i < nRecords && !m_bRemoved; ++i) {
    const uint8_t* r = pRecords + size_t(i) * kRecordSize;
    if (!(ReadU16(r, 28) & nState)) continue;
    const uint32_t nSlot = ReadU16(r, 24);
    // Records past the slots, or naming no definition, make nothing.
    if (nSlot >= m_children.GetSlotCount() || m_children.GetSlot(nSlot)) continue;
    DisplayObject* p = CreateCharacter(m_pPlayer, m_pMovie, this, ReadU32(r, 8), -1,
                                       int32_t(nSlot) - kTimelineDepthBias);
    if (!p) continue;
    const int nType = p->GetType();
    if (nType == kDisplayButton || nType == kDisplaySprite) p->SetBlendMode(ReadU16(r, 26));
    m_children.SetSlot(p, nSlot);
    if (nType == kDisplaySprite) {
      auto* s = static_cast<Sprite*>(p);
      if (s->m_pClassName) vexil::GetScriptObject(m_pLibrary->m_pInterpreter, s);
      s->Initialize();
    }
    ApplyRecordReferences(p, m_pMovie, ReadU32(r, 12), ReadU32(r, 16), ReadU32(r, 20));
  }
}

bool Button::RunConditionActions(uint16_t nBits) {
  const uint8_t* pActions = m_pDefinition->pFirstAction;
  const uint32_t nActions = ReadU32(m_pDefinition->pChunk, 32);
  for (uint32_t i = 0; pActions && i < nActions; ++i) {
    const uint8_t* a = pActions + size_t(i) * kActionSize;
    const uint16_t nCondition = ReadU16(a, 12);
    if (!(nCondition & nBits)) continue;
    if (nCondition & kKeyPressCondition) {
      KeyInput* k = m_pPlayer->m_pKeyInput;
      if (!k || !k->IsKeyDown(ReadU16(a, 14))) continue;
    }
    m_pPlayer->m_pState->actions.EnqueueMovieAction(m_pMovie, ReadU32(a, 8), this, false);
    return true;
  }
  return false;
}

void Button::Transition(uint16_t nState, uint16_t nBits, int nSlot) {
  if (!m_bEnabled) return;
  SetState(nState);
  RunConditionActions(nBits);
  if (Closure* p = m_apHandlers[nSlot]) m_pPlayer->m_pState->actions.EnqueueEventAction(p, this, false);
}

void Button::OnRollOver() { Transition(kButtonOver, 0x002, 6); }
void Button::OnRollOut() { Transition(kButtonUp, 0x100, 5); }
void Button::OnDragOver() { Transition(kButtonDown, 0x009, 8); }
void Button::OnDragOut() { Transition(kButtonOver, 0x050, 7); }
void Button::OnPress() { Transition(kButtonDown, 0x080, 2); }
void Button::OnRelease() { Transition(kButtonOver, 0x020, 3); }
void Button::OnReleaseOutside() { Transition(kButtonUp, 0x004, 4); }

bool Button::OnKeyPress() {
  if (!m_bHasKeyHandlers || !m_bVisible || !m_bEnabled) return false;
  return RunConditionActions(kKeyPressCondition);
}

void Button::Remove() {
  if (m_bRemoved) return;
  m_children.RemoveAll();
  DisplayObject::Remove();
}

DisplayObject* Button::FindMouseTarget(float x, float y) {
  if (m_bHasMouseHandlers) return (m_bVisible && HitTestPoint(x, y)) ? this : nullptr;
  return m_children.FindMouseTarget(x, y);
}

void Button::Dispose() {
  ReleaseHandlers();
  DisplayObject::Dispose();
}

void Button::UpdateTransform() {
  PlayerState& s = *m_pPlayer->m_pState;
  const uint8_t nTracking = s.bBoundsTracking;
  s.bBoundsTracking = 1;
  DisplayObject* p = m_pParent;
  if (m_bMatrixDirty || (p && p->m_bMatrixDirty)) {
    if (p) ComposeMatrix(m_afWorld, m_afLocal, p->m_afWorld);
    else std::memcpy(m_afWorld, m_afLocal, sizeof(m_afWorld));
    m_bMatrixDirty = true;
    const uint32_t nRect = ReadU32(m_pDefinition->pChunk, 20);
    if (nRect != kNoIndex && nRect < m_pMovie->nRects) {
      float afRect[4];
      for (int i = 0; i < 4; ++i) afRect[i] = ReadF32(m_pMovie->Rect(nRect), size_t(i) * 4);
      ComputeBounds(afRect);
    }
  }
  if (m_bColorDirty || (p && p->m_bColorDirty)) {
    if (p) ComposeColorTransform(&m_worldColor, p->m_worldColor, m_localColor);
    else m_worldColor = m_localColor;
    m_bColorDirty = true;
  }
  m_fWorldZ = (p ? p->m_fWorldZ : 0.0f) + m_fZ;
  m_children.UpdateTransforms();
  MergeBoundsIntoParent();
  m_bMatrixDirty = false;
  m_bColorDirty = false;
  s.bBoundsTracking = nTracking;
}

void Button::Render(Renderer* r) {
  if (!m_bVisible) return;
  r->SetZ(m_fWorldZ);
  m_children.Render(r);
}

void Button::SetEventHandler(const Value& value, int nNameId) {
  const int nSlot = SlotOfName(nNameId);
  if (nSlot < 0) return;
  const intptr_t nCode = value.Code();
  Closure* pNew = nullptr;
  if (nCode == kTypeNativeFunction || nCode == kTypeFunction || nCode == kTypeNativeClass)
    pNew = MakeClosure(m_pLibrary->m_pInterpreter, value, vexil::GetScriptObject(m_pLibrary->m_pInterpreter, this));
  Closure* pOld = m_apHandlers[nSlot];
  m_apHandlers[nSlot] = pNew;
  Release(pOld);
  if (!pNew) return;
  if (nSlot >= 2) m_bHasMouseHandlers = true;
  else m_bHasKeyHandlers = true;
}

Closure* Button::GetEventHandler(int nNameId) const {
  const int nSlot = SlotOfName(nNameId);
  return nSlot >= 0 ? m_apHandlers[nSlot] : nullptr;
}

}  // namespace vexil
