// Thin bridges of the utility library to the engine: random numbers, text conversions and the
// graphics front end. Each forwards its arguments and result unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zylib {

// The 32-bit Windows C library's rand sequence (ORV::CrtRand), 0 to 32767.
int32_t RandInt();
void RandSeed(uint32_t seed);

int32_t Utf8SequenceLength(const char* text, size_t size);
// UTF-8 to 16-bit units in machine order.
size_t Utf8Decode(char16_t* out, size_t outBytes, const char* in, size_t inBytes);
size_t Utf16ToUtf8(char* out, size_t outBytes, const char16_t* in, size_t inBytes);
// 16-bit units stored high byte first to UTF-8.
size_t Utf16ToUtf8Swapped(char* out, size_t outBytes, const char16_t* in, size_t inBytes);
// UTF-8 to 16-bit units stored high byte first.
size_t Utf8DecodeSwapped(char16_t* out, size_t outBytes, const char* in, size_t inBytes);
// 16-bit units stored high byte first to Shift-JIS.
size_t Utf16ToShiftJis(char* out, size_t outBytes, const char16_t* in, size_t inBytes);
size_t Utf8ToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes);
size_t EucJpToShiftJis(char* out, size_t outBytes, const char* in, size_t inBytes);

// Graphics bridges (defined in GraphicsBridge.cpp). They forward to the render core's front end,
// whose scene, clear, present and viewport calls live in engine/draw (orv_engine_draw): a program
// that calls these links that library too.
void Present();
void Clear(uint32_t flags);
void BeginScene();
void EndScene();
void SetClearColor(float r, float g, float b, float a);
void SetViewport(float x, float y, float width, float height, float minZ, float maxZ);
int32_t RecreateDynamicVertexBuffer();
int32_t CreateRenderTexture(uint32_t id, uint32_t width, uint32_t height, uint32_t elements, uint32_t flags);
int32_t BeginRenderTexture(uint32_t id);
void EndRenderTexture();
void* GetDrawSystemState();
void* GetRenderContext(uint32_t index);
// The two draw-state forwarders: the viewport record and the render target size it is clipped to.
void SetViewportRecord(float x, float y, float width, float height, float minZ, float maxZ);
void SetViewportTargetSize(uint32_t width, uint32_t height);

}  // namespace zylib
