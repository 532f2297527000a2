#include "core/math/Bridge.h"

#include "core/math/QxViewState.h"
#include "core/math/Random.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/system/QxTextUtf.h"
#include "engine/system/ShiftJisText.h"

namespace zylib {

int32_t RandInt() { return ORV::CrtRand(); }
void RandSeed(uint32_t seed) { ORV::CrtSeed(seed); }

int32_t Utf8SequenceLength(const char* text, size_t size) { return QxTextUtf8SequenceLength(text, size); }
size_t Utf8Decode(char16_t* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextUtf8ToUtf16(out, outBytes, in, inBytes);
}
size_t Utf16ToUtf8(char* out, size_t outBytes, const char16_t* in, size_t inBytes) {
  return QxTextUtf16ToUtf8(out, outBytes, in, inBytes);
}
size_t Utf16ToUtf8Swapped(char* out, size_t outBytes, const char16_t* in, size_t inBytes) {
  return QxTextUtf16BigEndianToUtf8(out, outBytes, in, inBytes);
}
size_t Utf8DecodeSwapped(char16_t* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextUtf8ToUtf16BigEndian(out, outBytes, in, inBytes);
}
size_t Utf16ToShiftJis(char* out, size_t outBytes, const char16_t* in, size_t inBytes) {
  return QxTextUtf16BigEndianToShiftJis(out, outBytes, in, inBytes);
}
size_t Utf8ToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextUtf8ToShiftJis(out, outBytes, in, inBytes);
}
size_t EucJpToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes) {
  return QxTextEucJpToShiftJis(out, outBytes, in, inBytes);
}

int32_t Present() { return QX::QxSystemPresent(); }
void Clear(uint32_t flags) { QX::QxDrawClear(flags); }
void BeginScene() { QX::QxDrawBeginScene(); }
void EndScene() { QX::QxDrawEndScene(); }
void SetClearColor(float r, float g, float b, float a) { QX::QxDrawSetClearColor(r, g, b, a); }
void SetViewport(float x, float y, float w, float h, float minZ, float maxZ) {
  QX::QxDrawSetViewport(x, y, w, h, minZ, maxZ);
}
int32_t RecreateDynamicVertexBuffer() { return QX::QxSystemRecreateDynamicVertexBuffer(); }
int32_t CreateRenderTexture(uint32_t id, uint32_t w, uint32_t h, uint32_t elements, uint32_t flags) {
  return QX::QxSystemCreateRenderTexture(id, w, h, elements, flags);
}
int32_t BeginRenderTexture(uint32_t id) { return QX::QxSystemBeginRenderTexture(id); }
void EndRenderTexture() { QX::QxSystemEndRenderTexture(); }
void* GetDrawSystemState() { return QX::QxDrawGetSystemState(); }
void* GetRenderContext(uint32_t index) { return QX::QxDrawGetRenderContext(index); }

void GetViewport(float* x, float* y, float* w, float* h, float* minZ, float* maxZ) {
  const QX::QxViewportRecord* r = QX::QxDrawGetViewportRecord();
  *x = r->fX;
  *y = r->fY;
  *w = r->fWidth;
  *h = r->fHeight;
  *minZ = r->fMinZ;
  *maxZ = r->fMaxZ;
}

void ApplyViewportToViewState() {
  const QX::QxViewportRecord* r = QX::QxDrawGetViewportRecord();
  QX::QxViewStateSetViewport(r->fX, r->fY, r->fWidth, r->fHeight, r->fMinZ, r->fMaxZ);
}

}  // namespace zylib
