/*
 * Computes light-space matrices for up to three distance splits of the view and queues the device
 * states and shader constants that draw and sample the shadow map. A map's record or the defaults
 * fill m_settings; ChooseSplitRanges then picks distances and biases, Setup takes over the camera
 * and fits one split, and Exec, SubmitCasters and QueueRestoreStates handle the drawing of a
 * split. UploadSceneConstants hands the results to the shaders that receive shadows. These steps
 * share m_settings, so ranges must be chosen before a split is fitted, and a split fitted before
 * it is drawn. A fit that fails leaves the split's previous matrices in place.
 */
#include "render/ShadowMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "d3d9/d3d9.h"
#include "engine/frontend/QxDrawFlags.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/VirtualGPU.h"
#include "render/Light.h"
#include "render/RenderPass.h"
#include "render/RenderTexturePool.h"

using zylib::Matrix44;
using zylib::Vector4;

namespace {

// Direct3D values the callbacks set.
constexpr DWORD kCmpLessEqual = 4;
// Put back by RestoreShadowStates. The shadow pass tests depth the other way round, with
// less-or-equal.
constexpr DWORD kCmpGreaterEqual = 7;
constexpr DWORD kCullNone = 1;
constexpr DWORD kCullCw = 2;
constexpr DWORD kFilterPoint = 1;
constexpr DWORD kAddressBorder = 4;
constexpr uint32_t kShadowSampler = 13;

constexpr uint32_t kSlotSetup = 17;
constexpr uint32_t kSlotExec = 18;
constexpr uint32_t kSlotCasters = 19;
constexpr uint32_t kSlotRestore = 20;
constexpr uint32_t kSlotUpload = 23;

constexpr float kZero = 1.0f / 65536.0f;

// Direct3D 9 takes the float render states, such as the depth biases, as the raw bits of the float
// in a DWORD.
DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof(d));
  return d;
}

float Dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Len3(const Vector4& a) { return std::sqrt(Dot3(a, a)); }
Vector4 Cross(const Vector4& a, const Vector4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// Add, Sub and Scale work on w as well. BuildFrustumHull needs that for its plane distances; code
// that uses them on points sets w again afterwards.
Vector4 Add(const Vector4& a, const Vector4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vector4 Sub(const Vector4& a, const Vector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vector4 Scale(const Vector4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
bool IsZero(const Vector4& a) { return std::fabs(a.x) < kZero && std::fabs(a.y) < kZero && std::fabs(a.z) < kZero; }
// A zero vector stays as it is.
Vector4 Normalised(const Vector4& a) {
  if (IsZero(a)) return a;
  const float l = Len3(a);
  return {a.x / l, a.y / l, a.z / l, 0.0f};
}
// Treats p as a position whatever its w holds, and returns the transformed w without dividing by
// it.
Vector4 Point(const Vector4& p, const Matrix44& m) {
  Vector4 v = {p.x, p.y, p.z, 1.0f};
  m.TransformVector4(&v);
  return v;
}
Matrix44 Identity() {
  Matrix44 m;
  m.SetIdentity();
  return m;
}

// Starts inside out, so the first point sets both corners. fmin and fmax pass over a NaN
// component, and a box that got no number keeps a negative extent, which HasExtent refuses.
struct SBox {
  Vector4 vMin = {1e33f, 1e33f, 1e33f, 0.0f};
  Vector4 vMax = {-1e33f, -1e33f, -1e33f, 0.0f};
  void Add(const Vector4& p) {
    vMin = {std::fmin(vMin.x, p.x), std::fmin(vMin.y, p.y), std::fmin(vMin.z, p.z), 0.0f};
    vMax = {std::fmax(vMax.x, p.x), std::fmax(vMax.y, p.y), std::fmax(vMax.z, p.z), 0.0f};
  }
};

bool IsFinite(const Matrix44& m) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(m.At(i, j))) return false;
  return true;
}

// An extent a fit may divide by: finite and not empty.
bool HasExtent(float lo, float hi) { return std::isfinite(lo) && std::isfinite(hi) && hi - lo > 0.0f; }

const int32_t* SplitOf(void* p) { return static_cast<const int32_t*>(p); }
// The frame's integer arrives as a pointer. Null counts as split 0, and the clamp to 0..2 keeps
// the result usable as an index into the three-entry split arrays.
int32_t SplitIndex(void* p) {
  const int32_t* s = SplitOf(p);
  const int32_t n = s ? *s : 0;
  return n < 0 ? 0 : n > 2 ? 2 : n;
}

}  // namespace

namespace ShadowFit {

// Points are row vectors with translation in row 3, so Mul(a, b) applies a first and b second.
// Swapping the arguments changes the result.
Matrix44 Mul(const Matrix44& a, const Matrix44& b) {
  Matrix44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0.0f;
      for (int k = 0; k < 4; ++k) s += a.At(i, k) * b.At(k, j);
      r.At(i, j) = s;
    }
  return r;
}

// Writes nothing when eye and target nearly meet or when up runs along the view direction. Callers
// therefore fill the matrix with the split's previous view beforehand, and that view survives such
// a case.
void BuildLookAt(Matrix44* pOut, const Vector4& eye, const Vector4& target, const Vector4& up) {
  const Vector4 d = Sub(target, eye);
  if (Len3(d) < 0.001f) return;
  const Vector4 z = Normalised(d);
  const Vector4 cx = Cross(up, z);
  if (Len3(cx) < 0.001f) return;
  const Vector4 x = Normalised(cx);
  const Vector4 cy = Cross(z, x);
  if (Len3(cy) < 0.001f) return;
  const Vector4 y = Normalised(cy);
  pOut->row[0] = {x.x, y.x, z.x, 0.0f};
  pOut->row[1] = {x.y, y.y, z.y, 0.0f};
  pOut->row[2] = {x.z, y.z, z.z, 0.0f};
  pOut->row[3] = {-Dot3(x, eye), -Dot3(y, eye), -Dot3(z, eye), 1.0f};
}

// A plane holds its normal in x, y, z and its offset in w, with n.p + w = 0 on it. The planes
// (1,0,0,-1), (0,1,0,-2) and (0,0,1,-3) give det 1 and the point (1, 2, 3). An exact zero or
// non-finite determinant is refused; nearly parallel planes pass and give a far point.
bool IntersectPlanes(const Vector4& a, const Vector4& b, const Vector4& c, Vector4* pOut) {
  const Vector4 ab = Cross(a, b);
  const float det = Dot3(ab, c);
  if (det == 0.0f || !std::isfinite(det)) return false;
  const Vector4 sum = Add(Add(Scale(ab, c.w), Scale(Cross(c, a), b.w)), Scale(Cross(b, c), a.w));
  *pOut = {-sum.x / det, -sum.y / det, -sum.z / det, 1.0f};
  return true;
}

// Reads the six clip planes from sums and differences of the projection's columns and meets them
// three at a time. On failure pOut may already hold some of the corners.
bool BuildFrustumHull(Vector4* pOut, const Matrix44& m) {
  auto col = [&](int j) { return Vector4{m.At(0, j), m.At(1, j), m.At(2, j), m.At(3, j)}; };
  const Vector4 c0 = col(0), c1 = col(1), c2 = col(2), c3 = col(3);
  Vector4 planes[6] = {Sub(c3, c0), Add(c3, c0), Sub(c3, c1), Add(c3, c1), Sub(c3, c2), Add(c3, c2)};
  for (Vector4& p : planes) {
    // The scale covers w too, so the plane stays where it is. A plane with a zero normal is left
    // alone and makes the intersection below fail.
    const float l = Len3(p);
    if (l > 0.0f) p = Scale(p, 1.0f / l);
  }
  // The bits of i choose the sides: 4 for x = w against x = -w, 2 for y = -w against y = w, 1 for
  // z = w against z = -w. Corner 7 - i therefore lies diagonally opposite corner i, which
  // FitFocusedPerspective relies on.
  for (int i = 0; i < 8; ++i) {
    const Vector4& a = (i & 4) ? planes[0] : planes[1];
    const Vector4& b = (i & 2) ? planes[3] : planes[2];
    const Vector4& c = (i & 1) ? planes[4] : planes[5];
    if (!IntersectPlanes(a, b, c, &pOut[i])) return false;
  }
  return true;
}

void TransformPoints(Vector4* pOut, const Vector4* pIn, const Matrix44& m, int32_t nCount) {
  for (int32_t i = 0; i < nCount; ++i) pOut[i] = Point(pIn[i], m);
}

// Writes the near rectangle to entries 0 to 3 and the far one to 4 to 7. fFov is the full vertical
// angle in radians; the width follows from the aspect.
void BuildSliceCorners(Vector4* pOut, const Vector4& eye, const Vector4& dirIn, const Vector4& up, float fNear,
                       float fFar, float fFov, float fAspect, float fScale) {
  const Vector4 dir = Normalised(dirIn);
  const Vector4 right = Normalised(Cross(dir, up));
  const Vector4 up2 = Normalised(Cross(right, dir));
  const float t = std::tan(fFov / 2.0f);
  const float hn = t * fNear, wn = hn * fAspect;
  const float hf = t * fFar, wf = hf * fAspect;
  const Vector4 cn = Add(eye, Scale(dir, fNear));
  const Vector4 cf = Add(eye, Scale(dir, fFar));
  const Vector4 centres[2] = {cn, cf};
  const float half[2][2] = {{wn, hn}, {wf, hf}};
  static constexpr float kSigns[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
  Vector4 centroid = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 4; ++k) {
      Vector4 p = Add(centres[s], Add(Scale(right, kSigns[k][0] * half[s][0]), Scale(up2, kSigns[k][1] * half[s][1])));
      p.w = 1.0f;
      pOut[s * 4 + k] = p;
      // Eight corners at 0.125 each give their average. It is complete only after this loop, so
      // the scaling needs a second one.
      centroid = Add(centroid, Scale(p, 0.125f));
    }
  for (int i = 0; i < 8; ++i) {
    // Moves the corner away from the centroid: with fScale 2, a corner 3 units away ends 6 units
    // away, and with 1 it stays.
    Vector4 p = Add(pOut[i], Scale(Sub(pOut[i], centroid), fScale - 1.0f));
    p.w = 1.0f;
    pOut[i] = p;
  }
}

}  // namespace ShadowFit

COrv7ShadowMap* COrv7ShadowMap::GetInstance() {
  static COrv7ShadowMap s_shadowMap;
  return &s_shadowMap;
}

// Calls ResetValues and not ResetSettings, because the latter would ask the play hooks for the
// current mission.
COrv7ShadowMap::COrv7ShadowMap() {
  for (Matrix44& m : m_amtxLightView) m.SetZero();
  for (Matrix44& m : m_amtxLightProjection) m.SetZero();
  for (Matrix44& m : m_amtxTexture) m.SetZero();
  // Made on whichever thread first asks (the Init worker): the play is chosen later, by the
  // map's load and the mission's start on the window thread.
  ResetValues();
}

// The size test covers the whole shadow part before a word is read. The values collect in a local
// record, so pOut is untouched on failure.
bool COrv7ShadowMap::ReadMapShadowRecord(const void* pRecord, uint32_t uSize, SMapShadowRecord* pOut) {
  if (!pRecord || !pOut || uSize < kMapShadowOffset + kMapShadowBytes) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pRecord) + kMapShadowOffset;
  uint32_t uAt = 0;
  // Copies bytes, since the record's address need not be aligned for a float. The order of the
  // calls is the layout of the data: moving one shifts the values after it.
  auto word = [&](auto* pValue) {
    std::memcpy(pValue, p + uAt, 4);
    uAt += 4;
  };
  SMapShadowRecord r;
  word(&r.bEnabled);
  word(&r.fFourthFar);
  word(&r.fDepthBias);
  word(&r.fSlopeBias);
  word(&r.bLowResolution);
  word(&r.bThreeSplits);
  word(&r.bTwoSplits);
  word(&r.bCrop);
  word(&r.bSnap);
  word(&r.bChainedNear);
  for (float& f : r.afNear) word(&f);
  for (auto& set : r.aafFar)
    for (float& f : set) word(&f);
  for (auto& set : r.aafDepthBias)
    for (float& f : set) word(&f);
  // The part holds 39 words: the last slope entry (set 2, split 2) keeps its default.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) {
      if (uAt + 4 <= kMapShadowBytes) {
        word(&r.aafSlopeBias[k][i]);
      } else {
        r.aafSlopeBias[k][i] = 1.0f;
      }
    }
  *pOut = r;
  return true;
}

void COrv7ShadowMap::ApplyEnvironment(const void* pRecord, uint32_t uSize) {
  m_uEnvironmentSize = pRecord ? uSize : 0;
  // The map's load: its shadow part, or the defaults of the current play's play type when the
  // part is missing or unusable.
  SMapShadowRecord r;
  // r has no values until the read succeeds, so the order of the two tests matters.
  if (ReadMapShadowRecord(pRecord, uSize, &r) && IsUsableRecord(r)) {
    LoadMapSettings(r);
  } else {
    ResetSettings();
  }
}

// ---- settings ----

namespace {
// Shared by the calls in this unit and empty until SetPlayHooks. A hook that is not set gives play
// type 0, mode kind 0 or no mission rules.
SShadowPlayHooks g_playHooks;
}  // namespace

void COrv7ShadowMap::SetPlayHooks(const SShadowPlayHooks& hooks) { g_playHooks = hooks; }

// Mission 0 means no mission, and the play type then comes from the map's hook.
void COrv7ShadowMap::SelectPlayType(int32_t nMissionId) {
  const SShadowPlayHooks& h = g_playHooks;
  int32_t nPlayType = 0;
  if (nMissionId != 0) nPlayType = h.pfnMissionPlayType ? h.pfnMissionPlayType(nMissionId) : 0;
  else nPlayType = h.pfnMapPlayType ? h.pfnMapPlayType() : 0;
  SelectPlayType(nPlayType, h.pfnGameModeKind ? h.pfnGameModeKind() : 0, h.pfnMissionRules && h.pfnMissionRules());
}

void COrv7ShadowMap::ResetSettings() {
  // The play type of the current play-list entry; without the game's hooks the last
  // selection's play type, selector and rules flag stay.
  if (g_playHooks.pfnCurrentMissionId) SelectPlayType(g_playHooks.pfnCurrentMissionId());
  // Runs after the selection, because the default distances depend on the play type.
  ResetValues();
}

// Wipes the settings but carries the play type and the mode kind across. It also empties the saved
// stack, so a PopSettings for an earlier push does nothing.
void COrv7ShadowMap::ResetValues() {
  const int32_t nPlayType = m_settings.nPlayType;
  const int32_t nGameModeKind = m_settings.nGameModeKind;
  m_settings = ShadowSettings{};
  m_settings.nPlayType = nPlayType;
  m_settings.nGameModeKind = nGameModeKind;
  m_nSavedCount = 0;
  ShadowSettings& s = m_settings;
  // Play types 3 and 4 get splits ending at 30, 100 and 300, others at 30, 300 and 2000. Distances
  // are stored negative here, and the fits take their absolute value.
  const bool bShort = s.nPlayType == 3 || s.nPlayType == 4;
  const float c = bShort ? -100.0f : -300.0f;
  const float d = bShort ? -300.0f : -2000.0f;
  const float afFar[4] = {-30.0f, c, d, 1.0f};
  const float afNear[4] = {-0.1f, -30.0f, c, d};
  std::memcpy(s.afFar, afFar, sizeof(afFar));
  std::memcpy(s.afNear, afNear, sizeof(afNear));
  const float afSet0[4] = {-30.0f, c, d, -3000.0f};
  std::memcpy(s.aafRangeSet[0], afSet0, sizeof(afSet0));
  for (int k = 1; k < 3; ++k)
    for (float& f : s.aafRangeSet[k]) f = -3000.0f;
  // The depth of each split, read by the fits when bFixedDepth is off: 30, 270 and 1700 with the
  // long ranges, 30, 70 and 200 with the short ones.
  s.afThickness[0] = std::fabs(s.afFar[0]);
  s.afThickness[1] = std::fabs(s.afFar[1] - s.afFar[0]);
  s.afThickness[2] = std::fabs(s.afFar[2] - s.afFar[1]);
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) {
      s.aafDepthBias[k][i] = 0.01f;
      s.aafSlopeBias[k][i] = 1.0f;
    }
  for (Matrix44& m : s.amtxShadow) m.SetIdentity();
}

void COrv7ShadowMap::SelectPlayType(int32_t nPlayType, int32_t nGameModeKind, bool bMissionRules) {
  // -1 has every mask bit set. Play types 0 to 5 use -9, which clears the bit of value 8 alone.
  m_nCasterMask = m_nReceiverMask = -1;
  m_settings.nGameModeKind = nGameModeKind;
  m_settings.nPlayType = nPlayType;
  if (nPlayType >= 0 && nPlayType <= 5) m_nCasterMask = m_nReceiverMask = -9;
  // Inverted: 1 means no mission rules. The single-split and alternate-caster switches take effect
  // only while this is not 0.
  m_nRulesFlag = bMissionRules ? 0 : 1;
}

// Comparisons with NaN are false and would slip through later range tests, so the distances and
// biases are checked here. The zero test covers range set 0 and the splits in use: with bTwoSplits
// alone, a zero third distance passes.
bool COrv7ShadowMap::IsUsableRecord(const SMapShadowRecord& r) {
  const float* apScalars[] = {&r.fFourthFar, &r.fDepthBias, &r.fSlopeBias};
  for (const float* p : apScalars)
    if (!std::isfinite(*p)) return false;
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(r.afNear[i])) return false;
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(r.aafFar[k][i]) || !std::isfinite(r.aafDepthBias[k][i]) ||
          !std::isfinite(r.aafSlopeBias[k][i]))
        return false;
  }
  // The splits in use need a far distance of range set 0.
  const int32_t nSplits = r.bThreeSplits ? 3 : r.bTwoSplits ? 2 : 1;
  for (int i = 0; i < nSplits; ++i)
    if (r.aafFar[0][i] == 0.0f) return false;
  return true;
}

void COrv7ShadowMap::LoadMapSettings(const SMapShadowRecord& r) {
  // A record with NaN or zero ranges would leave the fits nothing to divide by: the settings
  // and matrices in force stay.
  if (!IsUsableRecord(r)) return;
  // Comes first: it supplies what the record lacks, such as the thicknesses and the first near
  // distance, and refreshes the rules flag tested at the end.
  ResetSettings();
  ShadowSettings& s = m_settings;
  s.bEnabled = r.bEnabled;
  // Kept in three places because ChooseSplitRanges overwrites afFar[3] from fFarWordSource. Unlike
  // the other distances it is stored without a change of sign.
  s.afFar[3] = s.fFarWordSource = s.aafRangeSet[0][3] = r.fFourthFar;
  s.fDepthBias = r.fDepthBias;
  s.fSlopeBias = r.fSlopeBias;
  s.bFocusedPerspective = 0;
  s.bFixedDepth = 1;
  s.bHighResolution = r.bLowResolution == 0 ? 1 : 0;
  s.nSplitCountMinusOne = r.bThreeSplits ? 2 : r.bTwoSplits ? 1 : 0;
  // Crop wins where the record asks for both crop and snap.
  s.nFitMode = r.bCrop ? 2 : r.bSnap ? 1 : 0;
  s.bChainedNear = r.bChainedNear;
  for (int i = 0; i < 3; ++i) {
    // The record's distances change sign here, so 30 becomes -30. They fill entries 1 to 3; entry
    // 3 is later replaced by the split count less one.
    s.afNear[i + 1] = -r.afNear[i];
    s.aafRangeSet[0][i] = -r.aafFar[0][i];
    s.afFar[i] = s.aafRangeSet[0][i];
  }
  for (int k = 1; k < 3; ++k) {
    for (int i = 0; i < 3; ++i) s.aafRangeSet[k][i] = -r.aafFar[k][i];
    s.aafRangeSet[k][3] = -3000.0f;
  }
  std::memcpy(s.aafDepthBias, r.aafDepthBias, sizeof(s.aafDepthBias));
  std::memcpy(s.aafSlopeBias, r.aafSlopeBias, sizeof(s.aafSlopeBias));
  if (m_bSingleSplitSwitch && m_nRulesFlag) s.nSplitCountMinusOne = 0;
}

// Clears both receiver bits and sets the one for the mode: 0x00400000 for mode 0, 0x00800000 for
// mode 1, none for other modes. With shadows off both stay clear. It also refreshes the split
// count that the shaders read from afNear[3].
int32_t COrv7ShadowMap::ApplyReceiverFlags(int32_t nFlags) {
  uint32_t u = static_cast<uint32_t>(nFlags) & ~0x00C00000u;
  if (m_settings.bEnabled) {
    if (m_settings.nReceiverMode == 0) u |= 0x00400000u;
    else if (m_settings.nReceiverMode == 1) u |= 0x00800000u;
    m_settings.afNear[3] = static_cast<float>(m_settings.nSplitCountMinusOne);
  }
  return static_cast<int32_t>(u);
}

void COrv7ShadowMap::SetForcedReceiverFlags() {
  // Cleared before the enabled test, so that switching shadows off also removes a bit forced
  // earlier.
  QxDrawClearForcedFlags(0x00C00000u);
  if (!m_settings.bEnabled) return;
  const uint32_t uBit = m_settings.nReceiverMode != 0 ? 0x00800000u : 0x00400000u;
  QxDrawSetForcedFlags(QxDrawGetForcedFlags() | uBit);
}

// A stack of four with the newest at index 0. Shifting from the top down moves each entry before
// it is overwritten; a fifth push drops the oldest.
void COrv7ShadowMap::PushSettings() {
  for (int i = 3; i > 0; --i) m_aSaved[i] = m_aSaved[i - 1];
  m_aSaved[0] = m_settings;
  if (m_nSavedCount < 4) ++m_nSavedCount;
}

// After five pushes, four pops restore settings and a fifth changes nothing.
void COrv7ShadowMap::PopSettings() {
  if (m_nSavedCount == 0) return;
  m_settings.CopyFrom(m_aSaved[0]);
  for (int i = 0; i < 3; ++i) m_aSaved[i] = m_aSaved[i + 1];
  --m_nSavedCount;
}

// ---- render-pass callbacks ----

void COrv7ShadowMap::Install(COrv7RenderPass* pPass) {
  if (!pPass) return;
  using Event = COrv7RenderingEvent<COrv7ShadowMap>;
  // Builds the events in place in the pass's own cells. They hold a plain pointer to this object,
  // which must live as long as they are installed. The callback's signature selects the event's
  // form: Exec and SubmitCasters take a void* and so receive the address of the frame's integer,
  // read as the split.
  new (pPass->GetEvent(kSlotSetup)) Event(this, &COrv7ShadowMap::ChooseSplitRanges);
  new (pPass->GetEvent(kSlotExec)) Event(this, &COrv7ShadowMap::Exec);
  new (pPass->GetEvent(kSlotCasters)) Event(this, &COrv7ShadowMap::SubmitCasters);
  new (pPass->GetEvent(kSlotRestore)) Event(this, &COrv7ShadowMap::QueueRestoreStates);
  new (pPass->GetEvent(kSlotUpload)) Event(this, &COrv7ShadowMap::UploadSceneConstants);
}

void COrv7ShadowMap::Uninstall(COrv7RenderPass* pPass) {
  if (!pPass) return;
  for (uint32_t n : {kSlotSetup, kSlotExec, kSlotCasters, kSlotRestore, kSlotUpload}) pPass->ResetEvent(n);
}

namespace {

constexpr int32_t kControlDomination = 3;
constexpr int32_t kControlBattleRoyale = 4;

// The player's aircraft's three shadow ranges, 0 where there is none or the value is no number.
void AircraftRanges(const SShadowMapHooks& h, float* pafRanges) {
  pafRanges[0] = pafRanges[1] = pafRanges[2] = 0.0f;
  if (h.pfnAircraftRanges) h.pfnAircraftRanges(h.pUser, pafRanges);
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(pafRanges[i])) pafRanges[i] = 0.0f;
}

// f / d where that is a finite positive number, else 1 (no zoom).
float ZoomRatio(float f, float d) {
  // A default angle of 1.0 and a zoomed one of 0.25 give 4. A zero divisor gives infinity or NaN
  // and ends as 1.
  const float z = f / d;
  return z > 0.0f && std::isfinite(z) ? z : 1.0f;
}

}  // namespace

// Tells by how much to stretch the ranges for a narrowed view. Without a camera manager, or
// outside camera kinds 36 to 39 and control kind 3, there is no zoom. k picks the range set and
// must be 0 to 2.
float COrv7ShadowMap::GetZoomFactor(int32_t nKind, int32_t k, int32_t nControl) const {
  const SShadowMapHooks& h = m_hooks;
  if (!h.pfnHasCameraManager || !h.pfnHasCameraManager(h.pUser)) return 1.0f;
  if ((nKind < 36 || nKind > 39) && nControl != kControlDomination) return 1.0f;
  const float f = h.pfnDefaultFov ? h.pfnDefaultFov(h.pUser, k) : 0.0f;
  if (!(f > 0.0f) || !std::isfinite(f)) return 1.0f;  // no default field of view known
  float fDistance = 0.0f, fFov = 0.0f;
  if (h.pfnActiveZoom && h.pfnActiveZoom(h.pUser, &fDistance, &fFov)) {
    const int32_t n = std::min(std::max(m_settings.nSplitCountMinusOne, 0), 2);
    // The zoom counts when the last split in use ends no farther than the zoom's distance. A range
    // of 300 with a distance of 500 zooms; a range of 2000 does not.
    return std::fabs(m_settings.aafRangeSet[k][n]) <= fDistance && fFov > 0.0f ? ZoomRatio(f, fFov) : 1.0f;
  }
  const float fView = COrv7CameraSet::GetInstance().m_afFieldOfView[0];
  return nControl == kControlDomination && fView > 0.0f ? ZoomRatio(f, fView) : 1.0f;
}

// Sets the working distances and biases from the range set of the view class. Far distances are
// copied anew from that set, so a zoom does not add up over frames.
void COrv7ShadowMap::ChooseSplitRanges() {
  ShadowSettings& s = m_settings;
  if (!s.bEnabled) return;
  const SShadowMapHooks& h = m_hooks;
  const int32_t nClass = h.pfnViewClass ? h.pfnViewClass(h.pUser) : 0;
  const int32_t k = nClass == 1 || nClass == 2 ? nClass : 0;
  const int32_t nKind = h.pfnCameraKind ? h.pfnCameraKind(h.pUser) : 0;
  const int32_t nControl = h.pfnControlKind ? h.pfnControlKind(h.pUser) : 0;
  float z = GetZoomFactor(nKind, k, nControl);
  const float* pSet = s.aafRangeSet[k];
  for (int i = 0; i < 3; ++i) s.afFar[i] = pSet[i];
  if (nControl == kControlBattleRoyale || s.bFixedRanges) {
    // the range set as it is
  } else if (s.nPlayType >= 1 && s.nPlayType <= 3) {
    // Starts chained on each run, so a split begins where the one before it ends; a branch below
    // may turn that off.
    s.bChainedNear = 1;
    float r[3];
    AircraftRanges(h, r);
    // The aircraft's ranges come in positive and are negated to match the settings. A zero means
    // none given: the first and third fall back to a range set, and a zero second keeps the
    // chaining.
    float a = -r[0], b = -r[1], e = -r[2];
    if (a == 0.0f) a = s.aafRangeSet[1][0];
    if (e == 0.0f) e = s.aafRangeSet[0][0];
    float fDistance = 0.0f;
    bool bSpecial = false;
    if (h.pfnPlayerPlane && !h.pfnPlayerPlane(h.pUser, &fDistance, &bSpecial)) {
      fDistance = 0.0f;
      bSpecial = false;
    }
    Vector4 player{};
    if (b == 0.0f) {
      // chained
    } else if (std::fabs(e) < fDistance) {
      s.bChainedNear = 0;
    } else if (nControl != kControlDomination) {
      s.afFar[1] = bSpecial && k == 1 ? e * 1.1f : e * 2.0f;
      b = 0.0f;
    } else if (h.pfnPlayerPosition && h.pfnPlayerPosition(h.pUser, &player)) {
      const Vector4& eye = COrv7CameraSet::GetInstance().m_aCameras[0].vPosition;
      // e is negative, so the distance to the player makes v longer: e = -30 with the player 20
      // away gives v = -80 and far distances of -96 and -104. z returns to 1 so that these are not
      // stretched again.
      const float v = 2.0f * e - Len3(Sub(eye, player));
      s.afFar[1] = 1.2f * v;
      s.afFar[2] = 1.3f * v;
      z = 1.0f;
    }
    s.afFar[0] = k == 1 ? a : k == 2 ? s.aafRangeSet[2][0] : e;
    // Unchained splits need near distances of their own. They take the same zoom as the far ones
    // below, which keeps the two in proportion.
    if (!s.bChainedNear) {
      s.afNear[0] = 0.01f;
      s.afNear[1] = b * z;
      s.afNear[2] = pSet[1] * z;
    }
    for (int i = 0; i < 3; ++i) s.afFar[i] *= z;
  } else if (s.nPlayType == 5) {
    float r[3];
    AircraftRanges(h, r);
    if (nKind == 71 && r[2] != 0.0f) s.afFar[0] = -r[2];
    // Camera kinds 71 to 74 become 0 to 3, which SubmitCasters passes on for this play type.
    if (nKind >= 71 && nKind <= 74) s.nGunnerSubKind = nKind - 71;
  }
  for (int i = 0; i < 3; ++i) {
    // A zoom reduces the depth bias: 0.01 with z = 4 gives 0.01 * 2 / 4 = 0.005. The slope bias
    // does not depend on it.
    m_afDepthBias[i] = s.aafDepthBias[k][i] * 2.0f / z;
    m_afSlopeBias[i] = s.aafSlopeBias[k][i];
  }
  s.afFar[3] = s.fFarWordSource;
  // The fourth near value carries the split count less one to the shaders and is not a distance.
  s.afNear[3] = static_cast<float>(s.nSplitCountMinusOne);
}

// Copies the camera from m_focusInput, which must be filled beforehand, and builds the matrices of
// one split.
void COrv7ShadowMap::Setup(int32_t nSplit) {
  ++m_nSetupCount;
  ShadowSettings& s = m_settings;
  const SFocusInput& in = m_focusInput;
  s.mtxCameraView = in.mtxView;
  s.mtxCameraMatrix = in.mtxDirection;
  std::memcpy(s.afLens, in.afProjection, sizeof(s.afLens));
  s.vCameraPosition = in.vEyePoint;
  s.vLookDirection = in.vEyeVector;
  s.bViewValid = in.bDirectionValid;
  BuildSplitMatrices(nSplit);
}

void COrv7ShadowMap::BuildSplitMatrices(int32_t nSplit) {
  if (nSplit < 0 || nSplit > 2) return;
  ShadowSettings& s = m_settings;
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  // Without a usable view direction or field of view the split keeps its matrices from before.
  if (!s.bViewValid || Len3(s.vLookDirection) < 0.01f || cams.m_afFieldOfView[0] < 1e-6f) return;
  float afNearList[3] = {0.1f, std::fabs(s.afNear[1]), std::fabs(s.afNear[2])};
  if (s.bChainedNear) {
    // Chained: a split's near distance is the far distance of the split before it.
    afNearList[1] = std::fabs(s.afFar[0]);
    afNearList[2] = std::fabs(s.afFar[1]);
  }
  const float fNear = afNearList[nSplit];
  const float fFar = std::fabs(s.afFar[nSplit]);
  const float* pL = COrv7Light::GetDirection(0);
  const Vector4 light = pL ? Vector4{pL[0], pL[1], pL[2], 0.0f} : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
  if (s.bFocusedPerspective) {
    const float cot = 1.0f / std::tan(cams.m_afFieldOfView[0] / 2.0f);
    // A perspective for this split alone, with depth 0 at fNear and 1 at fFar.
    // FitFocusedPerspective reads it, the camera and the light from members, so they are set
    // before the call.
    Matrix44& p = m_mtxFocusProjection;
    p.SetZero();
    p.At(0, 0) = cot / cams.m_afAspect[0];
    p.At(1, 1) = cot;
    p.At(2, 2) = fFar / (fFar - fNear);
    p.At(2, 3) = 1.0f;
    p.At(3, 2) = -fNear * fFar / (fFar - fNear);
    m_mtxFocusCamera = s.mtxCameraMatrix;
    m_vFocusLight = Normalised(light);
    if (FitFocusedPerspective(fNear, fFar)) {
      m_amtxLightView[nSplit] = m_mtxFocusedView;
      // The focused matrix already contains view and projection in one, so the projection becomes
      // the identity and the product below stays right.
      m_amtxLightProjection[nSplit] = Identity();
    } else {
      // When the warp is refused, FitSplit falls back to the box fit, as bFocusedPerspective is
      // still set.
      FitSplit(nSplit, s.afLens[0], afNearList, fNear, fFar, light);
    }
  } else {
    FitSplit(nSplit, s.afLens[0], afNearList, fNear, fFar, light);
  }
  // A product that overflows keeps the split's previous shadow matrix.
  const Matrix44 shadow = ShadowFit::Mul(m_amtxLightView[nSplit], m_amtxLightProjection[nSplit]);
  if (IsFinite(shadow)) s.amtxShadow[nSplit] = shadow;
}

void COrv7ShadowMap::Exec(void* pSplit) {
  const int32_t n = SplitIndex(pSplit);
  VirtualGPU::BeginEvent("COrv7ShadowMap::Exec");
  m_settings.fDepthBias = m_afDepthBias[n];
  m_settings.fSlopeBias = m_afSlopeBias[n];
  // The queue gets a pointer and not a copy, so the biases are stored per ring half and split.
  // Exec for the next split then does not change what this callback will read.
  SSplitState& state = m_aaSplitStates[QxDrawGetValueRingHalf() & 1][n];
  state = {m_afDepthBias[n], m_afSlopeBias[n]};
  QxDrawPushCallbackOpaque(RenderShadowMap_SetupCB, &state);
  QxShaderSetConstantByName("ORV_mShadowMap", &m_settings.amtxShadow[n].row[0].x, 0);
  // Stays in force for later model draws until QueueRestoreStates sets the flags back to 0.
  QxModelSetDrawFlags(0x200001);
  VirtualGPU::EndEvent();
}

void COrv7ShadowMap::RenderShadowMap_SetupCB(IDirect3DDevice9* pDevice, void* pState) {
  const auto* st = static_cast<const SSplitState*>(pState);
  if (!st) return;
  VirtualGPU::SetupDrawCallback(nullptr, "RenderShadowMap_SetupCB");
  if (!pDevice) return;
  pDevice->SetRenderState(D3DRS_ZFUNC, kCmpLessEqual);
  pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, FloatBits(st->fSlopeBias));
  pDevice->SetRenderState(D3DRS_DEPTHBIAS, FloatBits(st->fDepthBias));
  pDevice->SetRenderState(D3DRS_CULLMODE, kCullNone);
  // No colour is written: the pass leaves depth alone. Culling is off as well, so both sides of a
  // caster count.
  pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
}

void COrv7ShadowMap::SubmitCasters(void* pSplit) {
  const ShadowSettings& s = m_settings;
  if (!s.bEnabled || !m_hooks.pfnSubmitCasters) return;
  Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
  Vector4 anchor = {0.0f, 0.0f, 0.0f, 1.0f};
  // Without the camera anchor nothing is submitted for this split.
  if (!m_hooks.pfnCameraAnchor || !m_hooks.pfnCameraAnchor(m_hooks.pUser, &offset, &anchor)) return;
  const int32_t n = SplitIndex(pSplit);
  // With chained distances, the sphere and crop fits write afNear[n], so the split's matrices must
  // be built before its casters are chosen.
  const float fNear = std::fabs(s.afNear[n]);
  const float fFar = std::fabs(s.afFar[n]);
  if (s.nPlayType == 5) {
    // Play type 5 passes variant 2 with the split's shadow matrix and the sub kind; the other play
    // types pass no matrix and a fixed 1.
    m_hooks.pfnSubmitCasters(m_hooks.pUser, 2, n, fNear, fFar, offset, anchor, &s.amtxShadow[n], m_nCasterMask,
                             s.nGunnerSubKind);
  } else {
    const int32_t nVariant = m_bAlternateCasterSwitch && m_nRulesFlag ? 1 : 0;
    m_hooks.pfnSubmitCasters(m_hooks.pUser, nVariant, n, fNear, fFar, offset, anchor, nullptr, m_nCasterMask, 1);
  }
}

void COrv7ShadowMap::QueueRestoreStates() {
  if (!m_settings.bEnabled) return;
  QxDrawPushCallbackNear(RestoreShadowStates, nullptr);
  QxModelSetDrawFlags(0);
}

void COrv7ShadowMap::RestoreShadowStates(IDirect3DDevice9* pDevice, void*) {
  if (!pDevice) return;
  pDevice->SetRenderState(D3DRS_ZFUNC, kCmpGreaterEqual);
  // 0 is also the bit pattern of 0.0f, so these two float states need no conversion.
  pDevice->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, 0);
  pDevice->SetRenderState(D3DRS_DEPTHBIAS, 0);
  pDevice->SetRenderState(D3DRS_CULLMODE, kCullCw);
  pDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
}

void COrv7ShadowMap::UploadSceneConstants() {
  ShadowSettings& s = m_settings;
  // The callback ignores this argument and binds the same texture whatever the count is.
  QxDrawPushCallbackOpaque(BindShadowSampler, reinterpret_cast<void*>(static_cast<intptr_t>(s.nSplitCountMinusOne)));
  // Maps clip space to texture space with y turned over. With 0.5, x from -1 to 1 lands on 0 to 1;
  // with 0.25 it lands on 0 to 0.5, so the low resolution uses one quarter of the texture.
  const float h = s.bHighResolution ? 0.5f : 0.25f;
  Matrix44 t;
  t.row[0] = {h, 0.0f, 0.0f, 0.0f};
  t.row[1] = {0.0f, -h, 0.0f, 0.0f};
  t.row[2] = {0.0f, 0.0f, 1.0f, 0.0f};
  t.row[3] = {h, h, 0.0f, 1.0f};
  for (int i = 0; i < 3; ++i)
    m_amtxTexture[i] = i <= s.nSplitCountMinusOne ? ShadowFit::Mul(s.amtxShadow[i], t) : Identity();
  s.afNear[3] = static_cast<float>(s.nSplitCountMinusOne);
  QxShaderSetGlobalConstant(9, &s.mtxCameraView.row[0].x, 0);
  for (int i = 0; i < 3; ++i) QxShaderSetGlobalConstant(6 + i, &m_amtxTexture[i].row[0].x, 0);
  QxShaderSetGlobalConstant(42, s.afFar, 0);
  QxShaderSetGlobalConstant(43, s.afNear, 0);
  // A copy for the queued callback, one per ring half, so changes to the settings after this call
  // do not reach it.
  SConstantRecord& r = m_aRecords[QxDrawGetValueRingHalf() & 1];
  r.mtxView = s.mtxCameraView;
  for (int i = 0; i < 3; ++i) r.amtxTexture[i] = m_amtxTexture[i];
  r.vFar = {s.afFar[0], s.afFar[1], s.afFar[2], s.afFar[3]};
  r.vNear = {s.afNear[0], s.afNear[1], s.afNear[2], s.afNear[3]};
  QxDrawPushCallbackOpaque(SetShadowVertexConstants, &r);
}

void COrv7ShadowMap::BindShadowSampler(IDirect3DDevice9* pDevice, void*) {
  if (!pDevice) return;
  IDirect3DBaseTexture9* pTexture = nullptr;
  QxTextureGetNative(kShadowTextureId, &pTexture);
  pDevice->SetTexture(kShadowSampler, pTexture);
  // A lookup outside the texture returns the border, 1.0, which is the far end of the light's
  // depth range. Border addressing is needed on the axes for this colour to be used.
  pDevice->SetSamplerState(kShadowSampler, D3DSAMP_BORDERCOLOR, 0xFFFFFFFFu);
  pDevice->SetSamplerState(kShadowSampler, D3DSAMP_MINFILTER, kFilterPoint);
  pDevice->SetSamplerState(kShadowSampler, D3DSAMP_MAGFILTER, kFilterPoint);
  pDevice->SetSamplerState(kShadowSampler, D3DSAMP_MIPFILTER, kFilterPoint);
  pDevice->SetSamplerState(kShadowSampler, D3DSAMP_ADDRESSU, kAddressBorder);
  pDevice->SetSamplerState(kShadowSampler, D3DSAMP_ADDRESSV, kAddressBorder);
  pDevice->SetSamplerState(kShadowSampler, D3DSAMP_ADDRESSW, kAddressBorder);
}

void COrv7ShadowMap::SetShadowVertexConstants(IDirect3DDevice9* pDevice, void* pRecord) {
  const auto* r = static_cast<const SConstantRecord*>(pRecord);
  if (!r) return;
  const float* apValues[4] = {&r->mtxView.row[0].x, &r->amtxTexture[0].row[0].x, &r->amtxTexture[1].row[0].x,
                              &r->amtxTexture[2].row[0].x};
  for (uint32_t i = 0; i < 4; ++i) {
    // The callback's device is the render thread's current one.
    if (pDevice) pDevice->SetVertexShaderConstantF(197 + 4 * i, apValues[i], 4);
    else VirtualGPU::SetVertexShaderConstants(197 + 4 * i, 16, apValues[i]);
  }
}

// ---- fits ----

void COrv7ShadowMap::FitSplit(int32_t nSplit, float fFov, const float* pNearList, float fNear, float fFar,
                              const Vector4& light) {
  const ShadowSettings& s = m_settings;
  const Vector4& r = s.vLookDirection;
  if (!s.bViewValid || Len3(r) < 0.01f) return;
  if (s.bFocusedPerspective) {
    Vector4 corners[8];
    // vLookDirection points backwards, so the slice is built along its negative.
    const Vector4 forward = {-r.x, -r.y, -r.z, 0.0f};
    const Vector4 up = s.mtxCameraView.row[1];
    ShadowFit::BuildSliceCorners(corners, s.vCameraPosition, forward, up, fNear, fFar, fFov,
                                 COrv7CameraSet::GetInstance().m_afAspect[0], 2.0f);
    // The distance from the camera to the box's middle. With near distances 0.1, 30 and 300 and a
    // last far of 2000, the splits give 30, 270.1 and 1700.1. Subtracting r times w moves forward,
    // since r points back.
    const float w = (nSplit < 2 ? pNearList[nSplit + 1] : fFar) - pNearList[nSplit] + pNearList[0];
    Vector4 eye = Sub(s.vCameraPosition, Scale(r, w));
    eye.w = 0.0f;
    FitBox(corners, nSplit, eye, light);
    return;
  }
  if (s.nFitMode == 2) FitCrop(nSplit, light);
  else FitSphere(nSplit, light, s.nFitMode == 1);
}

// Looks along the light at e and fits a box around the corners. Both matrices are checked before
// either is stored, so a split does not end up with a new view and an old projection.
void COrv7ShadowMap::FitBox(const Vector4* pCorners, int32_t nSplit, const Vector4& e, const Vector4& light) {
  const Vector4 l = Scale(Normalised(light), m_fLightDistance);
  const Vector4 eye = Add(e, l);
  Matrix44 view = m_amtxLightView[nSplit];
  ShadowFit::BuildLookAt(&view, eye, e, {0.0f, 1.0f, 0.0f, 0.0f});
  Vector4 vMin = {FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
  Vector4 vMax = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
  for (int i = 0; i < 8; ++i) {
    const Vector4 p = Point(pCorners[i], view);
    vMin = {std::fmin(vMin.x, p.x), std::fmin(vMin.y, p.y), std::fmin(vMin.z, p.z), 0.0f};
    vMax = {std::fmax(vMax.x, p.x), std::fmax(vMax.y, p.y), std::fmax(vMax.z, p.z), 0.0f};
  }
  // Equal extents give no box: the previous matrices stay.
  if (!HasExtent(vMin.x, vMax.x) || !HasExtent(vMin.y, vMax.y) || !HasExtent(vMin.z, vMax.z)) return;
  Matrix44 p;
  p.SetIdentity();
  // Scales x and y without an offset, so e stays in the middle of the map. Depth does get one:
  // with z from 10 to 60, z = 35 gives 35/50 - 10/50 = 0.5.
  p.At(0, 0) = 2.0f / (vMax.x - vMin.x);
  p.At(1, 1) = 2.0f / (vMax.y - vMin.y);
  p.At(2, 2) = 1.0f / (vMax.z - vMin.z);
  p.At(3, 2) = vMin.z / (vMin.z - vMax.z);
  if (!IsFinite(view) || !IsFinite(p)) return;
  m_amtxLightView[nSplit] = view;
  m_amtxLightProjection[nSplit] = p;
}

// Bends the light's projection so that space near the camera gets more of the map. Returns false,
// with m_mtxFocusedView unchanged, when the volume or the angle does not allow it.
bool COrv7ShadowMap::FitFocusedPerspective(float fNear, float fFar) {
  const Matrix44& c = m_mtxFocusCamera;
  const Vector4& ln = m_vFocusLight;
  const Vector4 forward = {c.At(0, 2), c.At(1, 2), c.At(2, 2), 0.0f};
  const float cosG = Dot3(forward, ln);
  // Refuses a light within about 8 degrees of the view axis, where the sine used as a divisor
  // below gets small. Written with a negation so that NaN is refused too.
  if (!(std::fabs(cosG) < 0.99f)) return false;
  Vector4 corners[8];
  if (!ShadowFit::BuildFrustumHull(corners, m_mtxFocusProjection)) return false;
  for (int i = 0; i < 4; ++i)
    if (Len3(Sub(corners[i], corners[7 - i])) < 0.001f) return false;
  // The light in view space and a basis with the light as its second axis.
  Vector4 lv = {ln.x, ln.y, ln.z, 0.0f};
  // w is 0, so the camera's translation does not act on the direction.
  c.TransformVector4(&lv);
  lv.w = 0.0f;
  const Vector4 x = Normalised(Cross(lv, {0.0f, 0.0f, -1.0f, 0.0f}));
  const Vector4 y = Cross(lv, x);
  Matrix44 m;
  m.SetIdentity();
  for (int k = 0; k < 3; ++k) {
    // The axes go into the columns, so a transformed point holds its distances along x, the light
    // and y.
    m.At(k, 0) = (&x.x)[k];
    m.At(k, 1) = (&lv.x)[k];
    m.At(k, 2) = (&y.x)[k];
  }
  Vector4 pts[8];
  ShadowFit::TransformPoints(pts, corners, m, 8);
  SBox box;
  for (const Vector4& p : pts) box.Add(p);
  const float sinG = std::sqrt(1.0f - cosG * cosG);
  // With near 1, far 100 and the light at right angles, n is (1 + 10) / 1 + 0.1 = 11.1. The focus
  // factor then moves the warp's near distance between 0.1, at 0, and n, at 1.
  const float n = (fNear + std::sqrt(fNear * fFar)) / sinG + 0.1f;
  const float n2 = 0.1f + (n - 0.1f) * m_settings.fFocusedFactor;
  // The warp's near plane must lie in front of its eye.
  if (!(n2 > 0.0f)) return false;
  // The warp's eye, centred on the box in x and y and n2 in front of its nearest z. The box then
  // starts at depth n2.
  const Vector4 o = {(box.vMin.x + box.vMax.x) / 2.0f, (box.vMin.y + box.vMax.y) / 2.0f, box.vMin.z - n2, 0.0f};
  float fMaxX = 0.0f, fMaxY = 0.0f, fW = 0.0f;
  for (const Vector4& p : pts) {
    const Vector4 q = Sub(p, o);
    // Skips NaN, infinity and values so large that adding 1 is lost, from about 2^24 on.
    if (std::isnan(q.z) || q.z + 1.0f == q.z) continue;
    fMaxX = std::fmax(fMaxX, std::fabs(q.x / q.z));
    fMaxY = std::fmax(fMaxY, std::fabs(q.y / q.z));
    fW = std::fmax(fW, q.z);
  }
  // A flat or empty volume gives no warp.
  if (!(fMaxX > 0.0f) || !(fMaxY > 0.0f) || !(fW > n2)) return false;
  Matrix44 warp;
  warp.SetZero();
  warp.At(0, 0) = 1.0f / fMaxX;
  warp.At(1, 1) = 1.0f / fMaxY;
  warp.At(2, 2) = fW / (fW - n2);
  warp.At(2, 3) = 1.0f;
  warp.At(3, 2) = fW * n2 / (n2 - fW);
  Matrix44 move;
  move.SetIdentity();
  move.At(3, 0) = -o.x;
  move.At(3, 1) = -o.y;
  move.At(3, 2) = -o.z;
  // The warp ran along y of the light basis, but the map needs depth along the light. Together a
  // and b turn (x, y, z) into (x, 2z - 1, 0.5 - 0.5y): the warp's depth becomes the map's vertical
  // axis, and the side towards the light gets depth 0.
  Matrix44 a;
  a.SetZero();
  a.At(0, 0) = 1.0f;
  a.At(1, 2) = -1.0f;
  a.At(2, 1) = 1.0f;
  a.row[3] = {0.0f, -0.5f, 1.5f, 1.0f};
  Matrix44 b;
  b.SetIdentity();
  b.At(1, 1) = 2.0f;
  b.At(2, 2) = 0.5f;
  b.At(3, 2) = -0.25f;
  using ShadowFit::Mul;
  const Matrix44 r = Mul(c, Mul(Mul(Mul(Mul(m, move), warp), a), b));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (!std::isfinite(r.At(i, j))) return false;
  m_mtxFocusedView = r;
  return true;
}

namespace {

// The view-space rays through the corners of view 0's frustum (near plane at 0.01), their
// near and far ends scaled along each ray.
void SplitRays(float f, Vector4* pStart, Vector4* pDir) {
  const COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  const float cot = 1.0f / std::tan(cams.m_afFieldOfView[0] / 2.0f);
  Matrix44 proj;
  proj.SetZero();
  proj.At(0, 0) = cot / cams.m_afAspect[0];
  proj.At(1, 1) = cot;
  proj.At(2, 2) = f / (f - 0.01f);
  proj.At(2, 3) = 1.0f;
  proj.At(3, 2) = -0.01f * f / (f - 0.01f);
  proj.Invert();
  static constexpr float kXY[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  Vector4 q[8];
  // Takes the clip-space corners back to view space; the division by w is needed because the
  // inverse of a perspective does not keep w at 1.
  for (int i = 0; i < 8; ++i) {
    Vector4 v = {kXY[i & 3][0], kXY[i & 3][1], i < 4 ? -1.0f : 1.0f, 1.0f};
    proj.TransformVector4(&v);
    q[i] = v.w != 0.0f ? Vector4{v.x / v.w, v.y / v.w, v.z / v.w, 1.0f} : v;
  }
  for (int k = 0; k < 4; ++k) {
    pStart[k] = q[k];
    // Unit length, so distances are measured along the ray and not as depth. On a ray 60 degrees
    // off the axis, 10 units add a depth of 5.
    pDir[k] = Normalised(Sub(q[k + 4], q[k]));
  }
}

// Light basis: Ln, U, V.
void LightBasis(const Vector4& light, bool bFlip, Vector4* pLn, Vector4* pU, Vector4* pV) {
  *pLn = Normalised(light);
  *pU = Normalised({-pLn->y, pLn->x, 0.0f, 0.0f});
  *pV = Normalised(Cross(*pLn, *pU));
  // Turns both axes when V points down, so V points up and the basis keeps its handedness.
  if (bFlip && pV->y < 0.0f) {
    *pU = Scale(*pU, -1.0f);
    *pV = Scale(*pV, -1.0f);
  }
}


// A split's near and far distances (a chained near starts at the last split's far, the first
// split's at fFirstNear) and the world centre and radius of the sphere around its corner rays
// reaching fReach times those distances.
struct SSplitSphere {
  float fNear, fFar, fRadius;
  Vector4 vCentre;
  Matrix44 mtxInvCamera;  // view to world
  Vector4 avStart[4], avDir[4];  // the split's corner rays in view space
};

SSplitSphere SplitSphere(ShadowSettings& s, int32_t nSplit, float fFirstNear, float fReach) {
  float n;
  if (!s.bChainedNear) {
    n = std::fabs(s.afNear[nSplit]);
  } else {
    n = nSplit == 0 ? fFirstNear : std::fabs(s.afFar[nSplit - 1]);
    // Stores the chained near distance in the settings, where SubmitCasters and
    // UploadSceneConstants read it.
    s.afNear[nSplit] = -n;
  }
  const float f = std::fabs(s.afFar[nSplit]);
  Matrix44 c = s.mtxCameraMatrix;
  c.Invert();
  Vector4 start[4], dir[4];
  SplitRays(f, start, dir);
  SBox box;
  for (int k = 0; k < 4; ++k) {
    box.Add(Add(start[k], Scale(dir[k], fReach * n)));
    box.Add(Add(start[k], Scale(dir[k], fReach * f)));
  }
  Vector4 centre = {0.0f, 0.0f, 0.0f, 1.0f};
  // Grows a sphere over the box corners one at a time, starting from radius -1 at the origin. A
  // first corner at distance 5 gives radius 2 with the centre 3 units towards it.
  float radius = -1.0f;
  for (int i = 0; i < 8; ++i) {
    const Vector4 p = {(i & 1) ? box.vMax.x : box.vMin.x, (i & 2) ? box.vMax.y : box.vMin.y,
                       (i & 4) ? box.vMax.z : box.vMin.z, 1.0f};
    const Vector4 diff = Sub(p, centre);
    const float d = Len3(diff);
    if (d > radius) {
      // Extends the sphere to the new corner while its opposite side stays put: radius 2 and
      // distance 6 give radius 4 and move the centre by 2.
      const float r2 = (radius + d) / 2.0f;
      if (d > 0.0f) centre = Add(centre, Scale({diff.x, diff.y, diff.z, 0.0f}, (r2 - radius) / d));
      radius = r2;
    }
  }
  Vector4 sc = Point(centre, c);
  sc.w = 1.0f;
  SSplitSphere out{n, f, radius, sc, c, {}, {}};
  for (int k = 0; k < 4; ++k) {
    out.avStart[k] = start[k];
    out.avDir[k] = dir[k];
  }
  return out;
}

}  // namespace

void COrv7ShadowMap::FitSphere(int32_t nSplit, const Vector4& light, bool bSnap) {
  ShadowSettings& s = m_settings;
  const SSplitSphere sphere = SplitSphere(s, nSplit, 0.01f, 1.25f);
  const float n = sphere.fNear, f = sphere.fFar, radius = sphere.fRadius;
  Vector4 sc = sphere.vCentre;
  // A sphere of radius 0 gives no projection: the previous matrices stay.
  if (!(radius > 0.0f) || !std::isfinite(radius)) return;
  Vector4 ln, u, v;
  LightBasis(light, true, &ln, &u, &v);
  const float r = radius;
  // Rounds the centre up to whole texels along the map's two axes, so it shifts in whole steps
  // while the radius stays the same. With r = 128 and 512 texels the step is 0.25, and 10.1
  // becomes 10.25. The position along the light does not affect texels and is left as it is.
  if (bSnap) {
    const float nTexels = s.bHighResolution ? 512.0f : 256.0f;
    const float a = Dot3(sc, v), b = Dot3(sc, u), cc = Dot3(sc, ln);
    const float a2 = std::ceil(a * nTexels / r) * r / nTexels;
    const float b2 = std::ceil(b * nTexels / r) * r / nTexels;
    sc = Add(Add(Scale(v, a2), Scale(u, b2)), Scale(ln, cc));
    sc.w = 1.0f;
  }
  Vector4 eye, target;
  float depth;
  if (s.bFixedDepth) {
    // For f = 30 the eye stands 90 in front of the centre and the target 90 behind it, and the
    // depth is 6 * 180 = 1080.
    const float d0 = 3.0f * f;
    eye = Add(sc, Scale(ln, d0));
    target = Sub(sc, Scale(ln, d0));
    depth = 6.0f * Len3(Sub(eye, target));
  } else {
    depth = s.afThickness[nSplit];
    eye = Add(sc, Scale(ln, depth / 2.0f));
    target = Sub(sc, Scale(ln, depth / 2.0f));
  }
  eye.w = target.w = 1.0f;
  const float zn = s.bChainedNear ? 0.001f * depth : n;
  const float zf = s.bChainedNear ? depth : depth + n;
  if (!HasExtent(zn, zf) || !(Len3(Sub(eye, target)) > 0.001f)) return;
  // Starts from the previous view because BuildLookAt may leave it unwritten.
  Matrix44 view = m_amtxLightView[nSplit];
  ShadowFit::BuildLookAt(&view, eye, target, v);
  Matrix44 p;
  p.SetIdentity();
  // Maps the radius to -1..1 with y turned over, and depth zn to 0 and zf to 1.
  p.At(0, 0) = 1.0f / r;
  p.At(1, 1) = -1.0f / r;
  p.At(2, 2) = 1.0f / (zf - zn);
  p.At(3, 2) = zn / (zn - zf);
  if (!IsFinite(view) || !IsFinite(p)) return;
  m_amtxLightView[nSplit] = view;
  m_amtxLightProjection[nSplit] = p;
}

// Uses the split sphere for the centre alone, then scales and shifts the map to the extents of the
// split's own corner rays. Each early return comes before the split's matrices are stored.
void COrv7ShadowMap::FitCrop(int32_t nSplit, const Vector4& light) {
  ShadowSettings& s = m_settings;
  const SSplitSphere sphere = SplitSphere(s, nSplit, 0.1f, 2.0f);
  const float n = sphere.fNear, f = sphere.fFar;
  const Vector4 sc = sphere.vCentre;
  const Vector4* start = sphere.avStart;
  const Vector4* dir = sphere.avDir;
  const Matrix44& c = sphere.mtxInvCamera;
  Vector4 ln, u, v;
  LightBasis(light, false, &ln, &u, &v);
  const float depth = s.bFixedDepth ? m_fCropDepthFactor * f * std::sqrt(2.0f) : s.afThickness[nSplit];
  Vector4 eye = Add(sc, Scale(ln, depth / 2.0f));
  Vector4 target = Sub(sc, Scale(ln, depth / 2.0f));
  eye.w = target.w = 1.0f;
  // No depth or no sphere gives no crop: the previous matrices stay.
  if (!(depth > 0.0f) || !std::isfinite(depth) || !(sphere.fRadius > 0.0f) || !std::isfinite(sphere.fRadius)) return;
  Matrix44 view = m_amtxLightView[nSplit];
  if (Len3(Sub(eye, target)) > 0.001f) ShadowFit::BuildLookAt(&view, eye, target, v);
  Matrix44 base;
  base.SetIdentity();
  // The negative scale mirrors both axes, so the box's minimum may turn into the maximum; the
  // extents are sorted again after the transform.
  base.At(0, 0) = base.At(1, 1) = -2.0f / 3.0f;
  base.At(2, 2) = 1.0f / (depth - 0.001f * depth);
  base.At(3, 2) = 0.001f * depth / (0.001f * depth - depth);
  // The ray ends at n and f in light view space.
  SBox lb;
  for (int k = 0; k < 4; ++k)
    for (float t : {n, f}) {
      // View space to world, then world to the light's view.
      const Vector4 world = Point(Add(start[k], Scale(dir[k], t)), c);
      lb.Add(Point(world, view));
    }
  float ext[2][2];
  const Vector4 ends[2] = {lb.vMin, lb.vMax};
  for (int i = 0; i < 2; ++i) {
    Vector4 q = {ends[i].x, ends[i].y, ends[i].z, 1.0f};
    base.TransformVector4(&q);
    const float w = std::fabs(q.w) > 0.0f ? std::fabs(q.w) : 1.0f;
    ext[i][0] = q.x / w;
    ext[i][1] = q.y / w;
  }
  const float minX = std::fmin(ext[0][0], ext[1][0]), maxX = std::fmax(ext[0][0], ext[1][0]);
  const float minY = std::fmin(ext[0][1], ext[1][1]), maxY = std::fmax(ext[0][1], ext[1][1]);
  if (!HasExtent(minX, maxX) || !HasExtent(minY, maxY)) return;
  const float nTexels = s.bHighResolution ? 512.0f : 256.0f;
  auto quantise = [](float lo, float hi) {
    // Rounds the half extent up to the next 1/64, so the scale changes in steps and is no larger
    // than an exact fit. An extent of 10.01 gives ceil(320.32) = 321 and a scale of 64/321, about
    // 0.1994, against an exact 0.1998.
    const float q = std::ceil(64.0f / (2.0f / (hi - lo)));
    return q > 0.0f ? 64.0f / q : 1.0f;
  };
  const float sx = quantise(minX, maxX), sy = quantise(minY, maxY);
  // The scaled centre, rounded up to 1/nTexels. With sx = 0.2, a centre of 1.003 and 512 texels
  // this is 103/512, about 0.2012.
  const float ox = std::ceil((minX + maxX) / 2.0f * sx * nTexels) / nTexels;
  const float oy = std::ceil((minY + maxY) / 2.0f * sy * nTexels) / nTexels;
  Matrix44 sm;
  sm.SetIdentity();
  sm.At(0, 0) = sx;
  sm.At(1, 1) = sy;
  // Base projection first, then the quantised scale, then the snapped centre moved to the
  // middle: the split's extents land inside -1..1.
  Matrix44 tr;
  tr.SetIdentity();
  tr.At(3, 0) = -ox;
  tr.At(3, 1) = -oy;
  const Matrix44 p = ShadowFit::Mul(ShadowFit::Mul(base, sm), tr);
  if (!IsFinite(view) || !IsFinite(p)) return;
  m_amtxLightView[nSplit] = view;
  m_amtxLightProjection[nSplit] = p;
}
