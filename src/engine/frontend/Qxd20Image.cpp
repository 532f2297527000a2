/*
 * Checks a QDXR model image, links it in place and can undo the linking. CheckQxd20 must pass
 * before RelocateQxd20, because the later walks follow offsets without testing them. Relocation
 * replaces offsets with distances from the field or record that holds them, then binds the
 * textures and shader of each material. Flags on groups, submeshes and properties record what has
 * been converted, so repeated calls and shared materials are not converted twice. UnlinkQxd20
 * reads the same flags to restore the stored form. The probing and size functions work on raw
 * bytes and need no prior check.
 */
#include "engine/frontend/Qxd20Image.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "core/RelOffset.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/Qxd20Records.h"

namespace QX::Model {

namespace {

constexpr uint32_t kGroupSize = sizeof(Qxd20GroupRecord);
constexpr uint32_t kSubmeshSize = sizeof(Qxd20SubmeshRecord);

// Value bytes of a property (a matrix when its count byte says 16 floats).
size_t PropertyValueBytes(const uint8_t* pProperty) { return pProperty[9] == 16 ? 64 : 16; }

ORV::RelBlock Rel(const Qxd20Block& b) { return ORV::RelBlock{b.pBase, b.nSize}; }
size_t At(const Qxd20Block& b, const void* p) { return static_cast<size_t>(static_cast<const uint8_t*>(p) - b.pBase); }

// A names-block offset as the distance from the word's anchor (and back).
void NameToRelative(const Qxd20Block& b, uint32_t* pName, size_t nAnchor) {
  if (*pName) *pName = static_cast<uint32_t>(b.nNamesAt + *pName - nAnchor);
}
void NameToOffset(const Qxd20Block& b, uint32_t* pName, size_t nAnchor) {
  if (*pName) *pName = static_cast<uint32_t>(nAnchor + *pName - b.nNamesAt);
}

// Validates the descriptor before anything is converted. m_mark has one byte for each byte up to
// the descriptor's end, and each record claims its range there, so no two records can overlap and
// have one conversion spoil the other. m_nEnd must stay declared before m_mark, which is sized
// from it.
class Checker {
public:
  explicit Checker(const Qxd20Block& b)
      : m_b(b), m_nEnd(kQxd20HeaderSize + reinterpret_cast<const Qxd20Header*>(b.pBase)->DescriptorSize()),
        m_mark(m_nEnd, 0) {}

  bool Run() {
    const auto* h = reinterpret_cast<const Qxd20Header*>(m_b.pBase);
    if (m_nEnd > m_b.nNamesAt || m_b.nNamesAt > m_b.nSize || m_b.nNames > m_b.nSize - m_b.nNamesAt) return false;
    if (!Mark(kQxd20HeaderSize, size_t{h->nGroupCount} * kGroupSize)) return false;
    for (uint32_t g = 0; g < h->nGroupCount; ++g) {
      const auto* pGroup = reinterpret_cast<const Qxd20GroupRecord*>(m_b.pBase + kQxd20HeaderSize + g * kGroupSize);
      // A relocated flag already set in a stored image is refused, since RelocateQxd20 would skip
      // that group and leave its offsets unconverted.
      if ((pGroup->nFlags & kQxd20GroupRelocated) || !Name(pGroup->nName)) return false;
      // Tested for empty groups too, because relocation converts this offset whatever the submesh
      // count.
      if (pGroup->nSubmeshes > m_b.nSize) return false;
      if (pGroup->nSubmeshCount == 0) continue;
      if ((pGroup->nSubmeshes & 3) || !Mark(pGroup->nSubmeshes, size_t{pGroup->nSubmeshCount} * kSubmeshSize))
        return false;
      for (uint32_t s = 0; s < pGroup->nSubmeshCount; ++s)
        if (!Submesh(reinterpret_cast<const Qxd20SubmeshRecord*>(m_b.pBase + pGroup->nSubmeshes + s * kSubmeshSize)))
          return false;
    }
    return true;
  }

private:
  bool Mark(size_t nAt, size_t nLen) {
    // The header's bytes cannot be claimed. With the end at 200, a claim of 48 bytes at 160 fails
    // because only 40 are left.
    if (nAt < kQxd20HeaderSize || nAt > m_nEnd || nLen > m_nEnd - nAt) return false;
    if (std::find(m_mark.begin() + static_cast<ptrdiff_t>(nAt), m_mark.begin() + static_cast<ptrdiff_t>(nAt + nLen),
                  1) != m_mark.begin() + static_cast<ptrdiff_t>(nAt + nLen))
      return false;
    std::fill_n(m_mark.begin() + static_cast<ptrdiff_t>(nAt), nLen, 1);
    return true;
  }
  bool Name(uint32_t nName) const {
    if (nName == 0) return true;
    if (nName >= m_b.nNames) return false;
    // The terminating zero must lie inside the names block, or reading the name would run past it.
    return std::memchr(m_b.pBase + m_b.nNamesAt + nName, 0, m_b.nNames - nName) != nullptr;
  }
  bool Submesh(const Qxd20SubmeshRecord* p) {
    if (p->nFlags & kQxd20SubmeshRelocated) return false;
    // Fields filled at run time must be zero in a stored image. The skinned output may also hold
    // its "none" value, and relocation remembers which of the two it was.
    for (size_t at : kQxd20SubmeshRunTime) {
      const uint32_t v = ORV::RelReadU32(reinterpret_cast<const uint8_t*>(p) + at);
      const bool bOutput = at == offsetof(Qxd20SubmeshRecord, nSkinnedOutput);
      if (v != 0 && !(bOutput && v == kQxd20NoSkinnedOutput)) return false;
    }
    if ((p->nLayout >> 4) > 1) return false;
    const uint32_t nStride = Qxd20PositionStride(p->nLayout);
    // A layout without a stride is refused here, which also keeps the division below from dividing
    // by zero.
    if (!nStride) return false;
    // Counts are compared with the room left after the offset: 100 index bytes and an offset of 90
    // leave 10 bytes, so at most 5 indices.
    if (p->nIndexOffset > m_b.nIndexSize || (m_b.nIndexSize - p->nIndexOffset) / 2 < p->nIndexCount) return false;
    if (p->nVertexOffset > m_b.nVertexSize ||
        (m_b.nVertexSize - p->nVertexOffset) / nStride < p->nVertexCount)
      return false;
    if (m_b.nSkinSize && p->nSkinOffset > m_b.nSkinSize) return false;
    for (uint32_t nMaterial : p->anMaterials)
      if (nMaterial && !Material(nMaterial)) return false;
    return true;
  }
  bool Material(uint32_t m) {
    // Submeshes may share a material. Without this test the second visit would fail, as the bytes
    // are already claimed.
    if (m_seen.count(m)) return true;
    if (m & 3) return false;
    // The fixed header must fit before the texture count in it can be read, and the references are
    // read only after Mark has accepted their range.
    if (m > m_nEnd || m_nEnd - m < kQxd20MaterialHeaderSize) return false;
    const auto* pMaterial = reinterpret_cast<const Qxd20Material*>(m_b.pBase + m);
    const size_t nHead = kQxd20MaterialHeaderSize + size_t{pMaterial->nTextureCount} * sizeof(Qxd20TextureReference);
    if ((pMaterial->nFlags & kQxd20Bound) || pMaterial->nShader != 0 || !Mark(m, nHead)) return false;
    const auto* r = reinterpret_cast<const Qxd20TextureReference*>(m_b.pBase + m + kQxd20MaterialHeaderSize);
    for (uint32_t i = 0; i < pMaterial->nTextureCount; ++i)
      if ((r[i].nFlags & kQxd20Bound) || r[i].nContext != 0) return false;
    m_seen.insert(m);
    size_t at = m + nHead;
    // Properties follow the texture references directly, so the only way to have none is for the
    // material to end exactly at the descriptor's end. ForEachProperty uses the same rule.
    if (at == m_nEnd) return true;  // no property chain
    for (;;) {
      // The property header must fit first, because its count byte decides how many value bytes
      // are claimed next.
      if (at > m_nEnd || m_nEnd - at < kQxd20ParameterHeaderSize) return false;
      const uint8_t* pProperty = m_b.pBase + at;
      if (!Mark(at, kQxd20ParameterHeaderSize + PropertyValueBytes(pProperty))) return false;
      if ((pProperty[8] & kQxd20PropertyRelocated) || ORV::RelReadU32(pProperty + 12) != 0) return false;
      if (!Name(ORV::RelReadU32(pProperty + 4))) return false;
      const int32_t nNext = ORV::RelReadS32(pProperty);
      if (nNext == 0) return true;
      // Forward only: a chain never runs back or loops.
      if (nNext < static_cast<int32_t>(kQxd20ParameterHeaderSize)) return false;
      at += static_cast<size_t>(nNext);
    }
  }

  const Qxd20Block& m_b;
  size_t m_nEnd;
  std::vector<uint8_t> m_mark;
  std::unordered_set<uint32_t> m_seen;  // materials checked (a set: submeshes may name many)
};

// Calls f with each property and its offset in the block, trusting the chain that Checker
// accepted. The link to the next property is read after f returns, so f must leave the first word
// alone.
template <class F>
void ForEachProperty(const Qxd20Block& b, Qxd20Material* m, F&& f) {
  const size_t nEnd = kQxd20HeaderSize + reinterpret_cast<const Qxd20Header*>(b.pBase)->DescriptorSize();
  size_t at = At(b, m) + kQxd20MaterialHeaderSize + size_t{m->nTextureCount} * sizeof(Qxd20TextureReference);
  if (at >= nEnd) return;
  for (;;) {
    auto* p = b.pBase + at;
    f(reinterpret_cast<QxShaderMaterialParameter*>(p), at);
    const int32_t nNext = ORV::RelReadS32(p);
    if (nNext <= 0) return;
    at += static_cast<size_t>(nNext);
  }
}

// May run several times for one material, once for each submesh pass that names it. Bound
// references and converted names are skipped on later visits; the shader binding is called each
// time, after the names have become distances.
void LinkMaterial(const Qxd20Block& b, Qxd20Material* m) {
  Qxd20TextureReference* r = m->References();
  for (uint32_t i = 0; i < m->nTextureCount; ++i) {
    if (r[i].nFlags & kQxd20Bound) continue;
    BindTextureReference(&r[i]);
    if (r[i].nId == kLostAwareTextureId) RegisterLostAwareTexture(&r[i]);
  }
  ForEachProperty(b, m, [&](QxShaderMaterialParameter* p, size_t at) {
    if (p->nCachedIndex & kQxd20PropertyRelocated) return;
    NameToRelative(b, &p->nName, at);
    p->nCachedIndex |= kQxd20PropertyRelocated;
  });
  // The second argument is the number of bytes from the material to the end of the block: 3072 for
  // a material at 1024 in a block of 4096.
  BindMaterialShader(m, b.nSize - At(b, m));
}

// Reverses LinkMaterial and may likewise meet a shared material again; its properties then have
// their flag clear and are passed over.
void UnlinkMaterial(const Qxd20Block& b, Qxd20Material* m) {
  ForEachProperty(b, m, [&](QxShaderMaterialParameter* p, size_t at) {
    if (!(p->nCachedIndex & kQxd20PropertyRelocated)) return;
    p->nCachedIndex &= static_cast<uint8_t>(~kQxd20PropertyRelocated);
    NameToOffset(b, &p->nName, at);
    p->nParameter = 0;
  });
  Qxd20TextureReference* r = m->References();
  for (uint32_t i = 0; i < m->nTextureCount; ++i) {
    if (r[i].nId == kLostAwareTextureId) UnregisterLostAwareTexture(&r[i]);
    UnbindTextureReference(&r[i]);
  }
  UnbindMaterialShader(m);
}

}  // namespace

// The byte order depends on the format: the kQxd10Magic kind stores the low byte first, so 1, 0 is
// version 1, while QDXR stores the high byte first, so 2, 0 is 512. Behind a GIDX block the QDXR
// image starts at byte 16, which moves its version to byte 24. Unknown or too short data gives 0.
uint32_t ProbeModelVersion(const void* pData, size_t n) {
  const auto* p = static_cast<const uint8_t*>(pData);
  if (!p || n < 4) return 0;
  if (ORV::RelReadU32(p) == kQxd10Magic) return n >= 10 ? static_cast<uint32_t>(p[8] | (p[9] << 8)) : 0;
  if (std::memcmp(p, "QDXR", 4) == 0) return n >= 10 ? static_cast<uint32_t>(p[8] * 256 + p[9]) : 0;
  if (std::memcmp(p, "GIDX", 4) == 0 && n >= 26 && std::memcmp(p + 16, "QDXR", 4) == 0)
    return static_cast<uint32_t>(p[24] * 256 + p[25]);
  return 0;
}

// With a null pId this is just a test for the block.
bool ReadGidxId(const void* pData, size_t n, uint32_t* pId) {
  const auto* p = static_cast<const uint8_t*>(pData);
  if (!p || n < kGidxSize || std::memcmp(p, "GIDX", 4) != 0) return false;
  if (pId) *pId = ORV::RelReadU32(p + 8);
  return true;
}

// Only the low four bits count: 0x15 selects entry 5, a stride of 24. Entries 9 to 15 are zero,
// meaning no such layout.
uint32_t Qxd20PositionStride(uint8_t nLayout) {
  static const uint8_t kStrides[16] = {16, 32, 48, 64, 16, 24, 20, 36, 16, 0, 0, 0, 0, 0, 0, 0};
  return kStrides[nLayout & 0xF];
}

// An unlisted code gives 0, so 0 must be read as unknown and not as an empty attribute.
uint32_t Qxd20AttributeWords(uint8_t n) {
  switch (n) {
    case 16: return 1;
    case 17: case 18: case 32: return 2;
    case 19: case 20: case 34: return 3;
    case 21: case 33: case 36: return 4;
    case 35: return 5;
    case 37: return 6;
    default: return 0;
  }
}

bool ReadQxd20Sizes(const void* pHeader, size_t n, Qxd20Sizes* pOut) {
  if (!pHeader || n < kQxd20HeaderSize || std::memcmp(pHeader, "QDXR", 4) != 0) return false;
  Qxd20Header h;
  // Copied into a local header because pHeader need not be aligned.
  std::memcpy(&h, pHeader, sizeof(h));
  // Summed in 64 bits, since four 32-bit sizes could wrap and appear to fit. What the total leaves
  // over becomes the last size: 900 used of 1000 leaves 100.
  const uint64_t nUsed = uint64_t{kQxd20HeaderSize} + h.DescriptorSize() + h.nIndexSize + h.nVertexSize + h.nSkinSize;
  if (h.nTotalSize > n || nUsed > h.nTotalSize) return false;
  *pOut = Qxd20Sizes{h.nTotalSize, h.DescriptorSize(), h.nIndexSize, h.nVertexSize, h.nSkinSize,
                     static_cast<uint32_t>(h.nTotalSize - nUsed)};
  return true;
}

HRESULT CheckQxd20(const Qxd20Block& b) {
  // Records are read through casts, so the block must start on a 4-byte boundary, and the header
  // must be present before Checker reads its sizes.
  if (!b.pBase || b.nSize < kQxd20HeaderSize || (reinterpret_cast<uintptr_t>(b.pBase) & 3)) return E_FAIL;
  return Checker(b).Run() ? 0 : E_FAIL;
}

Qxd20GroupRecord* Qxd20GroupAt(const Qxd20Block& b, uint32_t nGroup) {
  const auto* h = reinterpret_cast<const Qxd20Header*>(b.pBase);
  if (nGroup >= h->nGroupCount) return nullptr;
  return reinterpret_cast<Qxd20GroupRecord*>(b.pBase + kQxd20HeaderSize + size_t{nGroup} * kGroupSize);
}

// Until the group is relocated the field holds a block offset, so null is returned rather than a
// wrong address. Afterwards it is a signed distance from the field itself: a field at 64 holding
// 200 leads to 264.
Qxd20SubmeshRecord* Qxd20Submeshes(Qxd20GroupRecord* g) {
  if (!g || !(g->nFlags & kQxd20GroupRelocated)) return nullptr;
  return reinterpret_cast<Qxd20SubmeshRecord*>(reinterpret_cast<uint8_t*>(&g->nSubmeshes) +
                                               static_cast<int32_t>(g->nSubmeshes));
}

uint8_t* Qxd20SubmeshMaterial(Qxd20SubmeshRecord* s, uint32_t nPass) {
  if (!s || nPass >= 4 || !(s->nFlags & kQxd20SubmeshRelocated) || !s->anMaterials[nPass]) return nullptr;
  return reinterpret_cast<uint8_t*>(&s->anMaterials[nPass]) + static_cast<int32_t>(s->anMaterials[nPass]);
}

// Groups are converted in a first pass and submeshes in a second, which finds them through the
// converted groups.
void RelocateQxd20(const Qxd20Block& b) {
  const auto* h = reinterpret_cast<const Qxd20Header*>(b.pBase);
  const ORV::RelBlock rel = Rel(b);
  for (uint32_t g = 0; g < h->nGroupCount; ++g) {
    Qxd20GroupRecord* pGroup = Qxd20GroupAt(b, g);
    if (pGroup->nFlags & kQxd20GroupRelocated) continue;
    NameToRelative(b, &pGroup->nName, At(b, &pGroup->nName));
    ORV::RelRelocate(rel, &pGroup->nSubmeshes);
    pGroup->nFlags |= kQxd20GroupRelocated;
  }
  for (uint32_t g = 0; g < h->nGroupCount; ++g) {
    Qxd20GroupRecord* pGroup = Qxd20GroupAt(b, g);
    Qxd20SubmeshRecord* s = Qxd20Submeshes(pGroup);
    for (uint32_t i = 0; i < pGroup->nSubmeshCount; ++i) {
      if (s[i].nFlags & kQxd20SubmeshRelocated) continue;
      for (uint32_t& m : s[i].anMaterials)
        if (m) ORV::RelRelocate(rel, &m);
      s[i].nPositionBytes = uint32_t{s[i].nVertexCount} * Qxd20PositionStride(s[i].nLayout);
      // The stored output value has to be noted before the next line overwrites it, or UnlinkQxd20
      // could not tell 0 from the "none" value.
      s[i].nBoneVerdict = kQxd20BonesUnchecked | (s[i].nSkinnedOutput == 0 ? kQxd20OutputStoredZero : 0);
      s[i].nSkinnedOutput = kQxd20NoSkinnedOutput;
      // The flag must be set before the loop below, as Qxd20SubmeshMaterial returns null without
      // it and nothing would be linked.
      s[i].nFlags |= kQxd20SubmeshRelocated;
      for (uint32_t p = 0; p < 4; ++p)
        if (uint8_t* m = Qxd20SubmeshMaterial(&s[i], p)) LinkMaterial(b, reinterpret_cast<Qxd20Material*>(m));
    }
  }
}

void UnlinkQxd20(const Qxd20Block& b) {
  // No tracker outlives the image, whichever walk linked its materials.
  struct TrackerSweep {
    const Qxd20Block& b;
    ~TrackerSweep() { UnregisterLostAwareTexturesIn(b.pBase, b.nSize); }
  } sweep{b};
  const auto* h = reinterpret_cast<const Qxd20Header*>(b.pBase);
  // With any of the top twelve bits set the walk is skipped, yet the sweep still runs on this
  // return.
  if (h->nDescriptor & 0xFFF00000u) return;
  const ORV::RelBlock rel = Rel(b);
  for (uint32_t g = 0; g < h->nGroupCount; ++g) {
    Qxd20GroupRecord* pGroup = Qxd20GroupAt(b, g);
    Qxd20SubmeshRecord* s = Qxd20Submeshes(pGroup);
    if (!s) continue;
    for (uint32_t i = 0; i < pGroup->nSubmeshCount; ++i) {
      if (!(s[i].nFlags & kQxd20SubmeshRelocated)) continue;
      // Materials are unlinked while their fields are still distances and the flag is set; turning
      // the offsets back first would make them unreachable.
      for (uint32_t p = 0; p < 4; ++p)
        if (uint8_t* m = Qxd20SubmeshMaterial(&s[i], p)) UnlinkMaterial(b, reinterpret_cast<Qxd20Material*>(m));
      for (uint32_t& m : s[i].anMaterials)
        if (m) ORV::RelUnrelocate(rel, &m);
      s[i].nPositionBytes = 0;
      s[i].nSkinnedOutput = (s[i].nBoneVerdict & kQxd20OutputStoredZero) ? 0 : kQxd20NoSkinnedOutput;
      s[i].nBoneVerdict = 0;
      s[i].nFlags &= static_cast<uint16_t>(~kQxd20SubmeshRelocated);
    }
    NameToOffset(b, &pGroup->nName, At(b, &pGroup->nName));
    ORV::RelUnrelocate(rel, &pGroup->nSubmeshes);
    // With its flag clear the group is skipped by a second unlink and can be relocated again.
    pGroup->nFlags &= static_cast<uint16_t>(~kQxd20GroupRelocated);
  }
}

// Expands a triangle strip in which 0xFFFF starts a new run. Every second triangle is reversed to
// keep the winding: 0 1 2 3 gives (0, 1, 2) and (3, 2, 1). At most nMax triangles are written, but
// the return value counts them all, so a result above nMax tells the caller that the output was
// cut short. Triangles with repeated indices are kept.
uint32_t Qxd20StripTriangles(const uint16_t* p, uint32_t nCount, uint16_t (*pOut)[3], uint32_t nMax) {
  uint32_t nTriangles = 0, k = 0;
  for (uint32_t i = 0; i < nCount; ++i) {
    if (p[i] == 0xFFFF) {
      k = 0;
      continue;
    }
    if (++k < 3) continue;
    if (nTriangles < nMax) {
      const bool bOdd = (k & 1) != 0;
      pOut[nTriangles][0] = bOdd ? p[i - 2] : p[i];
      pOut[nTriangles][1] = p[i - 1];
      pOut[nTriangles][2] = bOdd ? p[i] : p[i - 2];
    }
    ++nTriangles;
  }
  return nTriangles;
}

}  // namespace QX::Model
