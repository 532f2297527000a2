/*
 * Runs emitters that place particles on the screen as lens dirt or water drops. StartEmitter
 * claims an entry and sizes its particle ring, Update spawns into the ring, and QueuePass turns
 * the living particles into vertices in the frame's geometry stream and queues Draw. A particle is
 * written once at its spawn; its motion, colour and strength are worked out from its age when
 * vertices are filled. The dirt and water passes share the emitters and split them by definition.
 */
#include "effector/DirtyLens.h"

#include <cmath>
#include <cstring>

#include "core/FrameParity.h"
#include "effector/EffectCurves.h"
#include "effector/EffectDrawSets.h"
#include "effector/EffectGeometry.h"
#include "effector/EffectFiles.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectRandom.h"
#include "effector/cloud/CloudManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/ShaderTable.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {

constexpr float kPi = 3.14159265358979f;

// Definitions are raw bytes read at fixed offsets, so these helpers must agree with the layout of
// the effect data.
float Life(const uint8_t* d) { return ReadF32(d + 116); }
float Interval(const uint8_t* d) { return ReadF32(d + 152); }
float Emission(const uint8_t* d) { return ReadF32(d + 156); }
int32_t PerSpawn(const uint8_t* d) { return ReadI32(d + 128); }

float Random() { return EffectRandom::Get().Next(); }

constexpr int32_t kDeclaration = 18;
constexpr int32_t kObjectCloudHeightWord = 14;

bool IsWaterDrop(const uint8_t* d) { return ReadI32(d + 140) == 1; }

}  // namespace

CDirtyLens::CDirtyLens(CHeap* pHeap) : m_pHeap(pHeap) {
  std::memset(m_aEmitters, 0, sizeof(m_aEmitters));
}

CDirtyLens::~CDirtyLens() { ResetAll(); }

// Looked up on each call, so the heap that supplied a block must still be the one found here when
// Clear frees it.
CHeap* CDirtyLens::Heap() const { return m_pHeap ? m_pHeap : CLibrary::GetHeap(); }

const float* CDirtyLens::GetParticles(const SEmitter& e) const {
  CHeap* h = Heap();
  return e.pBlock && h ? static_cast<const float*>(h->GetAddress(e.pBlock)) : nullptr;
}

void CDirtyLens::Clear(SEmitter& e) {
  // Freed before the memset, which wipes the handle.
  if (e.pBlock)
    if (CHeap* h = Heap()) h->Free(e.pBlock);
  std::memset(&e, 0, sizeof(e));
}

int32_t CDirtyLens::StartEmitter(const uint8_t* pDefinition, const float* pPosition, const void* pFollow, float fDelay) {
  if (!pDefinition) return -1;
  for (int32_t i = 0; i < kEmitters; ++i) {
    SEmitter& e = m_aEmitters[i];
    if (e.bActive) continue;
    // An emitter that ran out keeps its block, because Update merely clears the active flag; the
    // block is released here on reuse.
    Clear(e);
    e.pDefinition = pDefinition;
    const float fInterval = Interval(pDefinition);
    if (fInterval > 0.0f && std::isfinite(fInterval)) {
      // The ring needs room for the particles alive at once, limited by the shorter of emission
      // and life. Emission 10, life 4, interval 0.5 and 3 per spawn give 8 * 3 = 24.
      const float fSpan = std::fmin(Emission(pDefinition), Life(pDefinition));
      const double spawns = std::floor(static_cast<double>(fSpan) / fInterval);
      const double capacity = spawns * PerSpawn(pDefinition);
      // A capacity that is not a positive count of at most 64 Ki particles gets no block.
      if (capacity > 0.0 && capacity <= 65536.0) {
        e.nCapacity = static_cast<int32_t>(capacity);
        if (CHeap* h = Heap()) e.pBlock = h->Alloc(e.nCapacity * kParticleFloats * 4);
      }
    }
    e.fElapsed = 0.0f;
    e.fDelay = fDelay;
    // Without a position the emitter stays at the origin and follows nothing, even when an object
    // was passed.
    if (pPosition) {
      std::memcpy(e.afPosition, pPosition, 12);
      e.afPosition[3] = 1.0f;
      e.pFollow = ReadI32(pDefinition + 164) > 0 ? pFollow : nullptr;
    }
    e.bActive = 1;
    return i;
  }
  return -1;
}

void CDirtyLens::Spawn(SEmitter& e, float* p) {
  const uint8_t* d = e.pDefinition;
  const float mx = ReadF32(d + 132), my = ReadF32(d + 136), speed = ReadF32(d + 148);
  // Picks one of four border bands in a screen space from -1 to 1. For side 0 with mx = 0.6, a
  // draw of 0.5 puts x at 0.8, between the margin and the edge.
  const int32_t side = static_cast<int32_t>(std::floor(4.0f * Random()));
  const float r1 = Random(), r2 = Random();
  float x, y;
  switch (side) {
    case 0: x = mx + r1 * (1.0f - mx); y = 2.0f * r2 - 1.0f; break;
    case 1: x = -(mx + r1 * (1.0f - mx)); y = 2.0f * r2 - 1.0f; break;
    case 2: x = 2.0f * r1 - 1.0f; y = my + r2 * (1.0f - my); break;
    default: x = 2.0f * r1 - 1.0f; y = -(my + r2 * (1.0f - my)); break;
  }
  float vx, vy, rot;
  // A non-zero value sends particles with x other than 0 outward from the centre: at (0.8, 0) the
  // velocity is (speed, 0) and the rotation a quarter turn. Zero moves them towards negative y at
  // a random share of the speed.
  if (ReadI32(d + 160) != 0) {
    const float a = x == 0.0f ? (y > 0.0f ? 0.0f : kPi) : std::atan2(y, x);
    rot = kPi / 2.0f + a;
    vx = std::cos(a) * speed;
    vy = std::sin(a) * speed;
  } else {
    vx = 0.0f;
    vy = -Random() * speed;
    rot = d[5] != 0 ? Random() * 2.0f * kPi : 0.0f;
  }
  p[0] = x;
  p[1] = y;
  p[2] = vx;
  p[3] = vy;
  // The birth time on the emitter's own clock; FillVertices subtracts it to get the age.
  p[4] = e.fElapsed;
  p[5] = Random() * ColourByte(d[40]);
  p[6] = rot;
}

void CDirtyLens::Update(float fDelta) {
  for (SEmitter& e : m_aEmitters) {
    if (!e.bActive) continue;
    if (e.fDelay > 0.0f) {
      e.fDelay -= fDelta;
      if (e.fDelay > 0.0f) continue;
    }
    e.fDelay = 0.0f;
    // The step that ends the delay counts in full: with 0.1 left, a step of 0.5 sets the clock to
    // 0.5.
    e.fElapsed += fDelta;
    const uint8_t* d = e.pDefinition;
    // Waiting for life on top of emission lets the last particles finish.
    if (e.fElapsed > Life(d) + Emission(d)) {
      e.bActive = 0;
      continue;
    }
    const float fInterval = Interval(d);
    float* pParticles = e.pBlock ? const_cast<float*>(GetParticles(e)) : nullptr;
    // A positive interval is also what lets the loop below end.
    if (!pParticles || !(fInterval > 0.0f) || !(e.fElapsed < Emission(d))) continue;
    const int32_t nPer = PerSpawn(d);
    // Catches up after a long step: interval 0.5 and a clock of 1.2 give three spawns from a fresh
    // start, all born at 1.2. Multiplying by the spawn count avoids the drift of a summed timer.
    while (e.fElapsed > fInterval * static_cast<float>(e.nSpawns)) {
      ++e.nSpawns;
      for (int32_t k = 0; k < nPer; ++k) {
        Spawn(e, pParticles + kParticleFloats * e.nNext);
        if (++e.nNext >= e.nCapacity) {
          e.nNext = 0;
          e.bWrapped = 1;
        }
      }
    }
  }
}

void CDirtyLens::ResetAll() {
  for (SEmitter& e : m_aEmitters) Clear(e);
}

void CDirtyLens::ResetUnattached() {
  for (SEmitter& e : m_aEmitters)
    if (!e.pFollow) Clear(e);
}

float CDirtyLens::Visibility(const uint8_t* d, bool bFollows, const SLensView& view) {
  // Everything except water drops with a positive value at byte 164 is fully visible.
  if (!(ReadI32(d + 140) == 1 && ReadI32(d + 164) > 0)) return 1.0f;
  if (view.fCameraHeight > view.fObjectCloudHeight) return 0.0f;
  if (!bFollows || !view.bWeatherObject) return 1.0f;
  if (view.bViewKindOne) return 0.0f;
  float v = view.fIntensity;
  const float below = view.fLayerHeight - view.fCameraHeight;
  // Fades over the last 40 units below the layer: 10 below leaves a quarter of the intensity.
  if (below < 40.0f) v *= below > 0.0f ? below / 40.0f : 0.0f;
  return v;
}

int32_t CDirtyLens::FillVertices(const SEmitter& e, float fVisibility, float fFade, float* pOut) const {
  const float* p = GetParticles(e);
  if (!p || !pOut || !e.pDefinition) return 0;
  const uint8_t* d = e.pDefinition;
  const float fLife = Life(d);
  // Before the first wrap only the entries up to the next index have been written.
  const int32_t n = e.bWrapped ? e.nCapacity : e.nNext;
  SKeyCurve curve;
  std::memcpy(&curve, d + 52, sizeof(curve));
  const float fBlend = d[2] == 2 ? 2.0f : 1.0f;
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i, p += kParticleFloats) {
    const float age = e.fElapsed - p[4];
    if (!(age < fLife)) continue;
    const float t = fLife > 0.0f ? age / fLife : 0.0f;
    // The output index advances for living particles alone, so the vertices are packed without
    // gaps and the return value is the number to draw.
    float* v = pOut + kParticleFloats * k++;
    v[0] = p[0] + p[2] * age;
    v[1] = p[1] + p[3] * age;
    v[2] = p[5];
    v[3] = p[6];
    for (int32_t c = 0; c < 3; ++c)
      v[4 + c] = ColourByte(d[44 + c]) + (ColourByte(d[48 + c]) - ColourByte(d[44 + c])) * t;
    v[7] = EvalKeyCurve(curve, age, fLife) * fBlend * fVisibility * fFade;
  }
  return k;
}

void CDirtyLens::QueuePass(bool bWater, const SLensFrame& frame) {
  if (bWater ? !frame.bWaterAllowed : !frame.bDirtAllowed) return;
  CGeometryStream* pStream = CLibrary::GetGeometryStream();
  const uint32_t h = g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u;
  const float fLayer = CCloudManager::Get().GetParameters()[kObjectCloudHeightWord];
  for (SEmitter& e : m_aEmitters) {
    const uint8_t* d = e.pDefinition;
    if (!e.bActive || !d || IsWaterDrop(d) != bWater) continue;
    SDrawRecord& r = e.aDraw[h];
    // The record sits in the emitter because the callback reads it later. Resetting it first
    // leaves no vertices from an earlier frame if one of the tests below skips the emitter.
    r = SDrawRecord{d, nullptr, 0, frame.fAspect};
    SLensView view;
    view.fCameraHeight = frame.afCamera[1];
    view.fObjectCloudHeight = fLayer;
    view.fLayerHeight = fLayer;
    view.bViewKindOne = frame.bViewKindOne;
    // The intensity is asked for only with a followed object and an installed hook; Visibility
    // reads it only when this flag is true.
    view.bWeatherObject =
        e.pFollow && frame.pfnWeatherIntensity && frame.pfnWeatherIntensity(e.pFollow, &view.fIntensity);
    const float v = Visibility(d, e.pFollow != nullptr, view);
    const int32_t n = e.bWrapped ? e.nCapacity : e.nNext;
    // Checked before Reserve, so an invisible or empty emitter takes no stream room.
    if (!(v > 0.0f) || n <= 0 || !pStream) continue;
    // Reserves for the whole ring; FillVertices may use less once particles have expired.
    auto* pOut = static_cast<float*>(pStream->Reserve(h, static_cast<uint32_t>(n) * kParticleFloats * 4u));
    if (!pOut) continue;  // no stream room: nothing drawn this frame
    const float dx = e.afPosition[0] - frame.afCamera[0], dy = e.afPosition[1] - frame.afCamera[1],
                dz = e.afPosition[2] - frame.afCamera[2];
    const float fFade = DistanceFade(d, std::sqrt(dx * dx + dy * dy + dz * dz));
    r.pVertices = pOut;
    r.nCount = FillVertices(e, v, fFade, pOut);
    if (r.nCount > 0)
      QxDrawPushCallbackOpaque([](IDirect3DDevice9*, void* p) { Draw(static_cast<const SDrawRecord*>(p)); }, &r);
  }
}

void CDirtyLens::Draw(const SDrawRecord* r) {
  CGeometryStream* pStream = CLibrary::GetGeometryStream();
  // Clearing an emitter after queueing zeroes its record, and the draw then ends here.
  if (!r || !r->pDefinition || r->nCount <= 0 || !r->pVertices || !pStream) return;
  const uint8_t* d = r->pDefinition;
  if (CTextureSet* t = CLibrary::GetTextureSet()) t->UseTextureKind(d);
  const bool bWater = IsWaterDrop(d);
  VirtualGPU::BeginEvent(bWater ? "WaterDrop" : "DirtyLens");
  UseDeclaration(kDeclaration);
  ApplyBlendPreset(d);
  if (bWater) VirtualGPU::ApplyStatePreset(37);
  // Two independent bits: d[2] = 0 with d[5] = 1 gives variant 3.
  const uint32_t uVariant = (d[2] == 0 ? 1u : 0u) | (d[5] > 0 ? 2u : 0u);
  VirtualGPU::SetShaderVariant(bWater ? 87u : 86u, uVariant);
  if (bWater) VirtualGPU::ApplyStatePreset(55);
  const float afParameters[4] = {ReadF32(d + 120), ReadF32(d + 124), ReadF32(d + 144),
                                 r->fAspect != 0.0f ? 1.0f / r->fAspect : 1.0f};
  VirtualGPU::SetVertexShaderConstants(32, 4, afParameters);
  float afRect[4];
  GetAtlasRectA(d + 32, d, afRect);
  VirtualGPU::SetVertexShaderConstants(33, 4, afRect);
  BindStaticGeometry(0, 0);
  // Both streams read the same 32-byte vertex, the first its position and values 2 and 3, the
  // second its colour and strength from byte 16.
  pStream->BindAt(11, r->pVertices, 0, 32);
  pStream->BindAt(12, r->pVertices, 16, 32);
  SetDeclarationInstancing(kDeclaration, 0, static_cast<uint32_t>(r->nCount) * 4u);
  DrawIndexedEffect(d, 1, 3, 6);
  EndDeclaration(kDeclaration);
  VirtualGPU::EndEvent();
}

}  // namespace Effector
