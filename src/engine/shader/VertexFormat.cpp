/*
 * Keeps a table of Direct3D vertex declarations with their stream strides and binds them, together
 * with vertex buffers, for drawing. A format code is first turned into a slot number;
 * BuildElements turns the slot number back into an element list, so the two calculations must stay
 * inverse to each other. Create fills the table for a device and has to run before a Set call can
 * select a declaration, while OnDeviceReset repeats it as long as the table is in use. The two
 * allocation functions at the end turn vertex or index counts into bytes of the dynamic buffer.
 */
#include "engine/shader/VertexFormat.h"

#include "d3d9/d3d9.h"
#include "engine/draw/DynamicVertexBuffer.h"
#include "engine/system/RenderContext.h"

namespace QX::Shader {

namespace {

// These are Direct3D's D3DDECLTYPE numbers and go into the elements unconverted: 1 to 3 are two to
// four floats, 8 is four normalised bytes, 15 and 16 are two and four half floats. The offsets
// below rely on their sizes of 8, 12, 16, 4, 4 and 8 bytes.
enum : uint8_t { F2 = 1, F3 = 2, F4 = 3, C4 = 8, H2 = 15, H4 = 16 };
enum : uint8_t { kPosition = 0, kNormal = 3, kTexcoord = 5, kTangent = 6, kBinormal = 7, kColour = 10 };

struct Builder {
  D3DVERTEXELEMENT9* p;
  uint32_t n = 0;
  void Add(uint32_t nStream, uint32_t nOffset, uint8_t nType, uint8_t nUsage, uint8_t nIndex = 0) {
    p[n++] = D3DVERTEXELEMENT9{static_cast<WORD>(nStream), static_cast<WORD>(nOffset), nType, 0, nUsage, nIndex};
  }
};

// The element sets of fixed codes 0..7: normal, colour, binormal, tangent.
constexpr bool kHasNormal[8] = {false, true, false, true, true, true, true, true};
constexpr bool kHasColour[8] = {false, false, true, true, false, true, false, true};
constexpr bool kHasBinormal[8] = {false, false, false, false, true, true, true, true};
constexpr bool kHasTangent[8] = {false, false, false, false, false, false, true, true};

uint32_t FixedSingle(uint32_t c, Builder& b) {
  // Codes 0 to 15 are packed without gaps, and 8 to 15 repeat 0 to 7 with a second coordinate
  // pair. Code 3 has position at 0, normal at 12, colour at 24 and coordinates at 28, stride 36;
  // code 11 has stride 44.
  if (c < 16) {
    const uint32_t s = c & 7;
    uint32_t o = 0;
    b.Add(0, o, F3, kPosition), o += 12;
    if (kHasNormal[s]) b.Add(0, o, F3, kNormal), o += 12;
    if (kHasColour[s]) b.Add(0, o, C4, kColour), o += 4;
    if (kHasBinormal[s]) b.Add(0, o, F3, kBinormal), o += 12;
    if (kHasTangent[s]) b.Add(0, o, F3, kTangent), o += 12;
    b.Add(0, o, F2, kTexcoord), o += 8;
    if (c >= 8) b.Add(0, o, F2, kTexcoord, 1), o += 8;
    return o;
  }
  // The remaining layouts follow no common rule. Their strides are multiples of 16 and can exceed
  // the bytes the elements cover, so the returned number must not be derived from the last
  // element.
  switch (c) {
    case 16:
    case 18:
      b.Add(0, 0, F2, kPosition), b.Add(0, 8, F2, kTexcoord);
      return 16;
    case 17:
      b.Add(0, 0, F3, kPosition), b.Add(0, 16, F4, kColour);
      return 32;
    case 19:
    case 22:
      b.Add(0, 0, F3, kPosition), b.Add(0, 16, F4, kColour), b.Add(0, 32, F2, kTexcoord);
      return 48;
    case 20:
      b.Add(0, 0, F3, kPosition), b.Add(0, 16, F3, kNormal), b.Add(0, 32, F4, kColour), b.Add(0, 48, F2, kTexcoord);
      return 64;
    case 21:
      b.Add(0, 0, F3, kPosition), b.Add(0, 16, F3, kNormal), b.Add(0, 32, F2, kTexcoord);
      return 48;
    case 23:
      b.Add(0, 0, F3, kPosition), b.Add(0, 16, F2, kTexcoord);
      return 32;
    case 24:
      b.Add(0, 0, F3, kPosition), b.Add(0, 16, F4, kColour), b.Add(0, 32, F4, kColour, 1), b.Add(0, 48, F4, kTexcoord);
      return 64;
    default:  // 25
      b.Add(0, 0, F2, kPosition), b.Add(0, 8, F2, kTexcoord), b.Add(0, 16, F4, kColour);
      return 32;
  }
}

// Positional elements in stream 1 (16 bytes each), colour and coordinates in stream 0.
void FixedTwo(uint32_t c, Builder& b, uint16_t* pStrides) {
  // Code 3 puts position at 0 and normal at 16 in stream 1, stride 32, and colour at 0 and
  // coordinates at 4 in stream 0, stride 12.
  const uint32_t s = c & 7;
  uint32_t o1 = 0, o0 = 0;
  b.Add(1, o1, F3, kPosition), o1 += 16;
  if (kHasNormal[s]) b.Add(1, o1, F3, kNormal), o1 += 16;
  if (kHasBinormal[s]) b.Add(1, o1, F3, kBinormal), o1 += 16;
  if (kHasTangent[s]) b.Add(1, o1, F3, kTangent), o1 += 16;
  if (kHasColour[s]) b.Add(0, o0, C4, kColour), o0 += 4;
  b.Add(0, o0, F2, kTexcoord), o0 += 8;
  if (c >= 8) b.Add(0, o0, F2, kTexcoord, 1), o0 += 8;
  pStrides[0] = static_cast<uint16_t>(o0);
  pStrides[1] = static_cast<uint16_t>(o1);
}

// Must agree with the offsets in VertexKind, because in family 0 the attributes start at this
// stride. Kind 6 is 12 + 3 x 4 = 24 and kind 8 is 12 + 3 x 8 = 36.
constexpr uint16_t kVertexKindStride[9] = {255, 16, 32, 48, 64, 16, 24, 20, 36};

void VertexKind(uint32_t a, uint32_t nStream, uint32_t nBase, Builder& b) {
  switch (a) {
    case 1:
      b.Add(nStream, nBase, F3, kPosition);
      break;
    case 2:
    case 3:
    case 4:
      b.Add(nStream, nBase, F3, kPosition), b.Add(nStream, nBase + 16, F3, kNormal);
      if (a >= 3) b.Add(nStream, nBase + 32, F3, kBinormal);
      if (a == 4) b.Add(nStream, nBase + 48, F3, kTangent);
      break;
    case 5:
      b.Add(nStream, nBase, F3, kPosition), b.Add(nStream, nBase + 12, C4, kNormal);
      break;
    case 6:
      b.Add(nStream, nBase, F3, kPosition), b.Add(nStream, nBase + 12, C4, kNormal);
      b.Add(nStream, nBase + 16, C4, kBinormal), b.Add(nStream, nBase + 20, C4, kTangent);
      break;
    case 7:
      b.Add(nStream, nBase, F3, kPosition), b.Add(nStream, nBase + 12, H4, kNormal);
      break;
    case 8:
      b.Add(nStream, nBase, F3, kPosition), b.Add(nStream, nBase + 12, H4, kNormal);
      b.Add(nStream, nBase + 20, H4, kBinormal), b.Add(nStream, nBase + 28, H4, kTangent);
      break;
    default:
      break;
  }
}

// Attribute kind b: its elements from nBase in the stream; returns its stride.
uint32_t AttributeKind(uint32_t b, uint32_t nStream, uint32_t nBase, Builder& out) {
  // The high nibble counts coordinate sets. In the low one, 2 and up adds a colour, 4 and up makes
  // it half floats, and an odd value selects float coordinates. 0x23 gives a 4-byte colour and
  // float pairs at 4 and 12, stride 20.
  const uint32_t k = b >> 4, m = b & 0xF;
  uint32_t o = 0;
  if (m >= 2) {
    const bool bHalf = m >= 4;
    out.Add(nStream, nBase + o, bHalf ? H4 : C4, kColour);
    o += bHalf ? 8 : 4;
  }
  const bool bFloat = (m & 1) != 0;
  for (uint32_t i = 0; i < k; ++i) {
    out.Add(nStream, nBase + o, bFloat ? F2 : H2, kTexcoord, static_cast<uint8_t>(i));
    o += bFloat ? 8 : 4;
  }
  return o;
}

// The lower limit on b >> 4 matters to CompositeSlot, which subtracts 1 from it and would wrap on
// 0.
bool ValidComposite(uint32_t a, uint32_t b) { return a <= 8 && (b >> 4) >= 1 && (b >> 4) <= 4 && (b & 0xF) <= 5; }

}  // namespace

VertexFormatTable& VertexFormatTable::Get() {
  static VertexFormatTable s_table;
  return s_table;
}

VertexFormatTable::~VertexFormatTable() { Release(); }

int32_t VertexFormatTable::FixedSlot(uint32_t nCode) {
  // Codes from 64 on fold back by 64, so 67 shares slot 3 with code 3.
  const uint32_t c = nCode < 64 ? nCode : nCode - 64;
  return c < kFixed ? static_cast<int32_t>(c) : -1;
}
int32_t VertexFormatTable::FixedTwoStreamSlot(uint32_t nCode) {
  const uint32_t c = nCode < 64 ? nCode : nCode - 64;
  return c < kFixedTwoStreams ? static_cast<int32_t>(kFixed + c) : -1;
}
int32_t VertexFormatTable::CompositeSlot(uint32_t a, uint32_t b, uint32_t nFamily) {
  if (!ValidComposite(a, b) || nFamily > 2) return -1;
  // A mixed-radix index from 0 to 215: nine vertex kinds, six attribute variants, four coordinate
  // counts. a = 2 and b = 0x23 give 2 + 27 + 54 = 83.
  const uint32_t nIndex = a + 9 * (b & 0xF) + 54 * ((b >> 4) - 1);
  return static_cast<int32_t>(kFixed + kFixedTwoStreams + nFamily * kComposite + nIndex);
}

uint32_t VertexFormatTable::BuildElements(uint32_t nSlot, D3DVERTEXELEMENT9* pOut, uint16_t* pStrides) {
  Builder b{pOut};
  pStrides[0] = pStrides[1] = pStrides[2] = 0;
  if (nSlot < kFixed) {
    pStrides[0] = static_cast<uint16_t>(FixedSingle(nSlot, b));
  } else if (nSlot < kFixed + kFixedTwoStreams) {
    FixedTwo(nSlot - kFixed, b, pStrides);
  } else if (nSlot < kSlots) {
    const uint32_t r = nSlot - kFixed - kFixedTwoStreams;
    const uint32_t nFamily = r / kComposite, i = r % kComposite;
    // Undoes CompositeSlot: 83 gives a = 83 % 9 = 2, b4 = 9 % 6 = 3 and k = 1 + 1 = 2.
    const uint32_t a = i % 9, b4 = (i / 9) % 6, k = i / 54 + 1;
    const uint32_t attr = (k << 4) | b4;
    const uint32_t vs = kVertexKindStride[a];
    if (nFamily == 0) {
      VertexKind(a, 0, 0, b);
      const uint32_t nBase = a == 0 ? 0 : vs;
      pStrides[0] = static_cast<uint16_t>(nBase + AttributeKind(attr, 0, nBase, b));
    } else if (nFamily == 1) {
      VertexKind(a, 0, 0, b);
      pStrides[0] = static_cast<uint16_t>(vs);
      pStrides[1] = static_cast<uint16_t>(AttributeKind(attr, 1, 0, b));
    } else {
      VertexKind(a, 0, 0, b);
      // Stream 1 supplies a second position under usage index 1, read with the same offset, type
      // and stride as the first. Vertex kind 0 has no position and gets none.
      if (b.n > 0 && pOut[0].Usage == kPosition) b.Add(1, pOut[0].Offset, pOut[0].Type, kPosition, 1);
      pStrides[0] = pStrides[1] = static_cast<uint16_t>(vs);
      pStrides[2] = static_cast<uint16_t>(AttributeKind(attr, 2, 0, b));
    }
  }
  // The end marker needs one entry beyond the count returned. The longest list has ten elements,
  // so pOut must hold at least eleven.
  pOut[b.n] = D3DVERTEXELEMENT9 D3DDECL_END();
  return b.n;
}

uint32_t VertexFormatTable::Create(IDirect3DDevice9* pDevice) {
  // Old declarations go first, so a repeated call does not leak them. A null device therefore
  // leaves the table empty.
  ReleaseDeclarations();
  if (!pDevice) return 0;
  m_bInUse = true;
  uint32_t nCreated = 0;
  D3DVERTEXELEMENT9 aElements[33];
  for (uint32_t s = 0; s < kSlots; ++s) {
    Entry& e = m_aEntries[s];
    const uint32_t n = BuildElements(s, aElements, e.anStride);
    // Vertex kind 0 has no position element and gets no declaration. The test comes after
    // BuildElements so that its strides are filled in all the same.
    if (s >= kFixed + kFixedTwoStreams && (s - kFixed - kFixedTwoStreams) % kComposite % 9 == 0) continue;
    if (n == 0) continue;
    if (SUCCEEDED(pDevice->CreateVertexDeclaration(aElements, &e.pDecl)) && e.pDecl) ++nCreated;
    else e.pDecl = nullptr;
  }
  return nCreated;
}

void VertexFormatTable::Release() {
  ReleaseDeclarations();
  m_bInUse = false;
}

void VertexFormatTable::ReleaseDeclarations() {
  for (Entry& e : m_aEntries) {
    if (e.pDecl) e.pDecl->Release();
    e.pDecl = nullptr;
  }
}

uint32_t VertexFormatTable::CountCreated() const {
  uint32_t n = 0;
  for (const Entry& e : m_aEntries) n += e.pDecl ? 1 : 0;
  return n;
}

void VertexFormatTable::OnDeviceReset() {
  // After Release the flag is false, so a reset does not bring the declarations back.
  if (m_bInUse) Create(QX::System::DeviceState::Get().GetDevice());
}

IDirect3DVertexDeclaration9* VertexFormatTable::GetDeclaration(int32_t nSlot) const {
  return nSlot >= 0 && static_cast<uint32_t>(nSlot) < kSlots ? m_aEntries[nSlot].pDecl : nullptr;
}
uint32_t VertexFormatTable::GetStride(int32_t nSlot, uint32_t nStream) const {
  return nSlot >= 0 && static_cast<uint32_t>(nSlot) < kSlots && nStream < 3 ? m_aEntries[nSlot].anStride[nStream] : 0;
}

void VertexFormatTable::Set(int32_t nSlot, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* const* ppBuffers,
                            const uint32_t* pOffsets, uint32_t nStreams, uint32_t nExtraStride0) {
  // Slot functions answer -1 for a bad code, which makes the call do nothing. A slot without a
  // declaration still sets its streams and leaves the device's current declaration in place.
  if (nSlot < 0 || !pDevice) return;
  const Entry& e = m_aEntries[nSlot];
  if (e.pDecl) pDevice->SetVertexDeclaration(e.pDecl);
  for (uint32_t i = 0; i < nStreams; ++i)
    pDevice->SetStreamSource(i, ppBuffers[i], pOffsets[i], e.anStride[i] + (i == 0 ? nExtraStride0 : 0));
}

void VertexFormatTable::SetFixed(uint32_t nCode, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer,
                                 uint32_t nOffset) {
  Set(FixedSlot(nCode), pDevice, &pBuffer, &nOffset, 1, 0);
}
void VertexFormatTable::SetFixedTwoStreams(uint32_t nCode, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer0,
                                           IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset) {
  IDirect3DVertexBuffer9* ap[2] = {pBuffer0, pBuffer1};
  // The offset applies to stream 1, which holds the positions; stream 0 is read from its start.
  const uint32_t an[2] = {0, nOffset};
  Set(FixedTwoStreamSlot(nCode), pDevice, ap, an, 2, 0);
}
void VertexFormatTable::SetComposite(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice, IDirect3DVertexBuffer9* pBuffer,
                                     uint32_t nOffset) {
  Set(CompositeSlot(a, b, 0), pDevice, &pBuffer, &nOffset, 1, 0);
}
void VertexFormatTable::SetCompositeTwoStreams(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice,
                                               IDirect3DVertexBuffer9* pBuffer0, uint32_t nOffset0,
                                               IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1) {
  IDirect3DVertexBuffer9* ap[2] = {pBuffer0, pBuffer1};
  const uint32_t an[2] = {nOffset0, nOffset1};
  Set(CompositeSlot(a, b, 1), pDevice, ap, an, 2, 0);
}
void VertexFormatTable::SetCompositeThreeStreams(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice,
                                                 IDirect3DVertexBuffer9* pBuffer0, uint32_t nOffset0,
                                                 IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1,
                                                 IDirect3DVertexBuffer9* pBuffer2, uint32_t nOffset2) {
  IDirect3DVertexBuffer9* ap[3] = {pBuffer0, pBuffer1, pBuffer2};
  const uint32_t an[3] = {nOffset0, nOffset1, nOffset2};
  Set(CompositeSlot(a, b, 2), pDevice, ap, an, 3, 0);
}
void VertexFormatTable::SetCompositeTwoStreamsSkin(uint32_t a, uint32_t b, IDirect3DDevice9* pDevice,
                                                   IDirect3DVertexBuffer9* pBuffer0, uint32_t nOffset0,
                                                   IDirect3DVertexBuffer9* pBuffer1, uint32_t nOffset1) {
  static const uint32_t kSkin[4] = {0, 32, 16, 32};
  const uint32_t h = (a >> 4) & 0xF;
  IDirect3DVertexBuffer9* ap[2] = {pBuffer0, pBuffer1};
  const uint32_t an[2] = {nOffset0, nOffset1};
  // The low nibble of a is the vertex kind, the high one picks extra bytes per vertex in stream 0
  // that the declaration does not describe. a = 0x12 is kind 2 with stride 32 + 32 = 64.
  Set(CompositeSlot(a & 0xF, b, 1), pDevice, ap, an, 2, h < 4 ? kSkin[h] : 0);
}

void* AllocateVerticesByKind(uint32_t nKind, uint32_t nCount, QX::Draw::DynamicAllocation* pRecord) {
  static const uint32_t kBytes[5] = {64, 48, 48, 32, 64};
  QX::Draw::DynamicVertexBuffer* p = QX::Draw::DynamicVertexBuffer::GetInstance();
  // The limit uses 64, the largest vertex size, so the product below fits in 32 bits for each
  // kind. The kind is checked before it indexes the table.
  if (!p || nKind > 4 || nCount > 0xFFFFFFFFu / 64) return nullptr;
  return p->Allocate(nCount * kBytes[nKind], pRecord);
}
void* AllocateIndices(uint32_t nCount, QX::Draw::DynamicAllocation* pRecord) {
  QX::Draw::DynamicVertexBuffer* p = QX::Draw::DynamicVertexBuffer::GetInstance();
  // Indices take two bytes each, and this bound keeps the doubled count within 32 bits.
  if (!p || nCount > 0x7FFFFFFFu) return nullptr;
  return p->AllocateIndices(nCount * 2, pRecord);
}

}  // namespace QX::Shader
