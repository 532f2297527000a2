/*
 * Runs two effects: a field of weather particles that follows the player or camera, and a
 * lightning bolt grown once from random steps. The weather generator updates its anchor, velocity,
 * offsets and intensity each frame, while the bolt is complete when its constructor ends. For
 * both, PrepareDraw writes the state into a draw record and the static Draw works from that record
 * alone, returning early when there is nothing to show. RegisterWeatherGenerators ties each
 * constructor to its matching draw.
 */
#include "effector/WeatherGenerators.h"

#include <cmath>
#include <cstring>

#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "effector/GeneratorWorldHooks.h"
#include "effector/KindHelpers.h"
#include "effector/cloud/CloudManager.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

using namespace kindhelp;
constexpr float kDegrees = 0.017453293f;
constexpr int32_t kCloudHeightWord = 14;
constexpr float kCloudFadeBand = 40.0f;

// A point 20 units from the camera position (row 3) along its row 2 axis. The constructor uses it,
// and Update falls back on it when no player anchor is available.
zylib::Vector4 CameraAnchor() {
  const zylib::Matrix44& c = GetCurrentNodeView().mtxCamera;
  const zylib::Vector4& e = c.row[3];
  const zylib::Vector4& f = c.row[2];
  return {e.x + 20.0f * f.x, e.y + 20.0f * f.y, e.z + 20.0f * f.z, 1.0f};
}

// The weather index of the node's owner when it is a weather object, else -1.
int32_t WeatherIndexOf(const CNode* pNode) {
  // The hook is optional. Without it the result is -1 even for a weather object, and Update then
  // uses full intensity.
  const SGeneratorWorldHooks& h = GetGeneratorWorldHooks();
  if (OwnerKindOf(pNode) != kObjectKindWeather || !h.pfnWeatherIndex) return -1;
  return h.pfnWeatherIndex(pNode->GetOwner());
}

}  // namespace

// --- weather ---

CGeneratorWeather::CGeneratorWeather(const SGeneratorRequest& r) : CGenerator(r), m_vAnchor(CameraAnchor()) {
  // The anchor already has a value here, so the first Update measures its movement from the
  // camera's place instead of from the origin.
  m_nEmissionMode = 2;
  if (!r.pDefinition) m_bConstructed = 0;
}

void CGeneratorWeather::Update(float dt) {
  CGenerator::Update(dt);
  if (m_eState != kRunning && m_eState != kStopping) return;
  const SGeneratorWorldHooks& h = GetGeneratorWorldHooks();
  zylib::Vector4 p{}, f{};
  zylib::Vector4 anchor;
  if (h.pfnPlayerAnchor && h.pfnPlayerAnchor(&p, &f))
    anchor = {p.x + 20.0f * f.x, p.y + 20.0f * f.y, p.z + 20.0f * f.z, 1.0f};
  else
    anchor = CameraAnchor();
  const float fDelta = h.pfnFrameDelta ? h.pfnFrameDelta() : dt;
  // Rescales the anchor's movement by the frame delta over dt. Without the hook k is 1, and the
  // velocity is the distance moved since the last update, not a speed per second. A dt of 0 gives
  // a zero velocity instead of a division by zero.
  const float k = dt != 0.0f ? fDelta / dt : 0.0f;
  float* v = m_afVelocity;
  v[0] = (anchor.x - m_vAnchor.x) * k;
  v[1] = (anchor.y - m_vAnchor.y) * k;
  v[2] = (anchor.z - m_vAnchor.z) * k;
  // Stored only after the difference is taken, since the velocity needs the previous anchor.
  m_vAnchor = anchor;
  m_bOverride = 0;
  const int32_t nIndex = WeatherIndexOf(m_pNode);
  float A = 0.0f, B = 0.0f, S = 0.0f;
  // The drift counts only when the play type is 3 and its hook succeeds. It then replaces the
  // measured velocity completely.
  if (h.pfnPlayType && h.pfnPlayType() == 3 && h.pfnWeatherDrift && h.pfnWeatherDrift(&A, &B, &S)) {
    A *= kDegrees;
    B *= kDegrees;
    // Spherical angles to a vector of length S: B is measured from the y axis and A turns around
    // it. B = 0 gives (0, S, 0), and B = 90 with A = 0 gives (S, 0, 0).
    v[0] = std::cos(A) * std::sin(B) * S;
    v[1] = std::cos(B) * S;
    v[2] = std::sin(A) * std::sin(B) * S;
    m_bOverride = 1;
  } else {
    // Vertical speed used when the anchor hardly moves. Owners that are not weather objects have
    // index -1 and get 10.
    const float T = nIndex == 1 ? 3.0f : 10.0f;
    const float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (s > 1.0f && s < 1.5f) {
      const float u = (s - 1.0f) * 2.0f;
      v[0] *= 1.0f - u;
      v[1] += (T - v[1]) * u;
      v[2] *= 1.0f - u;
      m_bOverride = 1;
    } else if (s < 1.0f) {
      v[0] = 0.0f;
      v[1] = T;
      v[2] = 0.0f;
      m_bOverride = 1;
    }
  }
  for (int i = 0; i < 3; ++i) {
    // The offsets accumulate against the velocity, so the pattern slides opposite to the movement.
    // A non-finite value would otherwise persist through all later sums, so that component
    // restarts at 0.
    m_afOffsets[i] -= v[i] * 10.0f;
    if (!std::isfinite(m_afOffsets[i])) m_afOffsets[i] = 0.0f;
  }
  // Squared in double, where finite floats cannot overflow. The limit is the squared length of a
  // vector whose three components all equal kOffsetLimit; beyond it all three restart together.
  const double fLength = double{m_afOffsets[0]} * m_afOffsets[0] + double{m_afOffsets[1]} * m_afOffsets[1] +
                         double{m_afOffsets[2]} * m_afOffsets[2];
  if (fLength > 3.0 * double{kOffsetLimit} * kOffsetLimit) m_afOffsets[0] = m_afOffsets[1] = m_afOffsets[2] = 0.0f;
  // Without a weather owner there is no row to read, so the intensity is full, the colour keeps
  // its value and the height fade is skipped.
  if (nIndex < 0) {
    m_fIntensity = 1.0f;
    return;
  }
  // Index 2 is hidden while the velocity is overridden, for example under drift or when the anchor
  // moves less than 1 per update.
  if (m_bOverride && nIndex == 2) {
    m_fIntensity = 0.0f;
    return;
  }
  zylib::Vector4 colour{1, 1, 1, 1};
  // Stays 0 without the row hook, so nothing is drawn then.
  float fIntensity = 0.0f;
  if (h.pfnWeatherRow) h.pfnWeatherRow(m_pNode->GetOwner(), &fIntensity, &colour);
  m_afColour[0] = colour.x;
  m_afColour[1] = colour.y;
  m_afColour[2] = colour.z;
  m_afColour[3] = colour.w;
  // Fades the weather out over the last 40 units below the height limit and removes it above. With
  // a limit of 1000 and the anchor at 990, the intensity is multiplied by 10 / 40 = 0.25.
  const float fLimit = CCloudManager::Get().GetParameters()[kCloudHeightWord];
  if (m_vAnchor.y > fLimit)
    fIntensity = 0.0f;
  else if (m_vAnchor.y > fLimit - kCloudFadeBand)
    fIntensity *= (fLimit - m_vAnchor.y) / kCloudFadeBand;
  m_fIntensity = fIntensity;
}

void CGeneratorWeather::PrepareDraw() {
  auto* r = static_cast<SWeatherRecord*>(m_pDrawRecord);
  const uint8_t* d = m_pEntry;
  if (!r || !d) return;
  // The cleared count stays 0 when the intensity is 0, and Draw then returns before it touches the
  // device.
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->afColour, m_afColour, sizeof r->afColour);
  std::memcpy(r->afOffsets, m_afOffsets, sizeof m_afOffsets);
  // The fourth components carry unrelated scalars: elapsed time here, definition word 60 with the
  // anchor and definition byte 48 with the velocity.
  r->afOffsets[3] = m_fElapsed;
  r->afAnchor[0] = m_vAnchor.x;
  r->afAnchor[1] = m_vAnchor.y;
  r->afAnchor[2] = m_vAnchor.z;
  r->afAnchor[3] = static_cast<float>(I(d, 60));
  std::memcpy(r->afVelocity, m_afVelocity, sizeof m_afVelocity);
  r->afVelocity[3] = static_cast<float>(d[48]);
  r->pEntry = d;
  if (m_fIntensity != 0.0f)
    r->nCount = ClampedCount(static_cast<float>(I(d, 68)) * 100.0f * m_fIntensity, kMaxParticles);
  const SGeneratorWorldHooks& h = GetGeneratorWorldHooks();
  // Stored in the record so that Draw's tests all see the same answer, even if the hook's result
  // changes in between.
  r->nViewInside = h.pfnViewInside ? h.pfnViewInside() : 0;
}

void CGeneratorWeather::Draw(void* pRecord) {
  const auto* r = static_cast<const SWeatherRecord*>(pRecord);
  if (!r || !r->pEntry || r->nCount <= 0) return;
  const uint8_t* d = r->pEntry;
  const uint32_t n = static_cast<uint32_t>(r->nCount);
  const float afWord[4] = {F(d, 64), 0.0f, 0.0f, 0.0f};
  VirtualGPU::BeginEvent("Weather");
  // Definition word 72 picks the form: one with atlas rectangles and the random table, or a
  // simpler one that uses neither.
  if (I(d, 72) != 0) {
    UseDeclaration(3);
    VirtualGPU::SetShaderVariant(59, DrawVariantBits(d, 32));
    // Sends 16 floats starting at the colour, so registers 32 to 35 also take the twelve floats
    // stored after it. Reordering the record's fields changes what the shader receives.
    VirtualGPU::SetVertexShaderConstants(32, 16, r->afColour);
    float afRects[8];
    GetAtlasRectA(d + 32, d, afRects);
    GetAtlasRectB(d + 32, d, afRects + 4);
    VirtualGPU::SetVertexShaderConstants(36, 8, afRects);
    VirtualGPU::SetVertexShaderConstants(38, 4, afWord);
    SetAtlasShaderParams(ReadTextureAnimation(d + 32), 41);
    if (!r->nViewInside) VirtualGPU::ApplyStatePreset(25);
    BindRandomTable(0.0f);
    BindStaticGeometry(0, 0);
    SetDeclarationInstancing(3, 0, n * 4);
    DrawIndexedEffect(d, 1, 3, 6);
    // Must test the same condition as preset 25 above, so that the two are applied as a pair.
    if (!r->nViewInside) VirtualGPU::ApplyStatePreset(26);
    EndDeclaration(3);
  } else {
    UseDeclaration(2);
    VirtualGPU::SetShaderVariant(r->nViewInside ? 58 : 57, d[2] == 0 ? 1 : 0);
    VirtualGPU::SetVertexShaderConstants(32, 16, r->afColour);
    VirtualGPU::SetVertexShaderConstants(38, 4, afWord);
    VirtualGPU::ApplyStatePreset(39);
    BindStaticGeometry(2, 0);
    SetDeclarationInstancing(2, 0, n * 2);
    DrawIndexedEffect(d, 2, 2, 2);
    EndDeclaration(2);
  }
  VirtualGPU::EndEvent();
}

// --- thunder ---

CGeneratorThunder::CGeneratorThunder(const SGeneratorRequest& r) : CGenerator(r), m_vTarget{}, m_vStart{} {
  m_nDrawDataMode = 2;
  // Set to 1 only at the end, so every early return below leaves the generator marked as not
  // constructed.
  m_bConstructed = 0;
  const uint8_t* d = r.pDefinition;
  if (!d) return;
  m_fLingerTime = F(d, 128);
  const int32_t N = I(d, 132);
  // A segment count whose block would not fit a drawable heap block (or none at all) builds no bolt.
  if (!PositiveFinite(m_fLingerTime) || N > kMaxSegmentCount || 2 * int64_t(N) + 100 < 2) return;
  m_vStart = GetPosition();
  // The target only sets the step length; growth is not steered towards it. From a start height of
  // 500 the distance is sqrt(1000² + 500² + 1000²) = 1500, so N = 30 gives steps of 50 and room
  // for 160 entries.
  m_vTarget = {m_vStart.x + 1000.0f, 0.0f, m_vStart.z - 1000.0f, 1.0f};
  m_nCapacity = 2 * N + 100;
  if (N > 0) {
    const float dx = m_vTarget.x - m_vStart.x, dy = m_vTarget.y - m_vStart.y, dz = m_vTarget.z - m_vStart.z;
    m_fStep = std::sqrt(dx * dx + dy * dy + dz * dz) / static_cast<float>(N);
  } else {
    m_fStep = 100.0f;
  }
  CHeap* pHeap = CLibrary::GetHeap();
  m_pHeapBlock = pHeap ? pHeap->Alloc(m_nCapacity * static_cast<int32_t>(sizeof(SThunderSegment))) : nullptr;
  if (!m_pHeapBlock) return;
  EffectRandom& rnd = EffectRandom::Get();
  // The seed must be in place before the first step, since the shape, branches and segment randoms
  // all draw from this sequence. The same seed and definition grow the same bolt from the same
  // start.
  rnd.PushSeed(static_cast<uint32_t>(static_cast<int32_t>(m_fSeed)));
  // Growth ends when the main path reaches y = 0 or below. kMaxSteps bounds a path that never
  // descends that far.
  for (int32_t i = 0; i < kMaxSteps && GrowMain(); ++i) {
  }
  rnd.PopSeed();
  m_bConstructed = 1;
}

// Picks a random sideways direction with a fixed downward part from definition word 148, then
// normalises it, so each step has length m_fStep. A larger word makes the path steeper.
zylib::Vector4 CGeneratorThunder::NextPoint(const zylib::Vector4& p) {
  EffectRandom& rnd = EffectRandom::Get();
  const float r1 = rnd.Next(), r2 = rnd.Next();
  zylib::Vector4 d{r1 - 0.5f, -F(m_pEntry, 148), r2 - 0.5f, 0.0f};
  const float n = d.Length3();
  if (n > 0.0f && std::isfinite(n)) d = {d.x / n, d.y / n, d.z / n, 0.0f};
  return {p.x + d.x * m_fStep, p.y + d.y * m_fStep, p.z + d.z * m_fStep, 1.0f};
}

void CGeneratorThunder::AddSegment(const zylib::Vector4& a, const zylib::Vector4& b, float fWidth) {
  auto* p = static_cast<SThunderSegment*>(GetHeapData());
  // A full array drops the segment without stopping the growth. The last entry is kept unused.
  if (!p || m_nSegments >= m_nCapacity - 1) return;
  SThunderSegment& s = p[m_nSegments++];
  EffectRandom& rnd = EffectRandom::Get();
  for (float& f : s.afRandom) f = rnd.Next();
  s.afStart[0] = a.x;
  s.afStart[1] = a.y;
  s.afStart[2] = a.z;
  s.afEnd[0] = b.x;
  s.afEnd[1] = b.y;
  s.afEnd[2] = b.z;
  s.fStartWidth = s.fEndWidth = fWidth;
}

bool CGeneratorThunder::GrowMain() {
  const zylib::Vector4 next = NextPoint(m_vStart);
  // Word 140 is the branch chance in percent. The branch grows completely before the main segment
  // is stored, so its segments come first in the array and use up capacity first.
  if (F(m_pEntry, 140) > EffectRandom::Get().Next() * 100.0f) GrowBranch(next, 1.0f);
  AddSegment(m_vStart, next, F(m_pEntry, 136));
  m_vStart = next;
  // The segment that crosses y = 0 has already been stored, so the bolt reaches the ground.
  return next.y > 0.0f;
}

// Each call adds one segment at width factor x, then continues with a reduced factor. With word
// 144 at 20 the factors run 1, 0.8, 0.64 and so on, so an unforked branch ends after 11 segments
// unless it reaches the ground sooner.
void CGeneratorThunder::GrowBranch(const zylib::Vector4& p, float x) {
  // m_nBranches counts calls over the whole bolt, not separate branches. It also bounds the
  // recursion when word 144 is 0 and the factor never shrinks.
  if (m_nBranches >= kMaxBranches || !(x > 0.1f)) return;
  ++m_nBranches;
  const zylib::Vector4 next = NextPoint(p);
  AddSegment(p, next, F(m_pEntry, 136) * x);
  if (!(next.y > 0.0f)) return;
  // A side fork keeps the current factor; only the continuation below is narrowed.
  if (F(m_pEntry, 140) > EffectRandom::Get().Next() * 100.0f) GrowBranch(next, x);
  GrowBranch(next, x * (1.0f - F(m_pEntry, 144) * 0.01f));
}

void CGeneratorThunder::PrepareDraw() {
  auto* r = static_cast<SThunderRecord*>(m_pDrawRecord);
  const uint8_t* d = m_pEntry;
  if (!r || !d) return;
  std::memset(r, 0, sizeof *r);
  const float t = m_fElapsed, L = m_fLingerTime;
  FadedColour(d, t, L, m_fFade, r->afColour);
  AnimationVector(d, 32, t, r->afAnimation);
  r->pEntry = d;
  const auto* pSegments = static_cast<const SThunderSegment*>(GetHeapData());
  auto* pOut = static_cast<float*>(m_pVertexData);
  // Leaves the vertex pointer null and the count 0 from the clear above, which makes Draw skip the
  // bolt.
  if (!pSegments || !pOut || m_nSegments <= 0) return;
  for (int32_t i = 0; i < m_nSegments; ++i) {
    const SThunderSegment& s = pSegments[i];
    // Twelve floats a segment: start and width, end and width, four randoms. Draw binds them with
    // a stride of 48 bytes, so both must change together.
    float* v = pOut + 12 * i;
    std::memcpy(v, s.afStart, 12);
    v[3] = s.fStartWidth;
    std::memcpy(v + 4, s.afEnd, 12);
    v[7] = s.fEndWidth;
    std::memcpy(v + 8, s.afRandom, 16);
  }
  // The record points into the vertex data instead of copying it, so that memory must stay valid
  // until Draw has run.
  r->pVertices = pOut;
  r->nSegments = m_nSegments;
}

void CGeneratorThunder::Draw(void* pRecord) {
  const auto* r = static_cast<const SThunderRecord*>(pRecord);
  if (!r || !r->pEntry || !r->pVertices || r->nSegments <= 0) return;
  const uint8_t* d = r->pEntry;
  VirtualGPU::BeginEvent("Thunder");
  ApplyBlendPreset(d);
  UseDeclaration(8);
  VirtualGPU::SetShaderVariant(82, d[2] == 0 ? 1 : 0);
  VirtualGPU::SetVertexShaderConstants(34, 8, r->afColour);
  SetAtlasRectConstant(d, 36);
  BindStaticGeometry(0, 0);
  if (CGeometryStream* s = CLibrary::GetGeometryStream())
    for (uint32_t k = 11; k <= 13; ++k) s->Bind(k, r->pVertices, 48);
  SetDeclarationInstancing(8, 0, static_cast<uint32_t>(r->nSegments) * 4);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(8);
  VirtualGPU::EndEvent();
}

void RegisterWeatherGenerators() {
  // Constructor and draw must be set as a matching pair, because each Draw casts the record to the
  // type its own class's PrepareDraw wrote.
  SGeneratorKind k;
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorWeather>;
  k.pfnDraw = &CGeneratorWeather::Draw;
  RegisterGeneratorKind(22, &k);
  k.pfnConstruct = &ConstructGeneratorIn<CGeneratorThunder>;
  k.pfnDraw = &CGeneratorThunder::Draw;
  RegisterGeneratorKind(36, &k);
}

}  // namespace Effector
