/*
 * Finds a route between two points with a weighted A* search and reduces it to a few waypoints.
 * FindPath enters start and goal in a dictionary keyed by cell, then repeatedly takes the lowest-f
 * node from the open list, prices its eight neighbours and links new or improved ones to it.
 * BuildPath follows those parent links back to the start and uses IsLineClear to drop waypoints
 * the terrain doesn't need. Nodes, list and dictionary live for one call, but the grid's outside
 * flag and the last outcome stay in the object, so searches on it must not overlap.
 */
#include "game/ai/bot/Pathfinding.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "core/NameHash.h"
#include "game/ai/bot/BotAngles.h"

namespace ORV {

// ---- path ----

COrv7PathfindingPath::COrv7PathfindingPath() : m_pBlock(new (std::nothrow) Block) {
  if (!m_pBlock) return;
  for (zylib::Vector4& v : m_pBlock->aEntries) v = {0.0f, 0.0f, 0.0f, 1.0f};
  m_pBlock->nCount = 0;
  m_pBlock->nReferences = 1;
}

// Copies share one block, so a waypoint pushed or popped through one handle shows in the others.
// The count is a plain integer without locking.
COrv7PathfindingPath::COrv7PathfindingPath(const COrv7PathfindingPath& o) : m_pBlock(o.m_pBlock) {
  if (m_pBlock) ++m_pBlock->nReferences;
}

COrv7PathfindingPath::~COrv7PathfindingPath() { Drop(); }

void COrv7PathfindingPath::Drop() {
  if (m_pBlock && --m_pBlock->nReferences == 0) delete m_pBlock;
  m_pBlock = nullptr;
}

void COrv7PathfindingPath::Assign(const COrv7PathfindingPath& o) {
  // The early return covers self-assignment, and the new block gains its reference before the old
  // one is released.
  if (o.m_pBlock == m_pBlock) return;
  if (o.m_pBlock) ++o.m_pBlock->nReferences;
  Drop();
  m_pBlock = o.m_pBlock;
}

void COrv7PathfindingPath::PushBack(const zylib::Vector4& v) {
  if (!m_pBlock || m_pBlock->nCount >= kCapacity) return;
  m_pBlock->aEntries[m_pBlock->nCount++] = v;
}

const zylib::Vector4* COrv7PathfindingPath::Back() const {
  return m_pBlock && m_pBlock->nCount > 0 ? &m_pBlock->aEntries[m_pBlock->nCount - 1] : nullptr;
}

void COrv7PathfindingPath::PopBack() {
  if (m_pBlock && m_pBlock->nCount > 0) --m_pBlock->nCount;
}

// ---- dictionary ----

COrv7PathfindingDictionary::COrv7PathfindingDictionary() { std::memset(m_aSlots, 0xFE, sizeof(m_aSlots)); }

// The constructor fills slots with 0xFE bytes, and a slot is empty while the low bytes of its
// first key and its pointer still read so. A cell index of 254 also ends in 0xFE, but a node's
// address can't, because nodes are aligned to at least four bytes.
bool COrv7PathfindingDictionary::IsEmpty(const Slot& s) {
  uintptr_t v = 0;
  std::memcpy(&v, &s.pValue, sizeof(v));
  return (s.nKeyI & 0xFF) == 0xFE && (v & 0xFF) == 0xFE;
}

// Linear probing from the hash; the mask 0xFFF must stay kSlots - 1. A key goes into the first
// empty slot of its probe run and is never removed, so a lookup can't meet a gap before its key.
// Adding removal would break that.
COrv7PathfindingDictionary::Slot* COrv7PathfindingDictionary::FindSlot(int32_t i, int32_t j) {
  uint8_t abKey[8];
  std::memcpy(abKey, &i, 4);
  std::memcpy(abKey + 4, &j, 4);
  const uint32_t uIndex = CalcCrc32Buffer(abKey, sizeof(abKey)) & 0xFFFu;
  Slot* pEmpty = nullptr;
  for (int32_t k = 0; k < kSlots; ++k) {
    Slot& s = m_aSlots[(uIndex + static_cast<uint32_t>(k)) & 0xFFFu];
    const bool bEmpty = IsEmpty(s);
    if (!bEmpty && s.nKeyI == i && s.nKeyJ == j) return &s;
    if (bEmpty && !pEmpty) pEmpty = &s;
    if (k >= 4 && pEmpty) return pEmpty;
  }
  return pEmpty;
}

Orv7PathfindingNode* COrv7PathfindingDictionary::Find(int32_t i, int32_t j) {
  Slot* s = FindSlot(i, j);
  return s && !IsEmpty(*s) ? s->pValue : nullptr;
}

bool COrv7PathfindingDictionary::Insert(int32_t i, int32_t j, Orv7PathfindingNode* p) {
  Slot* s = FindSlot(i, j);
  if (!s) return false;
  s->nKeyI = i;
  s->nKeyJ = j;
  s->pValue = p;
  return true;
}

// ---- open list ----

COrv7PathfindingOpenList::COrv7PathfindingOpenList() {
  for (int32_t i = 0; i < kCapacity; ++i) m_aEntries[i] = {nullptr, -1, i + 1 < kCapacity ? i + 1 : -1};
}

bool COrv7PathfindingOpenList::Insert(Orv7PathfindingNode* p) {
  if (!p || m_nFree < 0) return false;
  const int32_t e = m_nFree;
  m_nFree = m_aEntries[e].nNext;
  int32_t at = m_nHead;
  while (at >= 0 && !(m_aEntries[at].pNode->fF > p->fF)) at = m_aEntries[at].nNext;
  // Before `at`, or at the tail.
  const int32_t prev = at >= 0 ? m_aEntries[at].nPrev : m_nTail;
  m_aEntries[e] = {p, prev, at};
  if (prev >= 0) {
    m_aEntries[prev].nNext = e;
  } else {
    m_nHead = e;
  }
  if (at >= 0) {
    m_aEntries[at].nPrev = e;
  } else {
    m_nTail = e;
  }
  p->bInOpenList = true;
  ++m_nCount;
  return true;
}

// Searches by pointer and not by f, which lets FindPath change a node's f before it calls Move. A
// node that isn't listed changes nothing.
void COrv7PathfindingOpenList::Remove(Orv7PathfindingNode* p) {
  int32_t e = m_nHead;
  while (e >= 0 && m_aEntries[e].pNode != p) e = m_aEntries[e].nNext;
  if (e < 0) return;
  const Entry x = m_aEntries[e];
  if (x.nPrev >= 0) {
    m_aEntries[x.nPrev].nNext = x.nNext;
  } else {
    m_nHead = x.nNext;
  }
  if (x.nNext >= 0) {
    m_aEntries[x.nNext].nPrev = x.nPrev;
  } else {
    m_nTail = x.nPrev;
  }
  m_aEntries[e] = {nullptr, -1, m_nFree};
  m_nFree = e;
  p->bInOpenList = false;
  --m_nCount;
}

// ---- search ----

namespace {
constexpr int32_t kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
// Cells are kept within this range so that every step and product stays in 32 bits.
constexpr float kCellLimit = 16777216.0f;

int32_t CellOf(float fValue, float fMin) {
  // 50 m past the minimum gives 2.5, so cell 2. The clamp comes before the cast because converting
  // a float outside the int32 range is undefined.
  float c = std::trunc((fValue - fMin) * COrv7PathfindingGrid::kInverseCellSize);
  c = std::clamp(c, -kCellLimit, kCellLimit);
  return static_cast<int32_t>(c);
}
float Horizontal(const zylib::Vector4& a, const zylib::Vector4& b) {
  const float x = b.x - a.x, z = b.z - a.z;
  return std::sqrt(x * x + z * z);
}
bool Finite(const zylib::Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct SearchState {
  COrv7PathfindingNodeAllocator nodes;
  COrv7PathfindingOpenList open;
  COrv7PathfindingCloseList close;
};
}  // namespace

COrv7Pathfinding& COrv7Pathfinding::GetInstance() {
  static COrv7Pathfinding s_path;
  return s_path;
}

COrv7PathfindingPath COrv7Pathfinding::FindPath(const zylib::Vector4& S, const zylib::Vector4& G) {
  COrv7PathfindingPath fallback;
  fallback.PushBack(G);
  fallback.PushBack(S);
  m_nLastOutcome = 3;
  if (!m_grid.HasGrid() || !Finite(S) || !Finite(G)) return fallback;
  // The search state is large: it lives on the heap for the call.
  std::unique_ptr<SearchState> st(new (std::nothrow) SearchState);
  if (!st) return fallback;
  const float fMinX = m_grid.GetMinX(), fMinZ = m_grid.GetMinZ();
  Orv7PathfindingNode* s = st->nodes.Allocate();
  Orv7PathfindingNode* t = st->nodes.Allocate();
  if (!s || !t) return fallback;
  s->position = {S.x, S.y, S.z, 1.0f};
  s->nCellI = CellOf(S.x, fMinX);
  s->nCellJ = CellOf(S.z, fMinZ);
  t->position = {G.x, G.y, G.z, 1.0f};
  t->nCellI = CellOf(G.x, fMinX);
  t->nCellJ = CellOf(G.z, fMinZ);
  // With f at the maximum, the first step that lands on the goal's cell wins the comparison below
  // and queues this node. Its position stays the exact goal and not the cell centre.
  t->fF = FLT_MAX;
  t->nStep = INT32_MAX;
  st->close.m_dictionary.Insert(s->nCellI, s->nCellJ, s);
  st->close.m_dictionary.Insert(t->nCellI, t->nCellJ, t);
  // The flag persists in the grid, so each search resets it first. It is turned on when an end
  // reads as impassable, as one outside the grid does.
  m_grid.SetOutsidePassable(false);
  if (m_grid.GetCellHeight(s->nCellI, s->nCellJ) == COrv7PathfindingGrid::kImpassable ||
      m_grid.GetCellHeight(t->nCellI, t->nCellJ) == COrv7PathfindingGrid::kImpassable)
    m_grid.SetOutsidePassable(true);
  // The start keeps f at 0 and no later f is below that, so its null parent is never overwritten;
  // BuildPath needs that to stop there.
  st->open.Insert(s);
  bool bExhausted = false;
  // The node met nearest the goal: the route toward it when the goal cannot be reached.
  const Orv7PathfindingNode* pNearest = nullptr;
  float fNearest = FLT_MAX;
  while (!st->open.IsEmpty() && !bExhausted) {
    Orv7PathfindingNode* E = st->open.Front();
    st->open.Remove(E);
    // The goal lies within one step of E on both axes: a goal on the low side of a coarse node
    // is met as well as one on its high side (a step past it may leave the grid).
    const int64_t nStep64 = E->nStep;
    if (std::llabs(static_cast<int64_t>(t->nCellI) - E->nCellI) < nStep64 &&
        std::llabs(static_cast<int64_t>(t->nCellJ) - E->nCellJ) < nStep64) {
      m_nLastOutcome = 0;
      return BuildPath(E);
    }
    for (const auto& d : kOffsets) {
      const int64_t h64 = static_cast<int64_t>(E->nCellI) + static_cast<int64_t>(E->nStep) * d[0];
      const int64_t i64 = static_cast<int64_t>(E->nCellJ) + static_cast<int64_t>(E->nStep) * d[1];
      if (h64 < -kCellLimit || h64 > kCellLimit || i64 < -kCellLimit || i64 > kCellLimit) continue;
      const int32_t H = static_cast<int32_t>(h64), I = static_cast<int32_t>(i64);
      if (!m_grid.IsInside(H, I) && !m_grid.IsOutsidePassable()) continue;
      const float fCell = m_grid.GetCellHeight(H, I);
      // The start's altitude holds unless the cell is too high: with S.y 100 and a cell of 120,
      // the node goes to 125.
      float K = S.y;
      if (K < fCell + kClearance) K = fCell + kClearance;
      const zylib::Vector4 P{(static_cast<float>(H) + 0.5f) * COrv7PathfindingGrid::kCellSize + fMinX, K,
                             (static_cast<float>(I) + 0.5f) * COrv7PathfindingGrid::kCellSize + fMinZ, 1.0f};
      // Only climbing costs extra: a 20 m move that rises 30 m adds 50, one that descends 30 m
      // adds 20.
      const float g = E->fG + Horizontal(E->position, P) + std::max(K - E->position.y, 0.0f);
      const float hh = Horizontal(P, G) + std::max(G.y - K, 0.0f);
      // The factor 1.5 pulls the search toward the goal, at the price that the route found may not
      // be the cheapest.
      const float f = g + 1.5f * hh;
      // The step follows the cost so far: below 2000 it is 1, from 2000 it is 2, and at 4500 it is
      // floor(2.5) + 2 = 4. The upper clamp keeps the cast in range.
      const float fSteps = std::clamp(std::floor((g - 2000.0f) * 0.001f), -1.0f, 1.0e6f);
      const int32_t nStep = static_cast<int32_t>(fSteps) + 2;
      COrv7PathfindingDictionary::Slot* pSlot = st->close.m_dictionary.FindSlot(H, I);
      Orv7PathfindingNode* N = pSlot && !COrv7PathfindingDictionary::IsEmpty(*pSlot) ? pSlot->pValue : nullptr;
      if (!N) {
        N = st->nodes.Allocate();
        if (!N || !pSlot) {
          bExhausted = true;
          break;
        }
        N->position = P;
        N->pParent = E;
        N->nCellI = H;
        N->nCellJ = I;
        N->fG = g;
        N->fF = f;
        N->nStep = nStep;
        st->open.Insert(N);
        pSlot->nKeyI = H;
        pSlot->nKeyJ = I;
        pSlot->pValue = N;
      } else if (N->fF > f) {
        // A better way to a known cell, even one already expanded: queuing it again lets the
        // improvement reach its neighbours.
        N->nStep = nStep;
        N->pParent = E;
        N->fG = g;
        N->fF = f;
        if (N->bInOpenList) {
          st->open.Move(N);
        } else {
          st->open.Insert(N);
        }
      }
      if (hh < fNearest) {
        pNearest = N;
        fNearest = hh;
      }
    }
  }
  if (bExhausted && !st->open.IsEmpty()) {
    m_nLastOutcome = 1;
    return BuildPath(st->open.Front());
  }
  m_nLastOutcome = 2;
  // The straight fallback only where it clears the terrain; else as near the goal as the search came.
  Orv7PathfindingNode a{}, b{};
  a.position = s->position, a.nCellI = s->nCellI, a.nCellJ = s->nCellJ;
  b.position = t->position, b.nCellI = t->nCellI, b.nCellJ = t->nCellJ;
  if (IsLineClear(a, b)) return fallback;
  COrv7PathfindingPath nearest;
  if (pNearest) nearest = BuildPath(pNearest);
  // BuildPath returns an empty path for a node without a parent, which happens when the nearest
  // node is the start itself.
  if (nearest.GetCount() == 0) nearest.PushBack(S);
  return nearest;
}

// Goes back from the end to the first node with step 1, so coarse nodes past a cost of about 2000
// are left off and a long route covers just its first part. From there it follows parents to the
// start, keeping a point where the route bends and the straight line from the last kept point is
// blocked or has grown too long.
COrv7PathfindingPath COrv7Pathfinding::BuildPath(const Orv7PathfindingNode* pEnd) const {
  COrv7PathfindingPath path;
  const Orv7PathfindingNode* p = pEnd;
  // Parents only lead back to the start: at most the node budget of steps.
  int32_t nGuard = COrv7PathfindingNodeAllocator::kNodeCount + 1;
  while (p && p->nStep != 1 && nGuard-- > 0) p = p->pParent;
  if (!p || !p->pParent || nGuard <= 0) return path;
  path.PushBack(p->position);
  const Orv7PathfindingNode* A = p;
  int32_t n = 0;
  for (const Orv7PathfindingNode* q = p->pParent; q && nGuard-- > 0; q = q->pParent) {
    const zylib::Vector4 qp{q->position.x - p->position.x, q->position.y - p->position.y, q->position.z - p->position.z, 0.0f};
    const zylib::Vector4 qa{q->position.x - A->position.x, q->position.y - A->position.y, q->position.z - A->position.z, 0.0f};
    if (AngleBetween(qp, qa) > 0.08726646f && (n > 99 || !IsLineClear(*A, *q))) {
      path.PushBack(p->position);
      A = p;
      n = 0;
    }
    ++n;
    p = q;
  }
  path.PushBack(p->position);
  return path;
}

// Walks the columns from the lower-numbered end to the other and tests the rows the line crosses
// in each. The whole line is held to the lower of the two altitudes, so a climbing leg can be
// refused though its high part would clear. Cells outside the grid answer by the flag the last
// FindPath left.
bool COrv7Pathfinding::IsLineClear(const Orv7PathfindingNode& a, const Orv7PathfindingNode& b) const {
  const Orv7PathfindingNode& r = b.nCellI <= a.nCellI ? b : a;
  const Orv7PathfindingNode& q = b.nCellI <= a.nCellI ? a : b;
  const float dx = q.position.x - r.position.x;
  // One column (no run in x) has no slope: its rows span the two ends.
  const float slope = dx != 0.0f ? (q.position.z - r.position.z) / dx : 0.0f;
  const float B = std::min(a.position.y, b.position.y);
  const float fMinX = m_grid.GetMinX(), fMinZ = m_grid.GetMinZ();
  for (int32_t c = r.nCellI; c <= q.nCellI; ++c) {
    float z0 = ((COrv7PathfindingGrid::kCellSize * static_cast<float>(c) + fMinX) - r.position.x) * slope + r.position.z;
    float z1 = z0 + COrv7PathfindingGrid::kCellSize * slope;
    if (c == r.nCellI) z0 = r.position.z;
    if (c == q.nCellI) z1 = q.position.z;
    // Rows run up to, but not including, the ceiling: z from 30 to 70 above the minimum gives 1.5
    // to 3.5, so rows 1, 2 and 3.
    const float fLo = std::floor((std::min(z0, z1) - fMinZ) * COrv7PathfindingGrid::kInverseCellSize);
    const float fHi = std::ceil((std::max(z0, z1) - fMinZ) * COrv7PathfindingGrid::kInverseCellSize);
    // Phrased as a negated pass so that NaN is refused too, before the casts below.
    if (!(fLo >= -kCellLimit && fHi <= kCellLimit)) return false;
    for (int32_t j = static_cast<int32_t>(fLo); j < static_cast<int32_t>(fHi); ++j) {
      if ((c == r.nCellI && j == r.nCellJ) || (c == q.nCellI && j == q.nCellJ)) continue;
      if (B < m_grid.GetCellHeight(c, j) + kClearance) return false;
    }
  }
  return true;
}

}  // namespace ORV
