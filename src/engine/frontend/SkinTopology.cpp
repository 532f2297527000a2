#include "engine/frontend/SkinTopology.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "core/RelOffset.h"

namespace QX::Draw::Geometry {

namespace {

// Bytes of one vertex at the widest layout the rebuild runs on (position, normal, binormal,
// tangent).
constexpr uint64_t kWidestVertex = 64;

// The target of a relocated (self-relative) offset word; null for 0.
template <class T>
T* SelfTarget(const void* pWord) {
  const int32_t n = ORV::RelReadS32(pWord);
  if (n == 0) return nullptr;
  return reinterpret_cast<T*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pWord)) + n);
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Range {
  uint64_t nBegin;
  uint64_t nEnd;
  bool operator<(const Range& o) const { return nBegin < o.nBegin || (nBegin == o.nBegin && nEnd < o.nEnd); }
};

// Sorted disjoint ranges; true when [b, e) meets one of them.
bool Meets(const std::vector<Range>& sorted, uint64_t b, uint64_t e) {
  if (b >= e) return false;
  auto it = std::upper_bound(sorted.begin(), sorted.end(), b, [](uint64_t v, const Range& r) { return v < r.nEnd; });
  return it != sorted.end() && it->nBegin < e;
}

std::vector<Range> Merged(std::vector<Range> v) {
  std::sort(v.begin(), v.end());
  std::vector<Range> out;
  for (const Range& r : v) {
    if (r.nBegin >= r.nEnd) continue;
    if (!out.empty() && r.nBegin <= out.back().nEnd) out.back().nEnd = std::max(out.back().nEnd, r.nEnd);
    else out.push_back(r);
  }
  return out;
}

// Checks a block in file form, or in relocated form (bRelocated: offsets self-relative) with the
// same rules, so that a block marked relocated is trusted only when its offsets hold.
class Checker {
public:
  Checker(uint8_t* p, size_t n, bool bRelocated) : m_p(p), m_n(n), m_bRelocated(bRelocated), m_nBudget(n) {}

  bool Run() {
    if (m_n < 13) return false;
    const uint16_t nGroups = ReadU16(m_p + 4);
    if (ReadU16(m_p + 10) < 3) return false;
    // The header: its table word is rewritten and the run-time fields are written.
    m_written.push_back({0, 13});
    const uint32_t nTable = BlockOffset(0);
    if (!Inside(nTable, uint64_t{4} * nGroups)) return false;
    m_blockWords.push_back(0);
    std::set<uint32_t> entries, records;
    // Submesh tables shared by groups: the entries checked so far of each.
    std::map<uint32_t, uint32_t> tables;
    for (uint32_t g = 0; g < nGroups; ++g) {
      const uint64_t at = uint64_t{nTable} + 4ull * g;
      if (!Word(at)) return false;
      m_blockWords.push_back(at);
      const uint32_t nEntry = BlockOffset(at);
      if (!Inside(nEntry, 6)) return false;
      if (!entries.insert(nEntry).second) continue;
      if (!Word(nEntry)) return false;
      m_blockWords.push_back(nEntry);
      m_read.push_back({uint64_t{nEntry} + 4, uint64_t{nEntry} + 6});
      const uint32_t nSubTable = BlockOffset(nEntry);
      const uint16_t nSubs = ReadU16(m_p + nEntry + 4);
      if (!Inside(nSubTable, 4ull * nSubs)) return false;
      uint32_t& nChecked = tables[nSubTable];
      const uint32_t nFrom = nChecked;
      if (nSubs > nChecked) nChecked = nSubs;
      for (uint32_t s = nFrom; s < nSubs; ++s) {
        const uint64_t sat = uint64_t{nSubTable} + 4ull * s;
        if (!Word(sat)) return false;
        if (ORV::RelReadU32(m_p + sat) == 0) continue;
        const uint32_t nRecord = BlockOffset(sat);
        m_blockWords.push_back(sat);
        if (!Inside(nRecord, kSkinTopologyRecordSize)) return false;
        if (records.insert(nRecord).second && !Record(nRecord)) return false;
      }
    }
    // Every rewritten word is rewritten once and overlaps nothing else; the scratch areas the
    // rebuild writes stay off the structure.
    std::sort(m_written.begin(), m_written.end());
    for (size_t i = 1; i < m_written.size(); ++i)
      if (m_written[i].nBegin < m_written[i - 1].nEnd) return false;
    for (const Range& r : m_read)
      if (Meets(m_written, r.nBegin, r.nEnd)) return false;
    for (const Range& r : m_scratch)
      if (Meets(m_written, r.nBegin, r.nEnd)) return false;
    const std::vector<Range> read = Merged(m_read);
    for (const Range& r : m_scratch)
      if (Meets(read, r.nBegin, r.nEnd)) return false;
    return true;
  }

  void Relocate() {
    const ORV::RelBlock block{m_p, m_n};
    for (uint64_t at : m_blockWords) ORV::RelRelocate(block, m_p + at);
    for (const auto& [nRecord, mask] : m_recordWords) {
      static constexpr uint32_t kFields[4] = {4, 12, 24, 28};
      for (int i = 0; i < 4; ++i) {
        if (!(mask & (1u << i))) continue;
        uint8_t* pWord = m_p + nRecord + kFields[i];
        ORV::RelWriteU32(pWord, ORV::RelReadU32(pWord) - kFields[i]);
      }
    }
    m_p[12] |= kSkinTopologyRelocated;
  }

private:
  // The block-relative offset a block word holds (0xFFFFFFFF, outside every block, when the
  // relocated form points before the block).
  uint32_t BlockOffset(uint64_t nAt) const {
    if (!Inside(nAt, 4)) return 0xFFFFFFFFu;
    if (!m_bRelocated) return ORV::RelReadU32(m_p + nAt);
    const int64_t v = static_cast<int64_t>(nAt) + ORV::RelReadS32(m_p + nAt);
    return v < 0 || v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  }
  // The record-relative offset of the record field at nField.
  uint32_t RecordOffset(const uint8_t* r, uint32_t nField) const {
    if (!m_bRelocated) return ORV::RelReadU32(r + nField);
    const int64_t v = static_cast<int64_t>(nField) + ORV::RelReadS32(r + nField);
    return v < 0 || v > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  }
  bool Inside(uint64_t nAt, uint64_t nBytes) const { return nAt <= m_n && nBytes <= m_n - nAt; }
  bool Word(uint64_t nAt) {
    // More words than the block holds must overlap.
    if (!Inside(nAt, 4) || m_written.size() > m_n / 4 + 1) return false;
    m_written.push_back({nAt, nAt + 4});
    return true;
  }
  bool Spend(uint64_t nBytes) {
    if (nBytes > m_nBudget) return false;
    m_nBudget -= nBytes;
    return true;
  }
  bool Aligned(uint64_t nAt, uintptr_t nTo) const { return (reinterpret_cast<uintptr_t>(m_p + nAt) & (nTo - 1)) == 0; }

  bool Record(uint32_t nRecord) {
    if (!Aligned(nRecord, 4)) return false;
    const uint8_t* r = m_p + nRecord;
    const uint32_t nTriangles = ORV::RelReadU32(r);
    m_read.push_back({nRecord, uint64_t{nRecord} + 4});
    uint32_t mask = 0x3;
    for (uint32_t f : {4u, 12u, 24u, 28u}) m_written.push_back({uint64_t{nRecord} + f, uint64_t{nRecord} + f + 4});
    const uint64_t nTriList = uint64_t{nRecord} + RecordOffset(r, 4);
    const uint64_t nAdjacency = uint64_t{nRecord} + RecordOffset(r, 12);
    const uint32_t nResult = ORV::RelReadU32(r + 24) ? RecordOffset(r, 24) : 0;
    const uint32_t nFace = ORV::RelReadU32(r + 28) ? RecordOffset(r, 28) : 0;
    if (!Inside(nTriList, 6ull * nTriangles) || !Inside(nAdjacency, 0)) return false;
    if (nTriangles && !Aligned(nTriList, 2)) return false;
    m_read.push_back({nTriList, nTriList + 6ull * nTriangles});
    // Lists that several records share are walked once; the distinct ones together read at
    // most the block's size, which only lists that overlap could pass.
    auto [tri, bNewTri] = m_vertexCounts.try_emplace({nTriList, nTriangles}, 0u);
    if (bNewTri) {
      if (!Spend(6ull * nTriangles)) return false;
      for (uint64_t i = 0; i < 3ull * nTriangles; ++i)
        tri->second = std::max<uint32_t>(tri->second, ReadU16(m_p + nTriList + 2 * i) + 1u);
    }
    const uint32_t nVertices = tri->second;
    // One list a vertex, each ending with 0xFFFF inside the block.
    if (nVertices && !Aligned(nAdjacency, 2)) return false;
    auto [adj, bNewAdj] = m_adjacencyEnds.try_emplace({nAdjacency, uint64_t{nVertices} << 32 | nTriangles}, 0u);
    if (bNewAdj) {
      uint64_t at = nAdjacency;
      for (uint32_t v = 0; v < nVertices; ++v) {
        for (;;) {
          if (!Inside(at, 2) || !Spend(2)) return false;
          const uint16_t n = ReadU16(m_p + at);
          at += 2;
          if (n == 0xFFFF) break;
          if (n >= nTriangles) return false;
        }
      }
      adj->second = at;
    }
    const uint64_t at = adj->second;
    m_read.push_back({nAdjacency, at});
    if (nResult) {
      mask |= 0x4;
      const uint64_t b = uint64_t{nRecord} + nResult;
      if (!Inside(b, kWidestVertex * nVertices) || !Aligned(b, 16)) return false;
      m_scratch.push_back({b, b + kWidestVertex * nVertices});
    }
    if (nFace) {
      mask |= 0x8;
      const uint64_t b = uint64_t{nRecord} + nFace;
      if (!Inside(b, 16ull * nTriangles) || !Aligned(b, 16)) return false;
      // The rebuild writes face normals while the skinned vertices sit in the result scratch.
      if (nResult && Meets({m_scratch.back()}, b, b + 16ull * nTriangles)) return false;
      m_scratch.push_back({b, b + 16ull * nTriangles});
    } else if (nTriangles) {
      return false;
    }
    m_recordWords.push_back({nRecord, mask});
    return true;
  }

  uint8_t* m_p;
  size_t m_n;
  bool m_bRelocated;
  std::vector<Range> m_written;
  std::vector<Range> m_read;
  std::vector<Range> m_scratch;
  std::vector<uint64_t> m_blockWords;
  std::vector<std::pair<uint32_t, uint32_t>> m_recordWords;
  uint64_t m_nBudget;  // list bytes the walks may still read
  // Walked lists: (triangle list, triangle count) to vertex count; (adjacency, vertex and
  // triangle counts) to the end of its lists.
  std::map<std::pair<uint64_t, uint64_t>, uint32_t> m_vertexCounts;
  std::map<std::pair<uint64_t, uint64_t>, uint64_t> m_adjacencyEnds;
};

}  // namespace

const uint16_t* NormalTopology::Triangles() const { return SelfTarget<const uint16_t>(&nTriangles); }
const uint16_t* NormalTopology::Adjacency() const { return SelfTarget<const uint16_t>(&nAdjacency); }
float* NormalTopology::ResultScratch() { return SelfTarget<float>(&nResultScratch); }
float* NormalTopology::FaceScratch() { return SelfTarget<float>(&nFaceScratch); }

uint32_t NormalTopology::VertexCount() const {
  const uint16_t* p = Triangles();
  uint32_t n = 0;
  for (uint64_t i = 0; p && i < 3ull * nTriangleCount; ++i) n = std::max<uint32_t>(n, p[i] + 1u);
  return n;
}

bool RelocateSkinTopology(void* pBlock, size_t nSize) {
  if (!pBlock) return false;
  auto* p = static_cast<uint8_t*>(pBlock);
  const bool bMarked = nSize >= 13 && (p[12] & kSkinTopologyRelocated);
  Checker c(p, nSize, bMarked);
  if (!c.Run()) return false;
  // A marked block whose offsets hold is left as it is.
  if (!bMarked) c.Relocate();
  return true;
}

NormalTopology* FindNormalTopology(void* pBlock, uint32_t nGroup, uint32_t nSubmesh) {
  auto* p = static_cast<uint8_t*>(pBlock);
  if (!p || !(p[12] & kSkinTopologyRelocated)) return nullptr;
  if (nGroup >= ReadU16(p + 4)) return nullptr;
  const auto* pTable = SelfTarget<const uint8_t>(p);
  if (!pTable) return nullptr;
  const auto* pEntry = SelfTarget<const uint8_t>(pTable + 4 * nGroup);
  if (!pEntry || nSubmesh >= ReadU16(pEntry + 4)) return nullptr;
  const auto* pSubs = SelfTarget<const uint8_t>(pEntry);
  if (!pSubs) return nullptr;
  return SelfTarget<NormalTopology>(pSubs + 4 * nSubmesh);
}

}  // namespace QX::Draw::Geometry

namespace {
// Drawn from one thread (the one that builds the frame's requests).
void* g_pSkinTopology = nullptr;
}  // namespace

void QxModelSetSkinTopology(void* pBlock) { g_pSkinTopology = pBlock; }
void QxModelSetNormalTopology(void* pBlock) { QxModelSetSkinTopology(pBlock); }
void* QxModelGetSkinTopology() { return g_pSkinTopology; }

void QxModelSetTopologyMesh(uint32_t nGroup) {
  if (!g_pSkinTopology) return;
  const auto n = static_cast<uint16_t>(nGroup);
  std::memcpy(static_cast<uint8_t*>(g_pSkinTopology) + 6, &n, 2);
}

void QxModelSetTopologySubmesh(uint32_t nSubmesh) {
  if (!g_pSkinTopology) return;
  const auto n = static_cast<uint16_t>(nSubmesh);
  std::memcpy(static_cast<uint8_t*>(g_pSkinTopology) + 8, &n, 2);
}

QX::Draw::Geometry::NormalTopology* QxModelGetNormalTopology() {
  if (!g_pSkinTopology) return nullptr;
  const auto* p = static_cast<const uint8_t*>(g_pSkinTopology);
  return QX::Draw::Geometry::FindNormalTopology(g_pSkinTopology, static_cast<uint16_t>(p[6] | (p[7] << 8)),
                                                static_cast<uint16_t>(p[8] | (p[9] << 8)));
}
