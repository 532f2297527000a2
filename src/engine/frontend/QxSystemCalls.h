// The engine timers (performance counter, per-thread and process-wide start marks), the frame
// figures of the VSync object, and small system calls: the debug data-swap service's record,
// the material flag-mask record, the view-matrix copy and vertex proximity tests.
#pragma once
#include <cstdint>

struct D3DXMATRIX;
namespace ORV {
class IDataSwapperService;
}

// Stores the counter frequency and returns the frequency query's result.
int32_t QxSystemInitTimer();
// The calling thread's start mark := the counter now.
void QxSystemStartTimer();
uint64_t QxSystemGetElapsedTicks();
// Low 32 bits of elapsed ticks / (frequency / 1,000,000); 0 before QxSystemInitTimer.
uint32_t QxSystemGetElapsedMicroseconds();
double QxSystemGetTimerFrequency();
void QxSystemStartGlobalTimer();
uint64_t QxSystemGetGlobalElapsedNanoseconds();

namespace QX::System {
// Unsigned 64-bit timer arithmetic (a counter below the mark wraps); 0 for a frequency too small
// to divide by.
uint32_t TicksToMicroseconds(uint64_t nStart, uint64_t nNow, uint64_t nFrequency);
uint64_t TicksToNanoseconds(uint64_t nStart, uint64_t nNow, uint64_t nFrequency);
// Refresh rate / (swap interval minus one + 1), from the VSync object.
float GetFramesPerSecond();
double GetTicksPerFrame();
double GetMicrosecondsPerFrame();
// Writes 60.0; 0.
int32_t GetRefreshRate(float* pRate);
}  // namespace QX::System

// Kept for the debug tools; the engine itself does not read it.
void QxSystemSetDataSwapperService(ORV::IDataSwapperService* pService);
ORV::IDataSwapperService* QxSystemGetDataSwapperService();

// The material flag-mask record: three words, the owner, a fifth word.
struct QxFlagMaskRecord {
  uint32_t anWord[3];
  void* pOwner;
  uint32_t nFifth;
};
// Owner := pOwner, fifth word := 0.
void SetFlagMaskOwner(void* pOwner);
void SetFlagMaskWord(uint32_t nWord);
uint32_t GetFlagMaskWord();
const QxFlagMaskRecord* GetFlagMaskRecord();

// The view state's view matrix.
void CopyViewMatrix(D3DXMATRIX* pDestination);

// Each coordinate within epsilon.
bool IsNear(const float* pA, const float* pB, float fEpsilon);
// Whether vertex nVertex is near vertex i0, i1 or i2; positions are the first three floats of
// vertices 64, 80 or 96 bytes apart. nVertexCount bounds every index (false outside).
bool IsNearTriangle64(const void* pVertices, uint32_t nVertexCount, uint32_t nVertex, uint32_t i0, uint32_t i1,
                      uint32_t i2, float fEpsilon);
bool IsNearTriangle80(const void* pVertices, uint32_t nVertexCount, uint32_t nVertex, uint32_t i0, uint32_t i1,
                      uint32_t i2, float fEpsilon);
bool IsNearTriangle96(const void* pVertices, uint32_t nVertexCount, uint32_t nVertex, uint32_t i0, uint32_t i1,
                      uint32_t i2, float fEpsilon);
// The triangle's three 16-bit indices from its 6-byte record; vertex kind & 0xF: 1 (64 bytes),
// 2 (80) or 3 (96), any other kind false.
bool IsVertexNearTriangle(const uint16_t* pTriangles, uint32_t nTriangleCount, uint32_t nTriangle, uint32_t nVertex,
                          const void* pVertices, uint32_t nVertexCount, uint32_t nKind, float fEpsilon);
