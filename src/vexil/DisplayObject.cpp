/*
 * Keeps the state common to everything on the display list: place in the live and removed lists,
 * local and world transform, bounds, and script-facing properties. Script setters first take the
 * object over from the timeline, then change the local matrix or colour and mark it dirty.
 * UpdateTransformFrom later combines the local values with the parent's world values, refreshes
 * the bounds and merges them into the parent. Matrices hold the x axis in elements 0 and 1, the y
 * axis in 2 and 3 and the translation in 4 and 5. Hit tests and the width and height setters read
 * bounds from the last update.
 */
#include "vexil/DisplayObject.h"

#include <cmath>
#include <cstring>

#include "vexil/Memory.h"
#include "vexil/PlayerState.h"
#include "vexil/RefCountingBase.h"
#include "vexil/System.h"
#include "vexil/builtin/DisplayList.h"
#include "vexil/builtin/Matrix.h"

namespace vexil {

// The position in this array is the number kept in m_nBlendMode, so the order must not change.
const char* const kBlendModeNames[kBlendModeCount] = {
    "",        "normal", "layer", "multiply", "screen", "lighten",   "darken",    "difference",
    "add",     "subtract", "invert", "alpha", "erase",  "overlay", "hardlight"};

namespace {
constexpr float kDegreesPerRadian = 57.29579162597656f;
constexpr float kRadiansPerDegree = 0.017453288659453392f;
// Bounds the conversion in SetX and SetY. The next smaller float is 107374176, and 20 times that
// is 2147483520, which still fits an int32_t.
constexpr float kCoordinateLimit = 107374184.0f;

void ClearScriptReferences(Value& v) {
  if (v.IsCounted() && v.u.pObject) v.u.pObject->ClearReferences();
}
}  // namespace

void* AllocateDisplayObject(System* pLibrary, size_t nSize) { return Allocate(pLibrary->m_pMemory, nSize); }

void ComposeColorTransform(ColorTransform* o, const ColorTransform& p, const ColorTransform& l) {
  for (int i = 0; i < 4; ++i) {
    // 256 stands for a factor of 1: parent 128 and own 128 give 64. The division cuts toward zero.
    o->mul[i] = int16_t(int32_t(p.mul[i]) * l.mul[i] / 256);
    // The parent scales the child's offset and then adds its own: parent factor 128 and offset 10
    // with child offset 20 give 10 + 10 = 20. Since p.mul is read after o->mul is written, o must
    // not be the same object as p.
    o->add[i] = int16_t(int32_t(p.mul[i]) * l.add[i] / 256 + p.add[i]);
  }
}

DisplayObject::DisplayObject(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId,
                             int32_t nPlacementId, int32_t nDepth)
    : m_pLibrary(pPlayer->m_pLibrary),
      m_pPlayer(pPlayer),
      m_pMovie(pMovie),
      m_pParent(pParent),
      m_nDepth(nDepth),
      m_nCharacterId(nCharacterId),
      m_nPlacementId(nPlacementId) {
  // The state may be absent at this point; the destructor makes the same test before counting
  // down.
  if (pPlayer->m_pState) ++pPlayer->m_pState->nObjects;
}

DisplayObject::~DisplayObject() {
  if (m_pPlayer->m_pState && m_pPlayer->m_pState->nObjects) --m_pPlayer->m_pState->nObjects;
  // Objects the script value refers to are told to let go of their references before this object
  // gives the value up.
  ClearScriptReferences(m_scriptObject);
  m_scriptObject.SetNull();
}

void DisplayObject::Destroy() {
  // The memory comes from AllocateDisplayObject and not from new, so destruction and release are
  // two steps. The address is saved because members must not be touched after the destructor.
  void* p = this;
  this->~DisplayObject();
  vexil::Free(p);
}

void DisplayObject::Dispose() {
  ClearScriptReferences(m_scriptObject);
  Destroy();
}

bool DisplayObject::BoundsTracking() const { return m_pPlayer->m_pState->bBoundsTracking != 0; }

void DisplayObject::LinkLive() {
  PlayerState& s = *m_pPlayer->m_pState;
  // Inserts at the head, so the newest object comes first in the live list.
  m_pPrev = nullptr;
  m_pNext = s.pLive;
  if (s.pLive) s.pLive->m_pPrev = this;
  s.pLive = this;
}

void DisplayObject::Remove() {
  // Makes a second call harmless; without it an object already in the removed list would be
  // unlinked and linked again.
  if (m_bRemoved) return;
  m_bRemoved = true;
  PlayerState& s = *m_pPlayer->m_pState;
  if (s.pRemoved == this) return;
  // The head has to move on before the links are overwritten, since both lists share m_pPrev and
  // m_pNext. An object is therefore in one list at a time.
  if (s.pLive == this) s.pLive = m_pNext;
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  m_pPrev = nullptr;
  m_pNext = s.pRemoved;
  if (s.pRemoved) s.pRemoved->m_pPrev = this;
  s.pRemoved = this;
}

bool DisplayObject::HitTestPoint(float x, float y) {
  if (!BoundsTracking()) return false;
  const float px = x - m_afHitOrigin[0], py = y - m_afHitOrigin[1];
  const float e1x = m_afHitEdge1[0], e1y = m_afHitEdge1[1];
  const float e2x = m_afHitEdge2[0], e2y = m_afHitEdge2[1];
  const float det = e1x * e2y - e1y * e2x;
  // A shape flattened to a line or point has no area, and the divisions below would fail.
  if (det == 0.0f) return false;
  // Expresses the point as origin + u * edge1 + v * edge2, so rotated and skewed boxes are tested
  // exactly. With origin (10,10), edges (20,0) and (0,10) and point (15,18): det is 200, u is 5 *
  // 10 / 200 = 0.25 and v is 8 * 20 / 200 = 0.8, a hit. Borders count as inside.
  const float u = (px * e2y - py * e2x) / det;
  const float v = (py * e1x - px * e1y) / det;
  return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}

DisplayObject* DisplayObject::FindMouseTarget(float, float) { return nullptr; }

void DisplayObject::ComputeBounds(const float* r) {
  // Corners go round the rectangle starting at (r[0], r[1]). The order matters: corners 1 and 3
  // must be the neighbours of corner 0, because the hit edges are taken from them.
  const float xs[4] = {r[0], r[2], r[2], r[0]};
  const float ys[4] = {r[1], r[1], r[3], r[3]};
  ComputeBoundsFromCorners(xs, ys);
}

void DisplayObject::ComputeBoundsFromCorners(const float* xs, const float* ys) {
  if (!BoundsTracking()) return;
  float px[4], py[4];
  for (int i = 0; i < 4; ++i) TransformPoint(m_afWorld, xs[i], ys[i], &px[i], &py[i]);
  // Seeds minimum and maximum with the first corner. The result is the upright box around the
  // transformed shape, while the hit edges below keep the shape itself.
  m_afBounds[0] = m_afBounds[2] = px[0];
  m_afBounds[1] = m_afBounds[3] = py[0];
  for (int i = 1; i < 4; ++i) {
    m_afBounds[0] = std::fmin(m_afBounds[0], px[i]);
    m_afBounds[1] = std::fmin(m_afBounds[1], py[i]);
    m_afBounds[2] = std::fmax(m_afBounds[2], px[i]);
    m_afBounds[3] = std::fmax(m_afBounds[3], py[i]);
  }
  m_afHitOrigin[0] = px[0];
  m_afHitOrigin[1] = py[0];
  m_afHitEdge1[0] = px[1] - px[0];
  m_afHitEdge1[1] = py[1] - py[0];
  m_afHitEdge2[0] = px[3] - px[0];
  m_afHitEdge2[1] = py[3] - py[0];
}

void DisplayObject::MergeBoundsIntoParent() {
  DisplayObject* p = m_pParent;
  if (!p || p->GetType() != kDisplaySprite || !BoundsTracking()) return;
  float* b = p->m_afBounds;
  // Four equal numbers mark a parent box that has taken in nothing yet. It is replaced and not
  // widened, otherwise the starting point would be included in the union.
  if (b[0] == b[2] && b[1] == b[3] && b[0] == b[1]) {
    std::memcpy(b, m_afBounds, sizeof(m_afBounds));
    return;
  }
  b[0] = std::fmin(b[0], m_afBounds[0]);
  b[1] = std::fmin(b[1], m_afBounds[1]);
  b[2] = std::fmax(b[2], m_afBounds[2]);
  b[3] = std::fmax(b[3], m_afBounds[3]);
}

void DisplayObject::UpdateTransformFrom(const float* pLocalRect, bool bOwnZ) {
  DisplayObject* p = m_pParent;
  // A parent's change counts as well, so a parent's flag has to be still set when its children are
  // updated, or they keep their old world matrix.
  if (m_bMatrixDirty || (p && p->m_bMatrixDirty)) {
    if (p) ComposeMatrix(m_afWorld, m_afLocal, p->m_afWorld);
    else std::memcpy(m_afWorld, m_afLocal, sizeof(m_afWorld));
    if (pLocalRect) ComputeBounds(pLocalRect);
  }
  if (m_bColorDirty || (p && p->m_bColorDirty)) {
    if (p) ComposeColorTransform(&m_worldColor, p->m_worldColor, m_localColor);
    else m_worldColor = m_localColor;
  }
  // With a parent at 5 and an own value of 2, bOwnZ gives 7 and its absence gives 5. Without a
  // parent both ways give the own value.
  if (bOwnZ) m_fWorldZ = (p ? p->m_fWorldZ : 0.0f) + m_fZ;
  else m_fWorldZ = p ? p->m_fWorldZ : m_fZ;
  // Runs even when nothing was dirty, adding the bounds kept from an earlier update.
  MergeBoundsIntoParent();
  m_bMatrixDirty = false;
  m_bColorDirty = false;
}

void DisplayObject::TakeControl() {
  if (!m_bTimelineControlled) return;
  m_bTimelineControlled = false;
  // From here on m_fRotation is the angle that the getters and scale setters use, so it is taken
  // from the matrix once, before the first script change. While the timeline is in control the
  // getters read the matrix directly.
  m_fRotation = std::atan2(m_afLocal[1], m_afLocal[0]);
}

void DisplayObject::SetX(float s) {
  if (std::isnan(s)) return;
  TakeControl();
  // Positions are cut to twentieths, toward zero: 10.37 gives 207.4, then 207, then 10.35. The
  // range test comes first because converting an oversized float to an integer is undefined.
  m_afLocal[4] = (s >= kCoordinateLimit || s <= -kCoordinateLimit) ? -kCoordinateLimit : float(int32_t(s * 20.0f)) / 20.0f;
  m_bMatrixDirty = true;
}

void DisplayObject::SetY(float s) {
  if (std::isnan(s)) return;
  TakeControl();
  m_afLocal[5] = (s >= kCoordinateLimit || s <= -kCoordinateLimit) ? -kCoordinateLimit : float(int32_t(s * 20.0f)) / 20.0f;
  m_bMatrixDirty = true;
}

float DisplayObject::GetXScale() const {
  if (m_bTimelineControlled) return 100.0f * std::sqrt(m_afLocal[0] * m_afLocal[0] + m_afLocal[1] * m_afLocal[1]);
  const float c = std::cos(m_fRotation);
  // Element 0 is cos * scale and element 1 is sin * scale. Dividing by whichever of the two is
  // larger in size avoids a division near zero: at 90 degrees the sine is used, at 0 the cosine.
  // Unlike the square root above, this keeps the sign of a mirrored scale.
  return 100.0f * ((2.0f * c * c < 1.0f) ? m_afLocal[1] / std::sin(m_fRotation) : m_afLocal[0] / c);
}

float DisplayObject::GetYScale() const {
  if (m_bTimelineControlled) return 100.0f * std::sqrt(m_afLocal[2] * m_afLocal[2] + m_afLocal[3] * m_afLocal[3]);
  const float c = std::cos(m_fRotation);
  return 100.0f * ((2.0f * c * c < 1.0f) ? -m_afLocal[2] / std::sin(m_fRotation) : m_afLocal[3] / c);
}

void DisplayObject::SetXScale(float s) {
  if (std::isnan(s)) return;
  TakeControl();
  const float k = s / 100.0f;
  // Only the x axis is rewritten, along the stored angle; the y axis keeps its length and
  // direction.
  m_afLocal[0] = std::cos(m_fRotation) * k;
  m_afLocal[1] = k * std::sin(m_fRotation);
  m_bMatrixDirty = true;
}

void DisplayObject::SetYScale(float s) {
  if (std::isnan(s)) return;
  TakeControl();
  const float k = s / 100.0f;
  m_afLocal[2] = -std::sin(m_fRotation) * k;
  m_afLocal[3] = k * std::cos(m_fRotation);
  m_bMatrixDirty = true;
}

float DisplayObject::GetRotation() const {
  if (m_bTimelineControlled) return std::atan2(m_afLocal[1], m_afLocal[0]) * kDegreesPerRadian;
  return m_fRotation * kDegreesPerRadian;
}

void DisplayObject::SetRotation(float s) {
  if (std::isnan(s)) return;
  TakeControl();
  if (std::isfinite(s)) {
    // Into -180..180 as steps of 360 would bring it (above 180 down to at most 180, below -180
    // up to at least -180), by the remainder: a loop of steps never ends past 2^33, where a step
    // no longer changes the angle.
    if (s > 180.0f || s < -180.0f) {
      // 270 stays 270 and then becomes -90; 540 leaves 180, which is kept.
      s = std::fmod(s, 360.0f);
      if (s > 180.0f) s -= 360.0f;
      else if (s < -180.0f) s += 360.0f;
    }
  } else {
    s = NAN;
  }
  const float t = s * kRadiansPerDegree;
  // Needs the old angle as well as the new one, so m_fRotation may only be replaced afterwards.
  RotateMatrix(m_afLocal, t, m_fRotation);
  m_fRotation = t;
  m_bMatrixDirty = true;
}

void DisplayObject::SetWidth(float s) {
  // A zero-size object has no scale to derive a new one from.
  if (!(m_afBounds[2] - m_afBounds[0] != 0.0f)) return;
  TakeControl();
  const float r = m_fRotation, c = std::cos(r);
  const float fCurrent = (2.0f * c * c < 1.0f) ? m_afLocal[1] / std::sin(r) : m_afLocal[0] / c;
  // Size divided by current scale is the size at scale 1. A width of 50 at scale 0.5 means 100, so
  // asking for 200 gives a scale of 2.
  const float fScale = s / ((m_afBounds[2] - m_afBounds[0]) / fCurrent);
  const float q = std::atan2(m_afLocal[1], m_afLocal[0]);
  m_afLocal[0] = std::cos(q) * fScale;
  m_afLocal[1] = fScale * std::sin(q);
  m_bMatrixDirty = true;
}

void DisplayObject::SetHeight(float s) {
  if (!(m_afBounds[3] - m_afBounds[1] != 0.0f)) return;
  TakeControl();
  const float r = m_fRotation, c = std::cos(r);
  const float fCurrent = (2.0f * c * c < 1.0f) ? -m_afLocal[2] / std::sin(r) : m_afLocal[3] / c;
  const float fScale = s / ((m_afBounds[3] - m_afBounds[1]) / fCurrent);
  const float q = std::atan2(m_afLocal[1], m_afLocal[0]);
  // The y axis is set at a right angle to the x axis, whose direction q gives.
  m_afLocal[2] = -std::sin(q) * fScale;
  m_afLocal[3] = fScale * std::cos(q);
  m_bMatrixDirty = true;
}

float DisplayObject::GetAlpha() const {
  return float(int32_t(m_localColor.mul[3]) + m_localColor.add[3]) * 100.0f / 256.0f;
}

void DisplayObject::SetAlpha(float s) {
  if (std::isnan(s)) return;
  TakeControl();
  if (!std::isfinite(s)) s = 0.0f;
  // Out-of-range products saturate instead of overflowing the conversion.
  const double fScaled = double(s) * 256.0;
  const int32_t n = fScaled >= 2147483647.0 ? INT32_MAX : fScaled <= -2147483648.0 ? INT32_MIN : int32_t(fScaled);
  // Alpha is a percentage stored in 256ths and cut: 50 gives 12800 / 100 = 128, but 33 gives 84,
  // which GetAlpha reads back as 32.8125. Clearing the offset makes the factor alone decide.
  m_localColor.mul[3] = int16_t(n / 100);
  m_localColor.add[3] = 0;
  m_bColorDirty = true;
}

const char* DisplayObject::GetBlendModeName() const {
  return m_nBlendMode < kBlendModeCount ? kBlendModeNames[m_nBlendMode] : "";
}

bool DisplayObject::SetBlendModeByName(const char* pName) {
  if (!pName) return false;
  for (int i = 0; i < kBlendModeCount; ++i) {
    if (std::strcmp(kBlendModeNames[i], pName) == 0) {
      // Control is taken only on a match, so an unknown name changes nothing. SetBlendMode by
      // number does not touch timeline control.
      TakeControl();
      m_nBlendMode = uint16_t(i);
      return true;
    }
  }
  return false;
}

bool DisplayObject::SetBlendMode(int32_t n) {
  if (n < 0 || n >= kBlendModeCount) return false;
  m_nBlendMode = uint16_t(n);
  return true;
}

void DisplayObject::SetInstanceName(DisplayList* pList, const InternedName* pName) {
  // Renames only: an object that has no name does not get one here. Names are interned, so equal
  // pointers mean the same name.
  if (!m_pInstanceName || !pName || pName == m_pInstanceName) return;
  // The list has to drop the entry while the old name is still in the field, and take it up again
  // once the new one is.
  if (pList) pList->UnregisterName(this);
  m_pInstanceName = pName;
  if (pList) pList->RegisterName(this);
}

void DisplayObject::SetTransformMatrix(const float* pMatrix) {
  TakeControl();
  std::memcpy(m_afLocal, pMatrix, sizeof(m_afLocal));
  m_bMatrixDirty = true;
}

void DisplayObject::SetTransformColor(const int16_t* pValues) {
  TakeControl();
  // pValues holds eight numbers, the four factors first and then the four offsets.
  std::memcpy(m_localColor.mul, pValues, 4 * sizeof(int16_t));
  std::memcpy(m_localColor.add, pValues + 4, 4 * sizeof(int16_t));
  m_bColorDirty = true;
}

float DisplayObject::GetXMouse() const {
  PointerInput* p = m_pPlayer->m_pPointerInput;
  // Only the world translation is subtracted; scale and rotation are not undone. Pointer 120 with
  // the object at 100 gives 20 at double size too.
  return p ? p->GetPointerX() - m_afWorld[4] : 0.0f;
}

float DisplayObject::GetYMouse() const {
  PointerInput* p = m_pPlayer->m_pPointerInput;
  return p ? p->GetPointerY() - m_afWorld[5] : 0.0f;
}

DisplayObject* DisplayObject::GetRoot() {
  if (m_pRootCache) return m_pRootCache;
  DisplayObject* p = this;
  while (p->m_pParent) {
    // The climb ends early at a sprite whose movie differs from its parent's and whose root is
    // locked; otherwise it ends at the topmost object.
    if (p->GetType() == kDisplaySprite && p->m_pMovie != p->m_pParent->m_pMovie && p->m_bLockRoot) break;
    p = p->m_pParent;
  }
  // The first answer is kept, so a later change of parent or lock has no effect on this object
  // while the cache is set.
  m_pRootCache = p;
  return p;
}

void DisplayObject::SetScriptObject(const Value& v) {
  // Only a counted value with an object behind it is kept; everything else is stored as null.
  if (v.IsCounted() && v.u.pObject) m_scriptObject = v;
  else m_scriptObject.SetNull();
}

}  // namespace vexil
