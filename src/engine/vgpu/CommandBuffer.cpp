/*
 * Turns Direct3D 9 calls into a flat stream of bytes and later plays that stream back on a device.
 * Each recording method reserves room for its whole command, writes a code word and the operands,
 * then commits, so the recorded end falls between two commands. Execute must read operands in the
 * same order and widths as they were written, because nothing in the stream describes its layout.
 * The recorder moves a buffer through its states: Begin empties it and sets 1, End appends the end
 * command and sets 2, and ReplayCommandBuffer plays a buffer only in state 2.
 */
#include "engine/vgpu/CommandBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/frontend/QxFrontEnd.h"
#include "win32/misc.h"
#include "win32/window.h"

namespace VirtualGPU {
namespace {

// Command codes; a replay ends at the first code above kEndEvent.
enum : uint32_t {
  // The code is the first word of a command. The length of the command is known only to its case
  // in Execute, so a new code needs both a recording method and a case there, or the replay stops
  // at it.
  kSetRenderTarget = 0,
  kSetDepthStencilSurface = 1,
  kSetRenderState = 2,
  kSetScissorRect = 3,
  kSetViewport = 4,
  kClear = 5,
  kSetTexture = 6,
  kSetSamplerState = 7,
  kDrawPrimitive = 8,
  kDrawIndexedPrimitive = 9,
  kSetVertexShader = 10,
  kSetPixelShader = 11,
  kSetVertexShaderConstantF = 12,
  kSetPixelShaderConstantF = 13,
  kSetStreamSource = 14,
  kSetStreamSourceFreq = 15,
  kSetVertexDeclaration = 16,
  kSetIndices = 17,
  kBeginVertices = 18,
  kBeginEvent = 19,
  kEndEvent = 20,
  // Has no case of its own in Execute: it reaches the default branch, like any unknown code.
  kEnd = 21,
};

constexpr size_t kWord = 4;
// Pointers are stored at native width, 4 or 8 bytes. With 8-byte pointers a command may still
// start at any multiple of 4, so a stored pointer can be misaligned and is read and written with
// memcpy.
constexpr size_t kPointer = sizeof(void*);

// Variable parts are padded to whole words so every command starts word-aligned.
size_t PadToWord(size_t n) { return (n + 3) & ~static_cast<size_t>(3); }

// Copies the bit pattern without converting the value: 1.0f becomes 0x3F800000, and Reader::Float
// turns it back.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof(u));
  return u;
}

// Reads a recording; every read is checked against the recorded end.
class Reader {
public:
  Reader(const uint8_t* p, const uint8_t* pEnd) : m_p(p), m_pEnd(pEnd) {}
  // The other members advance without checking, so a caller must ask here first for all the bytes
  // it is about to take. Comparing the bytes left, rather than advancing the pointer by n, keeps a
  // huge n from forming an address past the buffer.
  bool Has(size_t n) const { return static_cast<size_t>(m_pEnd - m_p) >= n; }
  uint32_t Word() {
    uint32_t u;
    std::memcpy(&u, m_p, sizeof(u));
    m_p += sizeof(u);
    return u;
  }
  float Float() {
    const uint32_t u = Word();
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
  }
  template <class T>
  T* Pointer() {
    T* p;
    std::memcpy(&p, m_p, sizeof(p));
    m_p += sizeof(p);
    return p;
  }
  // Returns an address inside the recording, not a copy, so large operands reach the device
  // straight from the buffer.
  const uint8_t* Skip(size_t n) {
    const uint8_t* p = m_p;
    m_p += n;
    return p;
  }

private:
  const uint8_t* m_p;
  const uint8_t* m_pEnd;
};

// A recorded vertex range of 0 is replaced by one worked out from the primitive count: 10
// triangles of a strip give 12, 10 separate lines give 20. Any other range passes through
// unchanged.
UINT IndexedVertexRange(uint32_t eType, UINT uRange, UINT uPrimitives) {
  if (uRange != 0) return uRange;
  switch (eType) {
    case D3DPT_LINELIST:
    case D3DPT_TRIANGLELIST: return 2 * uPrimitives;
    case D3DPT_LINESTRIP: return uPrimitives + 1;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return uPrimitives + 2;
    default: return 0;
  }
}

// Unsigned, with too few vertices for a strip or fan giving none rather than wrapping.
UINT InlinePrimitives(uint32_t eType, UINT uCount) {
  // The divisions drop an incomplete last primitive: 7 vertices make 2 triangles as a list, but 5
  // as a strip.
  switch (eType) {
    case D3DPT_POINTLIST: return uCount;
    case D3DPT_LINELIST: return uCount / 2;
    case D3DPT_LINESTRIP: return uCount >= 1 ? uCount - 1 : 0;
    case D3DPT_TRIANGLELIST: return uCount / 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return uCount >= 2 ? uCount - 2 : 0;
    default: return 0;
  }
}

}  // namespace

// When the allocation fails the capacity stays 0, the first Reserve marks the buffer overflowed
// and Execute returns at once, so no other method needs its own test for missing memory.
DirectXCommandBuffer::DirectXCommandBuffer() {
  m_pStart = static_cast<uint8_t*>(std::malloc(kCapacity));
  m_nCapacity = m_pStart ? kCapacity : 0;
  m_pCursor = m_pStart;
  m_pRecordEnd = m_pStart;
}

DirectXCommandBuffer::~DirectXCommandBuffer() { std::free(m_pStart); }

// Overflow sticks until Reset. With 1,048,568 bytes used, a 12-byte render state is refused, and
// so is the 4-byte end command after it although it would fit. Without this the stream could
// silently lack a command in the middle.
bool DirectXCommandBuffer::Reserve(size_t nBytes) {
  if (m_bOverflowed) return false;
  const size_t nUsed = m_pStart ? static_cast<size_t>(m_pCursor - m_pStart) : 0;
  // Subtracting what is used from the capacity cannot wrap, since the cursor never passes the end;
  // adding nBytes to the used size could.
  if (!m_pStart || nBytes > m_nCapacity - nUsed) {
    m_bOverflowed = true;
    return false;
  }
  return true;
}

// None of the Put methods checks for room: the caller must have reserved the whole command
// beforehand.
void DirectXCommandBuffer::PutWord(uint32_t u) {
  std::memcpy(m_pCursor, &u, sizeof(u));
  m_pCursor += sizeof(u);
}

void DirectXCommandBuffer::PutPointer(const void* p) {
  std::memcpy(m_pCursor, &p, sizeof(p));
  m_pCursor += sizeof(p);
}

void DirectXCommandBuffer::PutBytes(const void* p, size_t n) {
  // Zero shader constants may come with a null pointer, which memcpy must not be given even for a
  // length of 0.
  if (n) std::memcpy(m_pCursor, p, n);
  m_pCursor += n;
}

// Makes the finished command part of the recording: Execute and GetRecordedSize go by
// m_pRecordEnd, not by the cursor.
void DirectXCommandBuffer::Commit() {
  if (m_pCursor > m_pRecordEnd) m_pRecordEnd = m_pCursor;
}

HRESULT DirectXCommandBuffer::SetRenderTarget(DWORD dwIndex, IDirect3DSurface9* pSurface) {
  if (!Reserve(2 * kWord + kPointer)) return 0;
  // The comma operator runs left to right, so the order on this line is the order in the stream.
  // The other recording methods rely on this too.
  PutWord(kSetRenderTarget), PutWord(dwIndex), PutPointer(pSurface), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetDepthStencilSurface(IDirect3DSurface9* pSurface) {
  if (!Reserve(kWord + kPointer)) return 0;
  PutWord(kSetDepthStencilSurface), PutPointer(pSurface), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue) {
  if (!Reserve(3 * kWord)) return 0;
  PutWord(kSetRenderState), PutWord(eState), PutWord(dwValue), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetScissorRect(const RECT* pRect) {
  // The null test comes before Reserve, so a null rectangle records nothing and does not mark an
  // overflow.
  if (!pRect || !Reserve(5 * kWord)) return 0;
  PutWord(kSetScissorRect);
  // The casts keep the bits of negative edges: -8 is stored as 0xFFFFFFF8 and becomes -8 again
  // when Execute casts it back to LONG.
  PutWord(static_cast<uint32_t>(pRect->left)), PutWord(static_cast<uint32_t>(pRect->top));
  PutWord(static_cast<uint32_t>(pRect->right)), PutWord(static_cast<uint32_t>(pRect->bottom));
  Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetViewport(const D3DVIEWPORT9* pViewport) {
  if (!pViewport || !Reserve(7 * kWord)) return 0;
  PutWord(kSetViewport);
  PutWord(pViewport->X), PutWord(pViewport->Y), PutWord(pViewport->Width), PutWord(pViewport->Height);
  PutWord(FloatBits(pViewport->MinZ)), PutWord(FloatBits(pViewport->MaxZ));
  Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::Clear(DWORD, const D3DRECT*, DWORD dwFlags, D3DCOLOR color, float z, DWORD dwStencil) {
  if (!Reserve(5 * kWord)) return 0;
  PutWord(kClear), PutWord(dwFlags), PutWord(color), PutWord(FloatBits(z)), PutWord(dwStencil), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetTexture(DWORD dwSampler, IDirect3DBaseTexture9* pTexture) {
  if (!Reserve(2 * kWord + kPointer)) return 0;
  PutWord(kSetTexture), PutWord(dwSampler), PutPointer(pTexture), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE eType, DWORD dwValue) {
  if (!Reserve(4 * kWord)) return 0;
  PutWord(kSetSamplerState), PutWord(dwSampler), PutWord(eType), PutWord(dwValue), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::DrawPrimitive(D3DPRIMITIVETYPE eType, UINT uStartVertex, UINT uPrimitiveCount) {
  if (!Reserve(4 * kWord)) return 0;
  PutWord(kDrawPrimitive), PutWord(eType), PutWord(uStartVertex), PutWord(uPrimitiveCount), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::DrawIndexedPrimitive(D3DPRIMITIVETYPE eType, INT nBaseVertex, UINT uMinIndex,
                                                   UINT uNumVertices, UINT uStartIndex, UINT uPrimitiveCount) {
  if (!Reserve(7 * kWord)) return 0;
  PutWord(kDrawIndexedPrimitive), PutWord(eType), PutWord(static_cast<uint32_t>(nBaseVertex)), PutWord(uMinIndex);
  // The vertex count is stored as given, even 0; the replay works out a range for 0.
  PutWord(uNumVertices), PutWord(uStartIndex), PutWord(uPrimitiveCount), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetVertexShader(IDirect3DVertexShader9* pShader) {
  if (!Reserve(kWord + kPointer)) return 0;
  PutWord(kSetVertexShader), PutPointer(pShader), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetPixelShader(IDirect3DPixelShader9* pShader) {
  if (!Reserve(kWord + kPointer)) return 0;
  PutWord(kSetPixelShader), PutPointer(pShader), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetVertexShaderConstantF(UINT uStart, const float* pData, UINT uCount) {
  // A constant is four floats, 16 bytes, so 3 constants take 48 bytes after a 12-byte header. The
  // values are copied, so the caller may change its array straight afterwards.
  const size_t nData = static_cast<size_t>(uCount) * 16;
  if ((nData && !pData) || !Reserve(3 * kWord + nData)) return 0;
  PutWord(kSetVertexShaderConstantF), PutWord(uStart), PutWord(uCount), PutBytes(pData, nData), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetPixelShaderConstantF(UINT uStart, const float* pData, UINT uCount) {
  const size_t nData = static_cast<size_t>(uCount) * 16;
  if ((nData && !pData) || !Reserve(3 * kWord + nData)) return 0;
  // Must keep the same layout as the vertex shader command, because one case in Execute reads
  // both.
  PutWord(kSetPixelShaderConstantF), PutWord(uStart), PutWord(uCount), PutBytes(pData, nData), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetStreamSource(UINT uStream, IDirect3DVertexBuffer9* pBuffer, UINT uOffset,
                                              UINT uStride) {
  if (!Reserve(4 * kWord + kPointer)) return 0;
  PutWord(kSetStreamSource), PutWord(uStream), PutPointer(pBuffer), PutWord(uOffset), PutWord(uStride), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetStreamSourceFreq(UINT uStream, UINT uSetting) {
  if (!Reserve(3 * kWord)) return 0;
  PutWord(kSetStreamSourceFreq), PutWord(uStream), PutWord(uSetting), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDeclaration) {
  if (!Reserve(kWord + kPointer)) return 0;
  PutWord(kSetVertexDeclaration), PutPointer(pDeclaration), Commit();
  return 0;
}

HRESULT DirectXCommandBuffer::SetIndices(IDirect3DIndexBuffer9* pIndices) {
  if (!Reserve(kWord + kPointer)) return 0;
  PutWord(kSetIndices), PutPointer(pIndices), Commit();
  return 0;
}

// Writes the header, leaves a gap for the vertices and closes the command at once, so the caller
// may go on recording before it has filled the gap. The address handed out lies inside the
// recording and must not be written through after a Reset or once the buffer is destroyed.
int32_t DirectXCommandBuffer::BeginVertices(D3DPRIMITIVETYPE eType, UINT uCount, UINT uStride, void** ppData) {
  const size_t nData = static_cast<size_t>(uCount) * uStride;
  // Five header words, the padded vertices and the guard word: 3 vertices of 20 bytes need 20 + 60
  // + 4 = 84 bytes.
  if (!Reserve(5 * kWord + PadToWord(nData) + kWord)) {
    if (ppData) *ppData = nullptr;
    return 1;
  }
  PutWord(kBeginVertices), PutWord(eType), PutWord(uCount), PutWord(InlinePrimitives(eType, uCount));
  PutWord(uStride);
  if (ppData) *ppData = m_pCursor;
  // Only the padding is cleared; the vertices keep whatever the memory held until the caller fills
  // them. With 3 vertices of 6 bytes, 18 bytes are padded to 20 and the last 2 are zeroed.
  std::memset(m_pCursor + nData, 0, PadToWord(nData) - nData);
  m_pCursor += PadToWord(nData);
  PutWord(kVertexGuard), Commit();
  return 0;
}

void DirectXCommandBuffer::BeginEvent(const char16_t* pszName) {
  static const char16_t kEmpty[1] = {0};
  if (!pszName) pszName = kEmpty;
  // The scan is bounded by the capacity. A name that long would need 2 MiB, so Reserve refuses it
  // and marks the overflow.
  size_t nChars = 0;
  while (pszName[nChars] && nChars < kCapacity) ++nChars;
  // Counts bytes including the terminator: a name of 4 characters gives 10, which takes 12 in the
  // stream. The unpadded 10 is what gets stored, and Execute pads it again to find the next
  // command.
  const size_t nBytes = 2 * nChars + 2;
  if (!Reserve(2 * kWord + PadToWord(nBytes))) return;
  PutWord(kBeginEvent), PutWord(static_cast<uint32_t>(nBytes));
  PutBytes(pszName, 2 * nChars);
  std::memset(m_pCursor, 0, PadToWord(nBytes) - 2 * nChars);  // the terminator and the padding
  m_pCursor += PadToWord(nBytes) - 2 * nChars;
  Commit();
}

void DirectXCommandBuffer::EndEvent() {
  if (!Reserve(kWord)) return;
  PutWord(kEndEvent), Commit();
}

// If even this word does not fit, the buffer counts as overflowed and the whole recording is
// skipped at replay.
void DirectXCommandBuffer::End() {
  if (!Reserve(kWord)) return;
  PutWord(kEnd), Commit();
}

// Keeps the memory and rewinds to its start, so new commands overwrite the old ones. Nothing else
// clears the overflow mark.
void DirectXCommandBuffer::Reset() {
  m_pCursor = m_pStart;
  m_pRecordEnd = m_pStart;
  m_bOverflowed = false;
}

// Only reads the recording, so the same one can be replayed repeatedly. Results of the device
// calls are ignored, and a command cut short ends the replay with the earlier commands already
// applied.
void DirectXCommandBuffer::Execute(IDirect3DDevice9* pDevice) {
  if (!pDevice || !m_pStart) return;
  // Playing just the part that fitted would leave the device with state set for draws that never
  // come.
  if (m_bOverflowed) {
    OutputDebugStringA("DirectXCommandBuffer: the recording overflowed its 1 MiB and is not replayed\n");
    return;
  }
  Reader r(m_pStart, m_pRecordEnd);
  // Also ends cleanly without an end command, once fewer than 4 bytes remain.
  while (r.Has(kWord)) {
    const uint32_t uCode = r.Word();
    switch (uCode) {
      case kSetRenderTarget: {
        if (!r.Has(kWord + kPointer)) return;
        // Read into a local first because C++ does not fix the order in which arguments are
        // evaluated. At most one read may stand inside a device call; two could swap their
        // operands.
        const uint32_t i = r.Word();
        pDevice->SetRenderTarget(i, r.Pointer<IDirect3DSurface9>());
        break;
      }
      case kSetDepthStencilSurface:
        if (!r.Has(kPointer)) return;
        pDevice->SetDepthStencilSurface(r.Pointer<IDirect3DSurface9>());
        break;
      case kSetRenderState: {
        if (!r.Has(2 * kWord)) return;
        const uint32_t s = r.Word();
        pDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s), r.Word());
        break;
      }
      case kSetScissorRect: {
        if (!r.Has(4 * kWord)) return;
        RECT rc;
        rc.left = static_cast<LONG>(r.Word());
        rc.top = static_cast<LONG>(r.Word());
        rc.right = static_cast<LONG>(r.Word());
        rc.bottom = static_cast<LONG>(r.Word());
        pDevice->SetScissorRect(&rc);
        break;
      }
      case kSetViewport: {
        if (!r.Has(6 * kWord)) return;
        D3DVIEWPORT9 v;
        v.X = r.Word();
        v.Y = r.Word();
        v.Width = r.Word();
        v.Height = r.Word();
        v.MinZ = r.Float();
        v.MaxZ = r.Float();
        pDevice->SetViewport(&v);
        break;
      }
      case kClear: {
        if (!r.Has(4 * kWord)) return;
        const uint32_t f = r.Word();
        const uint32_t c = r.Word();
        const float z = r.Float();
        pDevice->Clear(0, nullptr, f, c, z, r.Word());
        break;
      }
      case kSetTexture: {
        if (!r.Has(kWord + kPointer)) return;
        const uint32_t s = r.Word();
        pDevice->SetTexture(s, r.Pointer<IDirect3DBaseTexture9>());
        break;
      }
      case kSetSamplerState: {
        if (!r.Has(3 * kWord)) return;
        const uint32_t s = r.Word();
        const uint32_t t = r.Word();
        pDevice->SetSamplerState(s, static_cast<D3DSAMPLERSTATETYPE>(t), r.Word());
        break;
      }
      case kDrawPrimitive: {
        if (!r.Has(3 * kWord)) return;
        const uint32_t t = r.Word();
        const uint32_t s = r.Word();
        pDevice->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(t), s, r.Word());
        break;
      }
      case kDrawIndexedPrimitive: {
        if (!r.Has(6 * kWord)) return;
        const uint32_t t = r.Word();
        const INT nBase = static_cast<INT>(r.Word());
        const uint32_t uMin = r.Word();
        const uint32_t uRange = r.Word();
        const uint32_t uStart = r.Word();
        const uint32_t uPrims = r.Word();
        pDevice->DrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(t), nBase, uMin,
                                      IndexedVertexRange(t, uRange, uPrims), uStart, uPrims);
        break;
      }
      case kSetVertexShader:
        if (!r.Has(kPointer)) return;
        pDevice->SetVertexShader(r.Pointer<IDirect3DVertexShader9>());
        break;
      case kSetPixelShader:
        if (!r.Has(kPointer)) return;
        pDevice->SetPixelShader(r.Pointer<IDirect3DPixelShader9>());
        break;
      case kSetVertexShaderConstantF:
      case kSetPixelShaderConstantF: {
        if (!r.Has(2 * kWord)) return;
        const uint32_t uStart = r.Word();
        const uint32_t uCount = r.Word();
        const size_t nData = static_cast<size_t>(uCount) * 16;
        // A second check is needed because the size of the data is known only once the count has
        // been read.
        if (!r.Has(nData)) return;
        // The floats can be used in place because every command is a multiple of 4 bytes long,
        // which keeps this address aligned for them.
        const float* pData = reinterpret_cast<const float*>(r.Skip(nData));
        if (uCode == kSetVertexShaderConstantF) pDevice->SetVertexShaderConstantF(uStart, pData, uCount);
        else pDevice->SetPixelShaderConstantF(uStart, pData, uCount);
        break;
      }
      case kSetStreamSource: {
        if (!r.Has(3 * kWord + kPointer)) return;
        const uint32_t uStream = r.Word();
        IDirect3DVertexBuffer9* pBuffer = r.Pointer<IDirect3DVertexBuffer9>();
        const uint32_t uOffset = r.Word();
        pDevice->SetStreamSource(uStream, pBuffer, uOffset, r.Word());
        break;
      }
      case kSetStreamSourceFreq: {
        if (!r.Has(2 * kWord)) return;
        const uint32_t s = r.Word();
        pDevice->SetStreamSourceFreq(s, r.Word());
        break;
      }
      case kSetVertexDeclaration:
        if (!r.Has(kPointer)) return;
        pDevice->SetVertexDeclaration(r.Pointer<IDirect3DVertexDeclaration9>());
        break;
      case kSetIndices:
        if (!r.Has(kPointer)) return;
        pDevice->SetIndices(r.Pointer<IDirect3DIndexBuffer9>());
        break;
      case kBeginVertices: {
        if (!r.Has(4 * kWord)) return;
        const uint32_t t = r.Word();
        const uint32_t uCount = r.Word();
        const uint32_t uPrims = r.Word();
        const uint32_t uStride = r.Word();
        const size_t nData = static_cast<size_t>(uCount) * uStride;
        if (!r.Has(PadToWord(nData) + kWord)) return;
        const uint8_t* pData = r.Skip(PadToWord(nData));
        // Must still be stepped over, or it would be taken for the next command code.
        r.Skip(kWord);  // the guard word, not tested
        // Direct3D 9 unbinds stream 0 after this call, so a recording that goes on to draw from a
        // vertex buffer must set stream 0 again.
        pDevice->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(t), uPrims, pData, uStride);
        break;
      }
      case kBeginEvent: {
        if (!r.Has(kWord)) return;
        const uint32_t nBytes = r.Word();
        // BeginEvent stores at least 2 bytes, the terminator alone; a smaller size could not hold
        // a terminated name.
        if (nBytes < 2 || !r.Has(PadToWord(nBytes))) return;
        const char16_t* pName = reinterpret_cast<const char16_t*>(r.Skip(PadToWord(nBytes)));
        D3DPERF_BeginEvent(0, pName);
        break;
      }
      case kEndEvent: D3DPERF_EndEvent(); break;
      default: return;  // the end, or a code beyond the table
    }
  }
}

// Being virtual, it lets DestroyCommandBuffer delete a derived buffer through the base pointer. It
// does not free m_pBuffer; the derived class owns and deletes that.
CD3DCommandBuffer::~CD3DCommandBuffer() = default;

CD3DGrowableCommandBuffer::CD3DGrowableCommandBuffer(uint32_t, const char*) {
  // Two failures are possible. If the object cannot be made, the pointer is null and Begin answers
  // 1; if only its 1 MiB is missing, Begin still answers 0 and the first recorded command marks
  // the overflow.
  m_pBuffer = new (std::nothrow) DirectXCommandBuffer();
}

CD3DGrowableCommandBuffer::~CD3DGrowableCommandBuffer() { delete m_pBuffer; }

int32_t CCommandBufferRecorder::Begin(CD3DCommandBuffer* pBuffer, int32_t nRenderTextureId) {
  // A refused call returns before anything changes, so a buffer that was already current stays
  // current.
  if (!pBuffer || !pBuffer->m_pBuffer) return 1;
  m_pBuffer = pBuffer;
  // From here until End the buffer is not replayed, and whatever it held before is discarded.
  pBuffer->m_nState = 1;
  DirectXCommandBuffer* b = pBuffer->m_pBuffer;
  if (nRenderTextureId == -1) {
    b->Reset();
    return 0;
  }
  // Both start null so that a look-up that stores nothing leads to null targets being recorded,
  // not stray addresses.
  IDirect3DSurface9* pColour = nullptr;
  IDirect3DSurface9* pDepth = nullptr;
  QxSystemGetRenderTextureInfo(static_cast<uint32_t>(nRenderTextureId), 0, &pColour, &pDepth, nullptr, nullptr);
  // Has to precede the commands below: it also clears an earlier overflow, which would make
  // Reserve refuse all five.
  b->Reset();
  b->SetRenderTarget(0, pColour);
  b->SetDepthStencilSurface(pDepth);
  b->SetRenderState(D3DRS_ZENABLE, 1);
  b->SetRenderState(D3DRS_ZWRITEENABLE, 1);
  // A pixel passes when its depth is at least the stored one, so larger values count as nearer.
  // Depth must therefore be cleared to the low end of the range; after a clear to 1.0 almost
  // nothing would pass.
  b->SetRenderState(D3DRS_ZFUNC, 7);  // GREATEREQUAL
  return 0;
}

void CCommandBufferRecorder::End() {
  if (!m_pBuffer) return;
  // State 2 is set for an overflowed recording as well; it is Execute that then declines to play
  // it.
  m_pBuffer->m_nState = 2;
  if (m_pBuffer->m_pBuffer) m_pBuffer->m_pBuffer->End();
  m_pBuffer = nullptr;
}

// An answer of 0 does not prove that a buffer exists, so the caller has to test the stored
// pointer. Begin and DestroyCommandBuffer both answer 1 when given null.
int32_t CreateCommandBuffer(uint32_t nSize, CD3DCommandBuffer** ppBuffer, const char* pszName) {
  if (!ppBuffer) return 1;
  *ppBuffer = new (std::nothrow) CD3DGrowableCommandBuffer(nSize, pszName);
  return 0;
}

// Frees the recording too, so no draw callback still to run may hold this buffer as its user data,
// and addresses from BeginVertices end here.
int32_t DestroyCommandBuffer(CD3DCommandBuffer* pBuffer) {
  if (!pBuffer) return 1;
  delete pBuffer;
  return 0;
}

void ReplayCommandBuffer(IDirect3DDevice9* pDevice, void* pUser) {
  // The void pointer must have been made from a CD3DCommandBuffer pointer, since the cast checks
  // nothing.
  auto* pBuffer = static_cast<CD3DCommandBuffer*>(pUser);
  // The state stays 2 after a replay, so several callbacks can play one recording until the next
  // Begin.
  if (QxSystemTestDevice() != 0 || !pBuffer || pBuffer->m_nState != 2 || !pBuffer->m_pBuffer) return;
  pBuffer->m_pBuffer->Execute(pDevice);
  // Issued even when Execute returned early, for instance on an overflow, but not when the test
  // above returned.
  D3DPERF_EndEvent();
}

}  // namespace VirtualGPU
