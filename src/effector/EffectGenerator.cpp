/*
 * Runs an effect generator through its life: it waits out a delay, emits on one of three
 * schedules, lingers while old particles finish and then marks itself dead. A static kind table
 * supplies construction and draw entries, and registration passes the draw entry on to the
 * installed callback table, which Submit reads by kind. Update drives the states and leaves the
 * particles themselves to the virtual Emit. When emission stops, the generator copies its node's
 * position and lets go of the node, unless that node is fixed to the camera.
 */
#include "effector/EffectGenerator.h"

#include "effector/EffectCurves.h"
#include "effector/EffectFiles.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "effector/EffectRandom.h"
#include "engine/vgpu/LayeredDrawCallBack.h"

namespace Effector {

namespace {

SGeneratorKind g_aKinds[kGeneratorKinds];
CCallBackTable* g_pCallbacks = nullptr;

constexpr float kMinInterval = 0.0001f;
constexpr int32_t kMaxEmitsPerUpdate = 1024;
constexpr int32_t kMaxEmitCount = 0x40000000;
const zylib::Vector4 kPoint0{0.0f, 0.0f, 0.0f, 1.0f};

bool ValidKind(int32_t n) { return n >= 0 && n < kGeneratorKinds; }

}  // namespace

bool IsContinuousGenerator(const uint8_t* d) {
  if (!d) return false;
  switch (d[gendef::kKind]) {
    case 1:
    case 11:
    case 12:
    case 15:
    case 16:
    case 18:
    case 22:
    case 34:
      return true;
    case 7:
      return ReadI32(d + gendef::kSparkMode) == 2;
    case 20:
      return ReadI32(d + gendef::kTimedEmission) <= 0;
    default:
      return false;
  }
}

// Kinds 20, 21, 22, 25 and 28 ignore the definition's layer byte; the others use it, as does kind
// 15 outside mode 3. A byte other than 0, 1 or 2 gives an empty mask, with which Submit queues
// nothing.
uint32_t PassMaskOf(const uint8_t* d) {
  if (!d) return 0;
  switch (d[gendef::kKind]) {
    case 15:
      if (ReadI32(d + gendef::kLineVaporMode) == 3) return 0x6;
      break;
    case 20:
      return 1u << 3;
    case 21:
    case 25:
      return 1u << 4;
    case 22:
      return ReadI32(d + gendef::kWeatherLayer) == 0 ? 1u << 8 : 1u << 7;
    case 28:
      return 1u << 5;
    default:
      break;
  }
  switch (static_cast<int8_t>(d[gendef::kLayer])) {
    case 0:
      return 0x2;
    case 1:
      return 0x4;
    case 2:
      return 0x6;
    default:
      return 0;
  }
}

const char* GetGeneratorKindName(int32_t nKind) {
  static const char* const kNames[kGeneratorKinds] = {
      nullptr,        "MissileSmoke", "RisingSmoke",   "Flare",       "ImpactSmoke",  "ImpactSand",
      nullptr,        "Spark",        "FlakGun",       "LightSprite", "MapLightSprite", "Bullet",
      "LivelyBullet", "Flash",        "SearchLight",   "LineVapor",   "TankSmoke",    "Track",
      "AfterBurner",  "Board",        "HeatBlur",      "RadialBlur",  "Weather",      "LightShaft",
      "Fireworks",    nullptr,        "Sphere",        "AircraftSmoke", "PointLight", "MayaSmoke",
      "LocalDecal",   nullptr,        nullptr,         "ConeRadar",   "FullAutoBullet", nullptr,
      "Thunder",      nullptr,        "LongBoard",     "ShoulderVapor", nullptr,      nullptr};
  return ValidKind(nKind) ? kNames[nKind] : nullptr;
}

bool RegisterGeneratorKind(int32_t nKind, const SGeneratorKind* pKind) {
  if (!ValidKind(nKind)) return false;
  g_aKinds[nKind] = pKind ? *pKind : SGeneratorKind{};
  if (g_pCallbacks) g_pCallbacks->Register(nKind, g_aKinds[nKind].pfnDraw);
  return true;
}

const SGeneratorKind* FindGeneratorKind(int32_t nKind) {
  // A kind registered with a draw callback but no constructor counts as absent here, although its
  // callback still reaches the callback table.
  return ValidKind(nKind) && g_aKinds[nKind].pfnConstruct ? &g_aKinds[nKind] : nullptr;
}

void CCallBackTable::Fill() {
  // Takes the kind table as it stands; a later registration reaches this copy only if it is the
  // installed instance by then.
  for (int32_t k = 0; k < kGeneratorKinds; ++k) m_apfn[k] = g_aKinds[k].pfnDraw;
}
CCallBackTable* CCallBackTable::GetInstance() { return g_pCallbacks; }
void CCallBackTable::SetInstance(CCallBackTable* pTable) { g_pCallbacks = pTable; }

// --- generator ---

CGenerator::CGenerator() : m_vFrozenOrigin(kPoint0), m_vFrozenPosition(kPoint0) {}

CGenerator::CGenerator(const SGeneratorRequest& r) : m_vFrozenOrigin(kPoint0), m_vFrozenPosition(kPoint0) {
  m_pNode = r.pNode;
  m_pEntry = r.pDefinition;
  m_nKind = r.pDefinition ? r.pDefinition[gendef::kKind] : 0;
  m_bContinuous = IsContinuousGenerator(r.pDefinition) ? 1 : 0;
  if (r.fDelay > 0.0f) {
    m_fDelay = r.fDelay;
    m_eState = kDelayed;
  } else {
    m_fDelay = 0.0f;
    m_eState = kRunning;
  }
  if (r.pDefinition) {
    // The definition lives in a loaded effect file: a seed drawn here is written back into it.
    auto* d = const_cast<uint8_t*>(r.pDefinition);
    // With the flag byte 0, each construction draws a new seed and stores its low 16 bits, low
    // byte first: 0x1234 becomes 34 12. The flag stays 0, so the next generator built from this
    // definition draws again and overwrites them.
    if (d[gendef::kSeedFlag] == 0) {
      m_bFixedSeed = 0;
      const int32_t n = EffectRandom::Get().NextSeedValue();
      m_fSeed = static_cast<float>(n);
      d[gendef::kSeed] = static_cast<uint8_t>(n);
      d[gendef::kSeed + 1] = static_cast<uint8_t>(n >> 8);
    } else {
      m_bFixedSeed = 1;
      m_fSeed = static_cast<float>(ReadI16(d + gendef::kSeed));
    }
  }
  m_uPassMask = PassMaskOf(r.pDefinition);
  m_bConstructed = 1;
}

void CGenerator::Submit() {
  VirtualGPU::CLayeredDrawCallBackX360* pLayers = VirtualGPU::GetLayeredDrawCallBack();
  const GeneratorDrawFn pfn = g_pCallbacks ? g_pCallbacks->Get(m_nKind) : nullptr;
  if (!pLayers || !pfn) return;
  for (uint32_t i = 0; i < kRenderLayers; ++i)
    if (m_uPassMask & (1u << i)) pLayers->AddCallback(i, pfn, m_pDrawRecord);
}

uint32_t CGenerator::GetAllocatedCount() const {
  return m_pHeapBlock && m_pHeapBlock->nSize > 0 ? static_cast<uint32_t>(m_pHeapBlock->nSize) : 0;
}

void CGenerator::Update(float dt) {
  const EState eEntry = m_eState;
  m_fElapsed += dt + m_fPendingAdvance;
  m_fPendingAdvance = 0.0f;
  if (m_eState == kDelayed && m_fElapsed >= m_fDelay) {
    m_eState = kRunning;
    // The overshoot counts as running time: a delay of 0.5 passed at 0.52 leaves 0.02, and in the
    // interval modes the first emission gets that age.
    m_fElapsed -= m_fDelay;
    m_nEmitCount = 0;
  }
  if (m_eState == kRunning) {
    auto emitDue = [this] {
      // A pre-roll or a frame far longer than the interval emits only the newest emissions a
      // particle ring can hold; a schedule past what the count can hold stops.
      const double fDue = static_cast<double>(m_fElapsed) / static_cast<double>(m_fEmitInterval);
      // The negated comparison also catches NaN, and it must come before the casts to int32_t
      // below, which could not hold a larger value.
      if (!(fDue < static_cast<double>(kMaxEmitCount))) {
        StopEmission(0.0f);
        return;
      }
      // With 400.125 elapsed, an interval of 0.25 and a count of 0, fDue is 1600.5 and the count
      // jumps to 577. The loop then emits numbers 577 to 1600, which is 1024 emissions.
      if (fDue - m_nEmitCount >= kMaxEmitsPerUpdate) m_nEmitCount = static_cast<int32_t>(fDue) - kMaxEmitsPerUpdate + 1;
      // Due times are count times interval, not a running sum, so rounding errors do not pile up.
      // The strict comparison means nothing is emitted at elapsed 0.
      while (m_fElapsed > static_cast<float>(m_nEmitCount) * m_fEmitInterval) {
        Emit(m_fElapsed - static_cast<float>(m_nEmitCount) * m_fEmitInterval);
        ++m_nEmitCount;
      }
    };
    switch (m_nEmissionMode) {
      case 0:
        Emit(0.0f);
        ++m_nEmitCount;
        StopEmission(0.0f);
        break;
      case 1:
        if (m_fEmitInterval >= kMinInterval) emitDue();
        // The overrun becomes the stop time, so lingering is measured from the end of the
        // duration: 2.1 elapsed of 2.0 starts it at 0.1. If emitDue has already stopped the
        // generator, this call changes nothing.
        if (m_fElapsed > m_fEmitDuration) StopEmission(m_fElapsed - m_fEmitDuration);
        break;
      case 2:
        if (m_fEmitInterval >= kMinInterval) {
          emitDue();
          ContinueEmission();
        }
        break;
      default:
        break;
    }
  }
  if (m_eState == kStopping) {
    // In the update that stops emission, StopEmission has already set the stop time, so dt is
    // added only from the next update on. With a linger time of 0, a one-shot thus stays alive for
    // the update it emits in.
    if (eEntry == kStopping) m_fStopTime += dt;
    if (m_fStopTime > m_fLingerTime) m_eState = kDead;
  }
}

void CGenerator::StopEmission(float t) {
  if (m_eState != kDelayed && m_eState != kRunning) return;
  // A camera-fixed node is not let go here, so the remaining particles keep moving with it;
  // StopAndDetach cuts that tie too.
  if (m_pNode && !m_pNode->IsCameraFixed()) {
    m_vFrozenPosition = m_pNode->GetPosition();
    m_vFrozenOrigin = m_pNode->GetPosition();
    m_bDetached = 1;
  }
  m_eState = kStopping;
  m_fStopTime = t;
}

void CGenerator::StopAndDetach(float t) {
  StopEmission(t);
  if (m_bDetached) return;
  // Both getters return the frozen values once m_bDetached is set, so they must be read before it.
  // This also runs when the generator was already stopping but still attached.
  m_vFrozenOrigin = GetOrigin();
  m_vFrozenPosition = GetPosition();
  m_bDetached = 1;
}

void CGenerator::Release() {
  m_eState = kFree;
  if (CRecordBuffer* p = CLibrary::GetRecordBuffer()) {
    if (m_pRecordA) p->Free(m_pRecordA);
    if (m_pRecordB) p->Free(m_pRecordB);
  }
  if (CHeap* p = CLibrary::GetHeap())
    if (m_pHeapBlock) p->Free(m_pHeapBlock);
  // Clearing the pointers makes a second Release free nothing.
  m_pRecordA = m_pRecordB = m_pHeapBlock = nullptr;
}

void CGenerator::UpdateFade(float fDistance) { m_fFade = m_pEntry ? DistanceFade(m_pEntry, fDistance) : 0.0f; }

zylib::Vector4 CGenerator::GetPosition() const {
  if (m_bDetached || !m_pNode) return m_vFrozenPosition;
  return m_pNode->GetPosition();
}

zylib::Vector4 CGenerator::GetOrigin() const {
  if (m_bDetached || !m_pNode) return m_vFrozenOrigin;
  // A camera-fixed node has its origin at zero, while GetPosition still returns the node's own
  // position.
  return m_pNode->IsCameraFixed() ? kPoint0 : m_pNode->GetPosition();
}

void CGenerator::GetNodeRotation(zylib::Vector4 aRows[3]) const {
  for (int i = 0; i < 3; ++i) aRows[i] = m_pNode ? m_pNode->GetPose().row[i] : zylib::Vector4{};
}

void* CGenerator::GetHeapData() const {
  CHeap* p = CLibrary::GetHeap();
  return p && m_pHeapBlock ? p->GetAddress(m_pHeapBlock) : nullptr;
}

bool CGenerator::HasDrawBuffers() {
  const bool bRecord = m_pDrawRecord && GetDrawRecordSize() < kDrawBufferLimit;
  const bool bVertices = m_pVertexData && GetVertexBytes() < kDrawBufferLimit;
  const uint32_t n = GetAllocatedCount();
  const bool bHeap = n >= 1 && n < kDrawBufferLimit;
  // The draw data mode decides which buffers must exist: the record in each mode, vertices in 1
  // and 2, heap data in 2 and 3. A buffer of kDrawBufferLimit bytes or more counts as missing, and
  // so does an unknown mode.
  switch (m_nDrawDataMode) {
    case 0:
    case 4:
      return bRecord;
    case 1:
      return bRecord && bVertices;
    case 2:
      return bRecord && bVertices && bHeap;
    case 3:
      return bRecord && bHeap;
    default:
      return false;
  }
}

}  // namespace Effector
