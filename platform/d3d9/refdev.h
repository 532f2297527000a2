// The reference rasterizer behind the stand-in's device (d3d9.cpp hands it plain views of the
// device's state; nothing here knows the device objects). Draws, clears and copies work on the
// surfaces' own memory in their own formats. Results are a pure function of the calls: the
// same calls give the same bytes whatever the thread count.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "win32/window.h"

namespace refdev {

struct ShaderProgram;

struct Surface {
  uint8_t* pBits = nullptr;
  size_t nBytes = 0;
  uint32_t nPitch = 0, nWidth = 0, nHeight = 0;
  D3DFORMAT eFormat = D3DFMT_UNKNOWN;
};

// A texture's levels; a cube texture's are face-major (face x levels + level).
struct Texture {
  bool bCube = false;
  uint32_t nLevels = 0;
  std::vector<Surface> surfaces;
};

struct Stream {
  const uint8_t* pData = nullptr;
  size_t nSize = 0;
  uint32_t nOffset = 0, nStride = 0;
  uint32_t nFreq = 1;  // SetStreamSourceFreq's setting
};

struct DrawState {
  const DWORD* pStates = nullptr;                         // D3DRS_STATE_COUNT values
  const DWORD (*pSamplers)[D3DSAMP_STATE_COUNT] = nullptr;  // D3DSAMPLER_SLOTS rows
  const Texture* apTextures[D3DSAMPLER_SLOTS] = {};
  D3DVIEWPORT9 viewport{};
  RECT scissor{};
  Surface target;  // render target 0
  Surface depth;   // no bits: no depth-stencil surface
  const D3DVERTEXELEMENT9* pElements = nullptr;
  size_t nElements = 0;
  Stream streams[16];
  const ShaderProgram* pVertexShader = nullptr;
  const ShaderProgram* pPixelShader = nullptr;
  const float* pVertexConstants = nullptr;  // 256 float4
  const float* pPixelConstants = nullptr;   // 224 float4
};

struct IndexData {
  const uint8_t* pData = nullptr;
  size_t nSize = 0;
  bool b32 = false;
};

struct DrawCall {
  D3DPRIMITIVETYPE eType = D3DPT_TRIANGLELIST;
  uint32_t nPrimitives = 0;
  int32_t nBaseVertex = 0;
  uint32_t nStart = 0;  // first vertex, or first index of an indexed draw
  const IndexData* pIndices = nullptr;
};

// Empty when the draw went through; otherwise why it was refused (*pRefused, nothing drawn) or
// what was bounded (drawn, a shader stopped at its instruction budget). The device writes it to
// its call log.
std::string Draw(const DrawState& state, const DrawCall& call, bool* pRefused);
// Between BeginBatch and EndBatch (they nest; one caller at a time, as for every call here), the
// pixels of small draws may be drawn later, all together: their triangles binned by rows for the
// band threads, each band drawing them in the order of the calls, so the bytes are those of
// drawing them one by one. A waiting draw keeps its own copy of the states, texture views and
// pixel constants it reads; the caller keeps the memory of its surfaces and its programs alive
// and unchanged, and reads no surface, until it calls DrawWaiting (or EndBatch). A clear, a copy,
// a written PNG and a draw that reads what waits writes (or writes what it reads) draw what
// waits first. A draw made in a batch returns what it would return drawn at once.
void BeginBatch();
void EndBatch();
// Draws what waits now.
void DrawWaiting();
class Batch {
public:
  Batch() { BeginBatch(); }
  ~Batch() { EndBatch(); }
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
};
// Clears the viewport (and the scissor rectangle when its test is on), within the rectangles.
void Clear(const DrawState& state, DWORD nRects, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float z,
           DWORD dwStencil);
// Copies (StretchRect, UpdateSurface, GetRenderTargetData) between surfaces of any formats the
// rasterizer reads and writes; a same-format copy of equal rectangles copies the bytes.
std::string Copy(const Surface& source, const RECT* pSourceRect, const Surface& dest, const RECT* pDestRect,
                 bool bLinear);

// Formats the rasterizer reads as textures and writes as targets.
bool CanRead(D3DFORMAT eFormat);
bool CanWrite(D3DFORMAT eFormat);
// A texel of a surface as (r, g, b, a); missing channels read 1 (alpha, and green and blue of
// one- and two-channel formats) or 0 (colour of A8). A depth format reads its stored depth
// (0..1) in all four channels.
void ReadTexel(const Surface& s, uint32_t x, uint32_t y, float out[4]);

// The surface as an 8-bit RGB PNG file (alpha dropped). False and a message on failure.
bool WritePng(const Surface& s, const std::string& path, std::string* pError);

// Worker threads of the rasterizer (0: one per core, at most 8); 1 draws on the caller alone.
void SetThreads(unsigned nThreads);
unsigned Threads();

}  // namespace refdev
