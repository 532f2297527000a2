#include "vexil/Sprite.h"

#include <cstring>

#include "vexil/ActionPlayer.h"
#include "vexil/MovieFormat.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/Renderer.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Matrix.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {
enum HandlerSlot : int { kOnLoad, kOnUnload, kOnEnterFrame, kOnMouseMove, kOnMouseDown, kOnMouseUp, kOnKeyDown, kOnKeyUp,
                         kOnData, kOnPress, kOnRelease, kOnReleaseOutside, kOnRollOut, kOnRollOver, kOnDragOut,
                         kOnDragOver };
constexpr int kFirstHandlerName = kNameOnLoad;

uint32_t DepthSlots(const MovieData::SpriteEntry* p) { return p ? ReadU16(p->pChunk, 32) : 0; }
}  // namespace

Sprite::Sprite(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
               int32_t nDepth, const MovieData::SpriteEntry* pDefinition)
    : DisplayObject(pPlayer, pMovie, pParent, nCharacterId, nPlacementId, nDepth),
      m_pDefinition(pDefinition),
      m_children(pPlayer->m_pLibrary->m_pMemory, DepthSlots(pDefinition)) {
  if (pDefinition) {
    m_nFrameCount = int32_t(ReadU32(pDefinition->pChunk, 24));
    const uint32_t nLinkage = ReadU32(pDefinition->pChunk, 16);
    if (pMovie->ppInternedStrings && nLinkage < pMovie->nStrings) m_pClassName = pMovie->InternedString(nLinkage);
  }
}

Sprite::~Sprite() { ReleaseHandlers(); }

void Sprite::ReleaseHandlers() {
  for (Closure*& p : m_apHandlers) {
    Closure* pOld = p;
    p = nullptr;
    Release(pOld);
  }
}

void Sprite::Initialize() {
  if (!m_pDefinition) {
    m_bStopped = true;
    return;
  }
  m_nFrameCount = int32_t(ReadU32(m_pDefinition->pChunk, 24));
  if (m_pParent) QueueHandler(kOnLoad, true);
  else m_nCurrentFrame = -1;
}

void Sprite::QueueHandler(int nSlot, bool bEvenIfRemoved) {
  if (Closure* p = m_apHandlers[nSlot]) m_pPlayer->m_pState->actions.EnqueueEventAction(p, this, bEvenIfRemoved);
}

void Sprite::Advance() {
  QueueHandler(kOnEnterFrame, false);
  if (m_bStopped || m_nFrameCount == 0) return;
  // The frame counter only: frame records are not executed here.
  const int32_t nNext = m_nCurrentFrame + 1;
  if (nNext < m_nFrameCount) m_nCurrentFrame = nNext;
  else if (m_nFrameCount != 1) m_nCurrentFrame = 0;
}

void Sprite::UpdateTransform() {
  DisplayObject* p = m_pParent;
  const bool bMatrix = m_bMatrixDirty || (p && p->m_bMatrixDirty);
  const bool bColor = m_bColorDirty || (p && p->m_bColorDirty);
  if (bMatrix) {
    if (p) ComposeMatrix(m_afWorld, m_afLocal, p->m_afWorld);
    else std::memcpy(m_afWorld, m_afLocal, sizeof(m_afWorld));
  }
  if (bColor) {
    if (p) ComposeColorTransform(&m_worldColor, p->m_worldColor, m_localColor);
    else m_worldColor = m_localColor;
  }
  m_fWorldZ = (p ? p->m_fWorldZ : 0.0f) + m_fZ;
  if (BoundsTracking()) for (float& f : m_afBounds) f = 0.0f;
  // The flags stay set while the children update, so a change reaches every descendant.
  m_bMatrixDirty = bMatrix;
  m_bColorDirty = bColor;
  m_children.UpdateTransforms();
  MergeBoundsIntoParent();
  m_bMatrixDirty = false;
  m_bColorDirty = false;
}

void Sprite::Render(Renderer* r) {
  if (!m_bVisible) return;
  r->SetZ(m_fWorldZ);
  if (m_nBlendMode != 0) {
    r->PushBlendMode(m_nBlendMode);
    m_children.Render(r);
    r->SetColorTransform(&m_worldColor.mul[0]);
    r->PopBlendMode();
  } else {
    m_children.Render(r);
  }
}

void Sprite::OnMouseDown() {
  if (m_bHasMouseHandlers) QueueHandler(kOnMouseDown, false);
}
void Sprite::OnMouseMove() {
  if (m_bHasMouseHandlers) QueueHandler(kOnMouseMove, false);
}
void Sprite::OnMouseUp() {
  if (m_bHasMouseHandlers) QueueHandler(kOnMouseUp, false);
}
void Sprite::OnRollOver() {
  if (m_bEnabled) QueueHandler(kOnRollOver, false);
}
void Sprite::OnRollOut() {
  if (m_bEnabled) QueueHandler(kOnRollOut, false);
}
void Sprite::OnDragOver() {
  if (m_bEnabled) QueueHandler(kOnDragOver, false);
}
void Sprite::OnDragOut() {
  if (m_bEnabled) QueueHandler(kOnDragOut, false);
}
void Sprite::OnPress() {
  if (m_bEnabled) QueueHandler(kOnPress, false);
}
void Sprite::OnRelease() {
  if (m_bEnabled) QueueHandler(kOnRelease, false);
}
void Sprite::OnReleaseOutside() {
  if (m_bEnabled) QueueHandler(kOnReleaseOutside, false);
}

bool Sprite::OnKeyPress() {
  if (!m_bVisible || !m_bEnabled) return false;
  return m_children.OnKeyPress();
}

void Sprite::Remove() {
  if (m_bRemoved) return;
  m_children.RemoveAll();
  QueueHandler(kOnUnload, true);
  DisplayObject::Remove();
}

bool Sprite::HitTestPoint(float x, float y) {
  if (!BoundsTracking()) return false;
  return m_children.HitTestPoint(x, y);
}

DisplayObject* Sprite::FindMouseTarget(float x, float y) {
  if (m_bActsAsButton) return (m_bVisible && BoundsTracking() && m_children.HitTestPoint(x, y)) ? this : nullptr;
  return m_children.FindMouseTarget(x, y);
}

void Sprite::Dispose() {
  ReleaseHandlers();
  DisplayObject::Dispose();
}

void Sprite::SetEventHandler(const Value& value, int nNameId) {
  const int nSlot = nNameId - kFirstHandlerName;
  if (nSlot < 0 || nSlot >= kHandlerCount) return;
  const intptr_t nCode = value.Code();
  Closure* pNew = nullptr;
  if (nCode == kTypeNativeFunction || nCode == kTypeFunction || nCode == kTypeNativeClass)
    pNew = MakeClosure(m_pLibrary->m_pInterpreter, value, vexil::GetScriptObject(m_pLibrary->m_pInterpreter, this));
  Closure* pOld = m_apHandlers[nSlot];
  m_apHandlers[nSlot] = pNew;
  Release(pOld);
  if (!pNew) return;
  if (nSlot == kOnKeyDown || nSlot == kOnKeyUp) m_bHasKeyHandlers = true;
  if ((nSlot >= kOnMouseMove && nSlot <= kOnMouseUp) || nSlot >= kOnPress) m_bHasMouseHandlers = true;
  if (nSlot >= kOnPress) m_bActsAsButton = true;
}

Closure* Sprite::GetEventHandler(int nNameId) const {
  const int nSlot = nNameId - kFirstHandlerName;
  return (nSlot >= 0 && nSlot < kHandlerCount) ? m_apHandlers[nSlot] : nullptr;
}

DisplayList* ChildListOf(DisplayObject* p) {
  return (p && p->GetType() == kDisplaySprite) ? &static_cast<Sprite*>(p)->Children() : nullptr;
}

Sprite* CreateRootSprite(Player* pPlayer, MovieData* pMovie) {
  if (!pMovie || !pMovie->pProperties) return nullptr;
  const uint32_t nId = ReadU32(pMovie->pProperties, 20);
  const MovieData::SpriteEntry* pDefinition = pMovie->SpriteOf(nId);
  if (!pDefinition) return nullptr;
  Sprite* p = NewDisplayObject<Sprite>(pPlayer->m_pLibrary, pPlayer, pMovie, nullptr, int32_t(nId), -1,
                                       -kTimelineDepthBias, pDefinition);
  if (!p) return nullptr;
  p->LinkLive();
  p->Initialize();
  p->m_pInstanceName = pPlayer->m_pLibrary->InternName("");
  return p;
}

}  // namespace vexil
