/*
 * Measures elapsed time as the counter now minus a stored mark, and converts it with the frequency
 * that QxSystemInitTimer stores, so that call comes before the converted readings. Frame figures
 * derive from the VSync object's current rate and interval on each call. The vertex tests funnel
 * through one bounds-checked helper that differs only in stride, while the remaining calls store
 * or copy single records.
 */
#include "engine/frontend/QxSystemCalls.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "engine/system/VSync.h"
#include "win32/misc.h"

namespace {

std::atomic<uint64_t> g_nFrequency{0};
std::atomic<uint64_t> g_nGlobalMark{0};
// Each thread has its own mark, so one thread's restart leaves the others' readings alone. It is 0
// until that thread starts its timer, and elapsed ticks are then the raw counter.
thread_local uint64_t t_nStartMark = 0;
std::atomic<ORV::IDataSwapperService*> g_pDataSwapper{nullptr};
QxFlagMaskRecord g_flagMask{};

uint64_t CounterNow() {
  LARGE_INTEGER n{};
  QueryPerformanceCounter(&n);
  return static_cast<uint64_t>(n.QuadPart);
}

bool NearAt(const uint8_t* pBase, uint32_t nStride, uint32_t a, uint32_t b, float fEpsilon) {
  float pa[3], pb[3];
  // Copying the bytes out avoids any alignment demand on the vertex data; widening the index to
  // size_t first keeps the offset from wrapping at 32 bits on 64-bit builds.
  std::memcpy(pa, pBase + size_t{a} * nStride, sizeof(pa));
  std::memcpy(pb, pBase + size_t{b} * nStride, sizeof(pb));
  return IsNear(pa, pb, fEpsilon);
}

bool NearTriangle(const void* pVertices, uint32_t nCount, uint32_t nStride, uint32_t v, uint32_t i0, uint32_t i1,
                  uint32_t i2, float fEpsilon) {
  // Every index is checked before any vertex is read, so one bad corner index gives false even if
  // another corner is near.
  if (!pVertices || v >= nCount || i0 >= nCount || i1 >= nCount || i2 >= nCount) return false;
  const auto* p = static_cast<const uint8_t*>(pVertices);
  return NearAt(p, nStride, v, i0, fEpsilon) || NearAt(p, nStride, v, i1, fEpsilon) ||
         NearAt(p, nStride, v, i2, fEpsilon);
}

}  // namespace

int32_t QxSystemInitTimer() {
  LARGE_INTEGER f{};
  const BOOL bOk = QueryPerformanceFrequency(&f);
  g_nFrequency.store(static_cast<uint64_t>(f.QuadPart));
  return bOk;
}
void QxSystemStartTimer() { t_nStartMark = CounterNow(); }
uint64_t QxSystemGetElapsedTicks() { return CounterNow() - t_nStartMark; }
uint32_t QxSystemGetElapsedMicroseconds() {
  return QX::System::TicksToMicroseconds(t_nStartMark, CounterNow(), g_nFrequency.load());
}
double QxSystemGetTimerFrequency() { return static_cast<double>(g_nFrequency.load()); }
void QxSystemStartGlobalTimer() { g_nGlobalMark.store(CounterNow()); }
uint64_t QxSystemGetGlobalElapsedNanoseconds() {
  return QX::System::TicksToNanoseconds(g_nGlobalMark.load(), CounterNow(), g_nFrequency.load());
}

namespace QX::System {

uint32_t TicksToMicroseconds(uint64_t nStart, uint64_t nNow, uint64_t nFrequency) {
  // Whole ticks per microsecond: at 10,000,000 Hz the divisor is 10, and 25,000 ticks give 2,500.
  // A frequency below 1 MHz makes it 0, hence the guard.
  const uint64_t nDivisor = nFrequency / 1000000u;
  if (nDivisor == 0) return 0;
  return static_cast<uint32_t>((nNow - nStart) / nDivisor);
}

uint64_t TicksToNanoseconds(uint64_t nStart, uint64_t nNow, uint64_t nFrequency) {
  if (nFrequency == 0) return 0;
  return (nNow - nStart) * 1000000000u / nFrequency;
}

float GetFramesPerSecond() {
  const VSync& v = GetVSync();
  // With a rate of 60 and a stored interval of 1 this gives 60 / 2 = 30.
  return v.GetRefreshRate() / static_cast<float>(v.GetSwapInterval() + 1);
}
double GetTicksPerFrame() {
  const float f = GetFramesPerSecond();
  return f > 0.0f ? static_cast<double>(g_nFrequency.load()) / f : 0.0;
}
double GetMicrosecondsPerFrame() {
  const float f = GetFramesPerSecond();
  return f > 0.0f ? 1000000.0 / f : 0.0;
}
int32_t GetRefreshRate(float* pRate) {
  if (pRate) *pRate = 60.0f;
  return 0;
}

}  // namespace QX::System

void QxSystemSetDataSwapperService(ORV::IDataSwapperService* pService) { g_pDataSwapper.store(pService); }
ORV::IDataSwapperService* QxSystemGetDataSwapperService() { return g_pDataSwapper.load(); }

void SetFlagMaskOwner(void* pOwner) {
  g_flagMask.pOwner = pOwner;
  g_flagMask.nFifth = 0;
}
void SetFlagMaskWord(uint32_t nWord) { g_flagMask.anWord[2] = nWord; }
uint32_t GetFlagMaskWord() { return g_flagMask.anWord[2]; }
const QxFlagMaskRecord* GetFlagMaskRecord() { return &g_flagMask; }

void CopyViewMatrix(D3DXMATRIX* pDestination) {
  if (pDestination) QX::QxViewStateGetView(pDestination);
}

bool IsNear(const float* a, const float* b, float e) {
  if (!a || !b) return false;
  // Tests a box, not a distance: with e = 1, an offset of 0.9 on all three axes passes. A
  // difference equal to e passes, and a NaN coordinate fails.
  return std::fabs(a[0] - b[0]) <= e && std::fabs(a[1] - b[1]) <= e && std::fabs(a[2] - b[2]) <= e;
}

bool IsNearTriangle64(const void* p, uint32_t n, uint32_t v, uint32_t i0, uint32_t i1, uint32_t i2, float e) {
  return NearTriangle(p, n, 64, v, i0, i1, i2, e);
}
bool IsNearTriangle80(const void* p, uint32_t n, uint32_t v, uint32_t i0, uint32_t i1, uint32_t i2, float e) {
  return NearTriangle(p, n, 80, v, i0, i1, i2, e);
}
bool IsNearTriangle96(const void* p, uint32_t n, uint32_t v, uint32_t i0, uint32_t i1, uint32_t i2, float e) {
  return NearTriangle(p, n, 96, v, i0, i1, i2, e);
}

bool IsVertexNearTriangle(const uint16_t* pTriangles, uint32_t nTriangleCount, uint32_t nTriangle, uint32_t nVertex,
                          const void* pVertices, uint32_t nVertexCount, uint32_t nKind, float fEpsilon) {
  if (!pTriangles || nTriangle >= nTriangleCount) return false;
  // Triangle 2 starts at index 6 and uses entries 6, 7 and 8.
  const uint16_t* t = pTriangles + size_t{nTriangle} * 3;
  // Only the low four bits choose the stride, so kind 0x12 is handled as 2, 80 bytes.
  switch (nKind & 0xF) {
    case 1: return IsNearTriangle64(pVertices, nVertexCount, nVertex, t[0], t[1], t[2], fEpsilon);
    case 2: return IsNearTriangle80(pVertices, nVertexCount, nVertex, t[0], t[1], t[2], fEpsilon);
    case 3: return IsNearTriangle96(pVertices, nVertexCount, nVertex, t[0], t[1], t[2], fEpsilon);
    default: return false;
  }
}
