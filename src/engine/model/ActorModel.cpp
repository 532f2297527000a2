/*
 * Keeps and draws what one actor slot needs: clip frames, break-up schedule, group visibility and
 * model. COrv7ActorModel works through two parts, a state with motion sets and skeleton, and a
 * mesh set with the model image. A pose grows in steps: the base clip fills the skeleton's local
 * transforms, ApplyClips evaluates the further clips into them, and RunPasses turns them into
 * matrices, which the draw methods pass on as a palette. Group states reach the renderer as flag
 * bits written into the model image just before a draw. DrawShadow also leaves a sort key in the
 * mesh set for later skinned draws.
 */
#include "engine/model/ActorModel.h"


#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ProgramHeap.h"
#include "core/math/Matrix.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/SkinTopology.h"
#include "engine/model/ActorModelIds.h"
#include "engine/model/ActorSkeleton.h"
#include "engine/model/ModelImage.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/motion/MotionSet.h"
#include "engine/model/BreakUpRow.h"
#include "physics/collision/CollisionModel.h"

namespace ORV {
using QX::Model::Qxd20Header;
using QX::Model::Qxd20GroupRecord;

namespace {

// Puts the word together from single bytes, low byte first, so p needs no alignment: bytes 34 12
// (hex) give 0x1234.
uint16_t R16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t R32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The mask keeps 15 bits, so the result stays between 0 and about 1 even where rand() has a larger
// range.
float Rand01() { return static_cast<float>(std::rand() & 0x7FFF) * (1.0f / 32767.0f); }

const uint8_t* ClipBytes(const MotionClip* pClip) { return reinterpret_cast<const uint8_t*>(pClip); }
uint16_t ClipKeyWord(const MotionClip* pClip) { return R16(ClipBytes(pClip) + 44); }
uint16_t ClipMaskWord(const MotionClip* pClip) { return R16(ClipBytes(pClip) + 46); }

// The active set and its frames when a call is to act on them (and marks the set handled).
bool TakeActiveSet(const COrv7ActorModelState* pState, const MotionSet** pLastSet, MotionSet** ppSet,
                   float** ppFrames, uint32_t* pCount) {
  if (!pState) return false;
  MotionSet* pSet = pState->GetActiveSet();
  float* pFrames = pState->GetActiveFrames();
  if (!pSet || !pFrames) return false;
  // Passing the same pLastSet from call to call keeps a set shared by neighbouring models from
  // being stepped twice. Just the latest set is remembered, so the sequence A, B, A acts on A two
  // times. On false the three outputs stay unwritten.
  if (pLastSet) {
    if (*pLastSet == pSet) return false;
    *pLastSet = pSet;
  }
  *ppSet = pSet;
  *ppFrames = pFrames;
  *pCount = std::min(pState->GetActiveFrameCount(), MotionSet::GetCount(pSet));
  return true;
}

constexpr size_t kBreakTableHeader = 12;  // flags at 5, count at 4, entry-offset array at 8
constexpr size_t kBreakEntrySize = 40;    // key at 32, offset at 36

}  // namespace

// In absolute mode t is the new frame, neither wrapped nor clamped. Relative steps wrap by whole
// multiples: frame 28 plus 5 with fWrap 30 gives 33 - 30 = 3. Truncation goes toward zero, so a
// backward step to -2 stays -2. Without wrapping, the upper end alone is held.
float StepClipFrame(float fFrame, float t, bool bRelative, bool bWrap, float fWrap) {
  if (!bRelative) return t;
  float f = fFrame + t;
  if (bWrap) {
    // A zero or negative wrap length leaves the frame as stepped and avoids a division by zero.
    if (fWrap > 0.0f) f -= fWrap * std::trunc(f / fWrap);
  } else if (f >= fWrap) {
    f = fWrap;
  }
  return f;
}

// ---- model state ----

COrv7ActorModelState::COrv7ActorModelState() = default;

// Each block goes back to the allocator it came from: frames and break parts to free, the break-up
// table to the actor data heap. Motion sets and collision parts are held by pointer and not
// released here.
COrv7ActorModelState::~COrv7ActorModelState() {
  std::free(m_apFrames[0]);
  std::free(m_apFrames[1]);
  if (m_pSkeleton) COrv7ActorSkeleton::Destroy(m_pSkeleton);
  if (m_pBreakUpTable) ActorDataHeap().Free(m_pBreakUpTable);
  std::free(m_pBreakParts);
}

// A null set is ignored, so this call can't empty a place once it is filled.
void COrv7ActorModelState::SetMotionSet(int32_t n, MotionSet* pSet) {
  if (n < 0 || n > 1 || !pSet) return;
  m_apMotionSets[n] = pSet;
  // The array therefore keeps the clip count of the first set: after a 5-clip set, an 8-clip set
  // still has 5 frames. That is why code that indexes frames goes by the smaller of the frame
  // count and the set's clip count.
  if (m_apFrames[n]) return;  // the first frame array stays
  const uint32_t nClips = MotionSet::GetCount(pSet);
  // At least one element is asked for, so a set without clips still gets an array, with a count of
  // 0. Frames start at 0.
  m_apFrames[n] = static_cast<float*>(std::calloc(nClips ? nClips : 1, sizeof(float)));
  m_anFrameCounts[n] = m_apFrames[n] ? nClips : 0;
}

void COrv7ActorModelState::SetCollisionParts(COrv7CollisionModel* pParts) { m_pCollisionParts = pParts; }

// Collision parts, once set, take precedence over the explicit part count.
uint32_t COrv7ActorModelState::GetPartCount() const {
  if (m_pCollisionParts) return m_pCollisionParts->GetPartCount() & 0xFFFF;
  return m_nExplicitParts;
}

// With collision parts the key is found in steps: part, its matrix index, the skeleton's attach
// point of that index, then that point's key. A missing link gives 0, as does an explicit index
// out of range.
uint16_t COrv7ActorModelState::GetPartKey(uint32_t i) const {
  if (!m_pCollisionParts) return (m_pExplicitKeys && i < m_nExplicitParts) ? m_pExplicitKeys[i] : 0;
  const COrv7CollisionPart* pPart = m_pCollisionParts->GetPart(i);
  if (!pPart || !m_pSkeleton) return 0;
  const MntNodeEntry* pEntry = m_pSkeleton->GetAttachPoint(pPart->GetMatrixIndex());
  return pEntry ? pEntry->GetKey() : 0;
}

void COrv7ActorModelState::SizeBreakParts(uint32_t n) {
  // An unchanged count keeps the array with its old contents; a changed one starts from zeroed
  // states, which UpdateBreakUpPart leaves alone.
  if (n != m_nBreakParts) {
    std::free(m_pBreakParts);
    m_pBreakParts = n ? static_cast<BreakUpPartState*>(std::calloc(n, sizeof(BreakUpPartState))) : nullptr;
    m_nBreakParts = m_pBreakParts ? n : 0;
  }
}

// Plans when each part breaks off. The parameter row and nKind give a time range and a random
// number of parts; each part then draws a time, the parts are sorted by it, and the first
// breakable ones get their time while the others get kNever. Results are random, so two calls with
// the same arguments differ.
void COrv7ActorModelState::BuildBreakUpSchedule(const uint32_t* pParamFlags, int32_t nParameterKind, int32_t nKind,
                                                float fSpeed) {
  // A delay of 1 makes UpdateBreakUpPart hold stage A back by the part's fExtraDelay; stage B
  // isn't affected.
  const uint16_t nDelay = (pParamFlags && (*pParamFlags & 0xDu) != 0) ? 1 : 0;
  // A kind outside 0 to 6 falls back to row 0.
  const BreakUpRow& row = g_aBreakUpRows[(nParameterKind >= 0 && nParameterKind < 7) ? nParameterKind : 0];
  float fOffset = 0.0f, fSpread = 1.0f, fTotal = 1.0f;
  if (nKind >= 0 && nKind <= 2 && row.GetRange(nKind) > 0.01f) {
    fOffset = row.GetBase(nKind);
    fSpread = row.GetRange(nKind);
    fTotal = fOffset + fSpread * Rand01();
  }
  // The random term runs from minus to plus the count range and is cut toward zero. With base 6,
  // range 2 and a draw of 0.9, it is 0.8 * 2 = 1.6, cut to 1, so the count is 7.
  int32_t nCount = row.GetBaseCount() + static_cast<int32_t>((Rand01() - 0.5f) * 2.0f * row.GetCountRange());
  if (!m_pCollisionParts && m_nExplicitParts == 0) return;
  const uint32_t n = GetPartCount();
  SizeBreakParts(n);
  BreakUpPartState* s = m_pBreakParts;
  // A count of zero or less doesn't mean that nothing breaks: every part is started, part 0 at
  // fTotal and the others at random times between 0 and fTotal.
  if (nCount <= 0) {
    for (uint32_t i = 0; i < m_nBreakParts; ++i) {
      s[i].fTime = i == 0 ? fTotal : Rand01() * fTotal;
      s[i].nKey = i == 0 ? GetPartKey(0) : s[i].nKey;
      s[i].nStageA = s[i].nStageB = 1;
      s[i].nDelay = 0;
      s[i].fExtraDelay = 0.2f;
    }
    return;
  }
  // fSpeed scales the number of parts, not their times, and at least one remains: 10 parts at 0.5
  // become 5.
  nCount = std::max(1, static_cast<int32_t>(static_cast<float>(nCount) * fSpeed));
  // The candidate array below has room for kMaxBreakParts, so a larger model gets no schedule.
  // Stage 0 with kNever means the part never starts.
  if (n == 0 || n > static_cast<uint32_t>(kMaxBreakParts)) {
    for (uint32_t i = 0; i < m_nBreakParts; ++i) {
      s[i].fTime = kNever;
      s[i].nStageA = s[i].nStageB = 0;
      s[i].fExtraDelay = 0.2f;
    }
    return;
  }
  // Leaves the states as SizeBreakParts left them: the earlier schedule if the count is unchanged,
  // otherwise zeros.
  if (!m_pSkeleton || m_pSkeleton->GetNodeCount() < n) return;

  struct Candidate {
    uint32_t nPart;
    uint16_t nKey;
    bool bBreakable;
    float fTime;
    float fExtra;
  };
  Candidate c[kMaxBreakParts];
  for (uint32_t i = 0; i < n; ++i) {
    Candidate& k = c[i];
    k.nPart = i;
    k.nKey = GetPartKey(i);
    float v = row.GetKeyFactor(k.nKey);
    k.bBreakable = true;
    // Parts with key 244 must first win a draw against the row's chance; a lost draw takes them
    // out of the breakable ones.
    if (k.nKey == 244 && Rand01() >= row.GetKey244Chance()) {
      k.bBreakable = false;
      v = 1.0f;
    }
    // A row factor of about 1 is how the table marks a key that doesn't break.
    if (v > 0.999f) k.bBreakable = false;
    const float r = Rand01();
    // The factor is the earliest point of the range at which the part may go. With v = 0.6 and r =
    // 0.5, u is 0.4 * 0.5 + 0.6 = 0.8; a spread of 2 and an offset of 1 then give a time of 2.6.
    const float u = v > 0.001f ? (1.0f - v) * r + v : r;
    k.fTime = i == 0 ? 0.0f : u * fSpread + fOffset;
    k.fExtra = k.nKey == 244 ? row.GetKey244Delay()
               : (k.nKey == 243 || k.nKey == 245 || k.nKey == 246) ? row.GetSecondDelay()
                                                                   : 0.2f;
  }
  // Parts with key 278 come ahead of all others whatever their time, so they have first claim on
  // the count. Among themselves they compare equal, and the stable sort keeps them in part order.
  std::stable_sort(c, c + n, [](const Candidate& a, const Candidate& b) {
    const bool a278 = a.nKey == 278, b278 = b.nKey == 278;
    if (a278 != b278) return a278;
    if (a278) return false;
    return a.fTime < b.fTime;
  });
  nCount = std::min<int32_t>(nCount, static_cast<int32_t>(n));
  int32_t nTaken = 0;
  for (uint32_t j = 0; j < n; ++j) {
    BreakUpPartState& st = s[c[j].nPart];
    // Unbreakable parts are passed over without using up the count. With a count of 2 and an order
    // of breakable, unbreakable, breakable, breakable, the first and third are taken and the last
    // gets kNever.
    if (c[j].bBreakable && nTaken < nCount) {
      ++nTaken;
      st.fTime = c[j].fTime;
      st.nDelay = nDelay;
      st.nStageA = st.nStageB = 1;
    } else {
      st.fTime = kNever;
      st.nStageA = st.nStageB = 0;
    }
    st.nKey = c[j].nKey;
    st.fExtraDelay = c[j].fExtra;
  }
  // Part 0 starts at time 0 without delay whatever the selection above gave it, so one part more
  // than nCount may break.
  s[0].fTime = 0.0f;
  s[0].nDelay = 0;
  s[0].nStageA = s[0].nStageB = 1;
  s[0].nKey = c[0].nKey;
  s[0].fExtraDelay = c[0].fExtra;
}

void COrv7ActorModelState::ResetBreakUp(const uint32_t* pParamFlags, int32_t nParameterKind) {
  if (GetPartCount() != 0) BuildBreakUpSchedule(pParamFlags, nParameterKind, 0, 1.0f);
}

// Looks through both motion sets, not just the active one. Clips of length 0 or 1 don't count,
// even with the mask bit set.
bool COrv7ActorModelState::HasAutoClips() const {
  for (MotionSet* pSet : m_apMotionSets) {
    if (!pSet) continue;
    for (uint32_t i = 0; i < MotionSet::GetCount(pSet); ++i) {
      const MotionClip* c = MotionSet::GetClip(pSet, i);
      if (c && MotionClip::GetLength(c) > 1 && (ClipMaskWord(c) & 0x4000u) != 0) return true;
    }
  }
  return false;
}

// Builds a whole new schedule first, so earlier progress of the other parts is lost, then moves
// the first part with this key to the start. If no part has the key, the new schedule stands as
// drawn.
void COrv7ActorModelState::ForceBreakUpPart(const uint32_t* pParamFlags, uint16_t uKey, int32_t nParameterKind) {
  BuildBreakUpSchedule(pParamFlags, nParameterKind, 2, 1.0f);
  for (uint32_t i = 0; i < m_nBreakParts; ++i) {
    if (m_pBreakParts[i].nKey != uKey) continue;
    m_pBreakParts[i].fTime = 0.0f;
    // With time 0 and an extra delay of 0.2, an update at 0.1 moves stage B to 2 while stage A
    // still waits; one at 0.25 moves stage A to 2 and stage B to 3.
    m_pBreakParts[i].nDelay = 1;
    m_pBreakParts[i].nStageA = m_pBreakParts[i].nStageB = 1;
    return;
  }
}

// Stages go from 1 (waiting) to 2 to 3, one step per call at most, so stage 2 lasts from one
// update to the next and can serve as a one-time signal. Stages 0 and 3 don't change here. Times
// are compared strictly, so a part at time 0 still waits while t is 0.
void COrv7ActorModelState::UpdateBreakUpPart(BreakUpPartState* p, float t) const {
  if (!p) return;
  if (p->nStageA == 1) {
    if (t > p->fTime + (p->nDelay == 1 ? p->fExtraDelay : 0.0f)) p->nStageA = 2;
  } else if (p->nStageA == 2) {
    p->nStageA = 3;
  }
  if (p->nStageB == 1) {
    if (t > p->fTime) p->nStageB = 2;
  } else if (p->nStageB == 2) {
    p->nStageB = 3;
  }
}

bool COrv7ActorModelState::SetBreakUpTable(const void* pItem, size_t nSize) {
  // The old table goes before the new one is checked: a null or rejected item leaves no table at
  // all.
  if (m_pBreakUpTable) {
    ActorDataHeap().Free(m_pBreakUpTable);
    m_pBreakUpTable = nullptr;
  }
  if (!pItem || nSize < kBreakTableHeader || nSize > 0x7FFFFFFF) return false;
  const uint8_t* b = static_cast<const uint8_t*>(pItem);
  const uint32_t nCount = b[4];
  const uint32_t ofsArray = R32(b + 8);
  // The offset is compared with nSize before the subtraction, which would otherwise wrap around.
  // Dividing the rest by 4 avoids an overflow in the count: size 64 and offset 52 leave 12 bytes,
  // room for 3 entries.
  if (ofsArray < kBreakTableHeader || ofsArray > nSize || (nSize - ofsArray) / 4 < nCount) return false;
  for (uint32_t i = 0; i < nCount; ++i) {
    const uint32_t ofsEntry = R32(b + ofsArray + 4 * i);
    // FindBreakUpEntry reads entries without range checks and relies on this loop having accepted
    // every offset.
    if (ofsEntry < kBreakTableHeader || ofsEntry > nSize || nSize - ofsEntry < kBreakEntrySize) return false;
    const uint32_t ofsName = R32(b + ofsEntry + 36);
    if (ofsName != 0 && ofsName >= nSize) return false;
  }
  uint8_t* pCopy = static_cast<uint8_t*>(ActorDataHeap().AllocAligned(nSize, 16));
  if (!pCopy) return false;
  std::memcpy(pCopy, pItem, nSize);
  // Offsets stay table-relative (they are resolved against the copy on look-up); the mark says
  // they were checked.
  pCopy[5] |= 1;
  m_pBreakUpTable = pCopy;
  return true;
}

// Linear search in which the first entry with the key wins. The pointer leads into the state's own
// copy, so it is valid until the next SetBreakUpTable or the end of the state.
const uint8_t* COrv7ActorModelState::FindBreakUpEntry(uint32_t uKey) const {
  if (!m_pBreakUpTable) return nullptr;
  const uint8_t* b = m_pBreakUpTable;
  const uint32_t ofsArray = R32(b + 8);
  for (uint32_t i = 0; i < b[4]; ++i) {
    const uint8_t* e = b + R32(b + ofsArray + 4 * i);
    if (R32(e + 32) == uKey) return e;
  }
  return nullptr;
}

// ---- visibility classes ----

uint32_t VisibilityClassTable::EntryCount() const {
  if (!pBytes || nSize < 16) return 0;
  // The stored count is cut to what the bytes can hold after a 16-byte header: with 64 bytes and a
  // stored count of 5, (64 - 16) / 16 gives 3.
  return std::min<uint32_t>(R16(pBytes), static_cast<uint32_t>((nSize - 16) / 16));
}
// Key and Mask don't check the index or the pointer; i must be below EntryCount().
uint16_t VisibilityClassTable::Key(uint32_t i) const { return R16(pBytes + 16 + 16 * i + 2); }
uint16_t VisibilityClassTable::Mask(uint32_t i) const { return R16(pBytes + 16 + 16 * i + 4); }

// ---- mesh set ----

COrv7ActorMeshSet::~COrv7ActorMeshSet() {
  // The render core lets go of the model before the id is returned, so the id isn't free while it
  // still names this model.
  if (m_nModelId >= 0) {
    QxModelRelease(static_cast<uint32_t>(m_nModelId));
    ReleaseActorModelId(static_cast<uint32_t>(m_nModelId));
  }
  delete[] m_pStates;
  delete[] m_pGroupFlags;
  delete[] m_pSpheres;
  delete[] m_pSizes;
}

void COrv7ActorMeshSet::Allocate(uint32_t n) {
  delete[] m_pStates;
  delete[] m_pSpheres;
  delete[] m_pSizes;
  m_nGroups = n;
  // The first n entries are the live states, the next n the copy used by SaveStates and
  // RestoreStates. The extra element keeps the array from having size zero.
  m_pStates = new int32_t[2 * static_cast<size_t>(n) + 1]();
  m_pSpheres = new zylib::Vector4[n + 1]();
  m_pSizes = new float[n + 1]();
  InitStates();
}

// Gives states without a model image, so the methods that read or write the image do nothing until
// SetModel is called.
void COrv7ActorMeshSet::SetGroupCount(uint32_t n) {
  m_pModel = nullptr;
  m_nModelSize = 0;
  Allocate(n);
}

// Checks that the header and all group records fit, and leaves the current model and states as
// they are on failure. The data isn't copied: it must outlive its use here and be writable, since
// flag bits are written into it.
bool COrv7ActorMeshSet::SetModel(void* pData, size_t nSize) {
  if (!pData || nSize < sizeof(Qxd20Header)) return false;
  Qxd20Header h;
  std::memcpy(&h, pData, sizeof(h));
  const size_t nGroupBytes = sizeof(Qxd20Header) + sizeof(Qxd20GroupRecord) * static_cast<size_t>(h.nGroupCount);
  if (nGroupBytes > nSize) return false;
  m_pModel = static_cast<uint8_t*>(pData);
  m_nModelSize = nSize;
  // This resets all group states. The flag table isn't resized along with them, so AllocateFlags
  // has to follow a change in the group count.
  Allocate(h.nGroupCount);
  return true;
}

void COrv7ActorMeshSet::InitStates() {
  for (uint32_t i = 0; i < m_nGroups; ++i) m_pStates[i] = kInitialState;
}

// Replaces just the low four bits and keeps the rest: 0x11 with state 0 becomes 0x10.
void COrv7ActorMeshSet::SetState(uint32_t nGroup, int32_t nState) {
  if (nGroup < m_nGroups) m_pStates[nGroup] = (m_pStates[nGroup] & ~0xF) | (nState & 0xF);
}

// Both the low and the next four bits must be non-zero: 0x11 is drawn, 0x10 and 0x01 are not.
bool COrv7ActorMeshSet::IsGroupDrawn(uint32_t nGroup) const {
  const int32_t s = GetState(nGroup);
  return (s & 0xF) != 0 && (s & 0xF0) != 0;
}

// There is room for one saved copy, so a second save before a restore overwrites the first.
void COrv7ActorMeshSet::SaveStates() {
  if (m_nGroups) std::memcpy(m_pStates + m_nGroups, m_pStates, m_nGroups * sizeof(int32_t));
}

// Needs an earlier SaveStates: after Allocate the saved half is all zero, and restoring that would
// hide every group.
void COrv7ActorMeshSet::RestoreStates() {
  if (m_nGroups) std::memcpy(m_pStates, m_pStates + m_nGroups, m_nGroups * sizeof(int32_t));
}

void COrv7ActorMeshSet::AllocateFlags() {
  delete[] m_pGroupFlags;
  m_pGroupFlags = new int32_t[m_nGroups + 1];
  ResetFlags();
}

void COrv7ActorMeshSet::ResetFlags() {
  if (!m_pGroupFlags) return;
  // -1 has all bits set, so ResetFlags lets everything through and ClearFlags takes single bits
  // away from there.
  for (uint32_t i = 0; i < m_nGroups; ++i) m_pGroupFlags[i] = -1;
}

void COrv7ActorMeshSet::ClearFlags(int32_t nFlags) {
  if (!m_pGroupFlags) return;
  for (uint32_t i = 0; i < m_nGroups; ++i) m_pGroupFlags[i] &= ~nFlags;
}

namespace {

// Every pass material of every submesh of a relocated image (a material shared by submeshes
// comes more than once).
template <class F>
void ForEachMaterial(uint8_t* pModel, F&& f) {
  Qxd20Header* h = ModelImage::FromData(pModel);
  for (int32_t g = 0; g < h->nGroupCount; ++g) {
    QX::Model::Qxd20GroupRecord* pGroup = ModelImage::GetGroup(h, g);
    for (int32_t i = 0; pGroup && i < pGroup->nSubmeshCount; ++i) {
      QX::Model::Qxd20SubmeshRecord* pSub = ModelImage::GetSubmesh(pGroup, i);
      if (!pSub) break;
      // A submesh may lack some of the four passes; those are skipped, not taken as the end.
      for (uint32_t nPass = 0; nPass < 4; ++nPass)
        if (uint8_t* pMaterial = QX::Model::Qxd20SubmeshMaterial(pSub, nPass)) f(pMaterial);
    }
  }
}

template <class F>
void ForEachTextureEntry(uint8_t* pMaterial, F&& f) {
  for (int32_t k = 0;; ++k) {
    QX::Model::Qxd20TextureReference* r = ModelImage::GetTextureEntry(pMaterial, k);
    if (!r) return;
    f(r);
  }
}

}  // namespace

void COrv7ActorMeshSet::ReplaceTexture(uint32_t uId, uint32_t uNewId) {
  // Only a model the render core made is relocated, with entries to point.
  if (m_nModelId < 0 || !m_pModel || uId == uNewId) return;
  ForEachMaterial(m_pModel, [&](uint8_t* pMaterial) {
    ForEachTextureEntry(pMaterial, [&](QX::Model::Qxd20TextureReference* r) {
      // A shared material is visited more than once, but after the first swap its entry no longer
      // holds uId, so it is bound once. Equal ids are turned away above, as they would defeat this
      // check.
      if (r->nId != uId) return;
      // The entry moves only when the new texture exists.
      QX::Model::Qxd20TextureReference t = *r;
      t.nId = uNewId;
      // The copy drops the old context and bound mark, so it is bound anew while the original
      // stays bound until that has worked.
      t.nContext = 0;
      t.nFlags &= static_cast<uint16_t>(~QX::Model::kQxd20Bound);
      if (!QX::Model::BindTextureReference(&t)) return;
      QX::Model::UnbindTextureReference(r);
      *r = t;
    });
  });
}

// The parameters are stored in reverse order: b at byte 14, a at byte 16. A non-zero word at 14
// means the material has its own values, and neither word is then changed.
void COrv7ActorMeshSet::SetMaterialDefaults(uint16_t a, uint16_t b) {
  if (m_nModelId < 0 || !m_pModel) return;
  ForEachMaterial(m_pModel, [&](uint8_t* pMaterial) {
    uint16_t w;
    std::memcpy(&w, pMaterial + 14, 2);
    if (w != 0) return;
    std::memcpy(pMaterial + 14, &b, 2);
    std::memcpy(pMaterial + 16, &a, 2);
  });
}

void COrv7ActorMeshSet::SetSamplerDefaults(uint8_t u, uint8_t v, uint8_t w, uint8_t x) {
  if (m_nModelId < 0 || !m_pModel) return;
  ForEachMaterial(m_pModel, [&](uint8_t* pMaterial) {
    ForEachTextureEntry(pMaterial, [&](QX::Model::Qxd20TextureReference* r) {
      uint8_t* p = reinterpret_cast<uint8_t*>(r);
      // The byte at 18 decides for all four: if it is non-zero, the entry keeps its values.
      if (p[18] != 0) return;
      p[15] = u;
      p[16] = v;
      p[17] = w;
      p[18] = x;
    });
  });
}

// Bit 0 of a group's flags hides it. The bit is rewritten for every group, set or cleared, so
// nothing remains from the previous draw; null states show all groups.
void COrv7ActorMeshSet::ApplyStatesToModel(const int32_t* pStates) {
  if (!m_pModel) return;
  for (uint32_t i = 0; i < m_nGroups; ++i) {
    uint8_t* p = m_pModel + sizeof(Qxd20Header) + sizeof(Qxd20GroupRecord) * i + offsetof(Qxd20GroupRecord, nFlags);
    uint16_t f;
    std::memcpy(&f, p, 2);
    const bool bHidden = pStates && ((pStates[i] & 0xF) == 0 || (pStates[i] & 0xF0) == 0);
    f = bHidden ? (f | 1) : (f & ~1);
    std::memcpy(p, &f, 2);
  }
}

// The bit stays through later draws, because ApplyStatesToModel changes bit 0 alone. A new image
// from SetModel needs this call again.
void COrv7ActorMeshSet::SetNeverCulled() {
  if (!m_pModel) return;
  for (uint32_t i = 0; i < m_nGroups; ++i) {
    uint8_t* p = m_pModel + sizeof(Qxd20Header) + sizeof(Qxd20GroupRecord) * i + offsetof(Qxd20GroupRecord, nFlags);
    uint16_t f;
    std::memcpy(&f, p, 2);
    f |= 0x10;
    std::memcpy(p, &f, 2);
  }
}

bool COrv7ActorMeshSet::HasSkinSource() const {
  if (!m_pModel) return false;
  Qxd20Header h;
  std::memcpy(&h, m_pModel, sizeof(h));
  return h.nSkinSize != 0;
}

zylib::Vector4 COrv7ActorMeshSet::GetModelSphere() const {
  zylib::Vector4 v{0.0f, 0.0f, 0.0f, 0.0f};
  if (!m_pModel) return v;
  Qxd20Header h;
  std::memcpy(&h, m_pModel, sizeof(h));
  v = {h.afSphere[0], h.afSphere[1], h.afSphere[2], h.afSphere[3]};
  // A skinned model gets a radius 15 percent larger, so 2.0 becomes 2.3. Without a model the
  // result is a zero sphere.
  if (h.nSkinSize != 0) v.w *= 1.15f;
  return v;
}

// The result is the group's 0x8 flag, not plain success: for a valid group the outputs are filled
// even when it returns false. They stay untouched when there is no model or the index is out of
// range.
bool COrv7ActorMeshSet::GetGroupSphere(uint32_t nGroup, zylib::Vector4* pOut, uint16_t* pBone) const {
  if (!m_pModel || nGroup >= m_nGroups) return false;
  Qxd20GroupRecord g;
  std::memcpy(&g, m_pModel + sizeof(Qxd20Header) + sizeof(g) * nGroup, sizeof(g));
  if (pOut) *pOut = {g.afSphere[0], g.afSphere[1], g.afSphere[2], g.afSphere[3]};
  if (pBone) *pBone = g.nBone;
  return (g.nFlags & 0x8) != 0;
}

// Takes the bone of the first group with the 0x8 flag, else the header's first bone, where 0xFFFF
// counts as none and gives 0. Models without skin data also give 0.
uint16_t COrv7ActorMeshSet::GetReferenceBone() const {
  if (!HasSkinSource()) return 0;
  for (uint32_t i = 0; i < m_nGroups; ++i) {
    uint16_t nBone = 0;
    if (GetGroupSphere(i, nullptr, &nBone)) return nBone;
  }
  Qxd20Header h;
  std::memcpy(&h, m_pModel, sizeof(h));
  return h.nFirstBone == 0xFFFF ? 0 : h.nFirstBone;
}

// ---- slot record ----

COrv7ActorModel::~COrv7ActorModel() {
  // A set kOwnState bit keeps the state alive here; the state is deleted when the bit is clear.
  if ((m_uFlags & kOwnState) == 0) delete m_pState;
}

// uMask shuts clips out: a clip with any of these bits in its key or mask word is left alone, and
// a mask of 0 reaches every clip. The frame isn't checked against the clip's length.
void COrv7ActorModel::SetClipFrames(float fFrame, uint32_t uMask, const MotionSet** pLastSet) {
  MotionSet* pSet;
  float* pFrames;
  uint32_t n;
  if (!TakeActiveSet(m_pState, pLastSet, &pSet, &pFrames, &n)) return;
  for (uint32_t i = 0; i < n; ++i) {
    const MotionClip* c = MotionSet::GetClip(pSet, i);
    if (c && ((ClipKeyWord(c) | ClipMaskWord(c)) & uMask) == 0) pFrames[i] = fFrame;
  }
}

void COrv7ActorModel::SetClipLengths(uint32_t uLength, uint32_t uMask, const MotionSet** pLastSet) {
  MotionSet* pSet;
  float* pFrames;
  uint32_t n;
  if (!TakeActiveSet(m_pState, pLastSet, &pSet, &pFrames, &n)) return;
  for (uint32_t i = 0; i < n; ++i) {
    MotionClip* c = MotionSet::GetClip(pSet, i);
    // The length is changed in the clip itself, so every user of the same motion set sees it.
    if (c && ((ClipKeyWord(c) | ClipMaskWord(c)) & uMask) == 0) MotionClip::SetLength(c, uLength);
  }
}

void COrv7ActorModel::SetClipFrameByKey(uint16_t uKey, float t, bool bRelative, bool bLoop,
                                        const MotionSet** pLastSet) {
  MotionSet* pSet;
  float* pFrames;
  uint32_t n;
  if (!TakeActiveSet(m_pState, pLastSet, &pSet, &pFrames, &n)) return;
  for (uint32_t i = 0; i < n; ++i) {
    const MotionClip* c = MotionSet::GetClip(pSet, i);
    // Clips of length 0 or 1 are passed over, and the first longer clip with the key is the one
    // that moves.
    if (!c || MotionClip::GetLength(c) <= 1 || ClipKeyWord(c) != uKey) continue;
    const float L = MotionClip::GetLength(c);
    // A looping clip wraps at its length, any other stops at its last frame. With length 30, frame
    // 29 and a step of 2, looping gives 31 - 30 = 1, while the other case stays at 29.
    pFrames[i] = StepClipFrame(pFrames[i], t, bRelative, bLoop, bLoop ? L : L - 1.0f);
    return;
  }
}

// Here uMask selects clips by their key word, the opposite of SetClipFrames, so a mask of 0 moves
// nothing.
void COrv7ActorModel::AdvanceClips(uint32_t uMask, float t, bool bRelative, const MotionSet** pLastSet) {
  MotionSet* pSet;
  float* pFrames;
  uint32_t n;
  if (!TakeActiveSet(m_pState, pLastSet, &pSet, &pFrames, &n)) return;
  for (uint32_t i = 0; i < n; ++i) {
    const MotionClip* c = MotionSet::GetClip(pSet, i);
    if (!c || MotionClip::GetLength(c) <= 1 || (ClipKeyWord(c) & uMask) == 0) continue;
    const float L = MotionClip::GetLength(c);
    // Bit 0 of the key word decides: clear wraps, set holds at the end. Both use length - 1, so a
    // 30-frame clip stepped from 28.5 by 1 wraps at 29 to 0.5.
    pFrames[i] = StepClipFrame(pFrames[i], t, bRelative, (ClipKeyWord(c) & 1) == 0, L - 1.0f);
  }
}

// Goes over the whole set, not the frame count, because no frames are read.
uint32_t COrv7ActorModel::GetLongestClip() const {
  if (!m_pState || !m_pState->GetActiveSet()) return 0;
  MotionSet* pSet = m_pState->GetActiveSet();
  uint32_t nLongest = 0;
  for (uint32_t i = 0; i < MotionSet::GetCount(pSet); ++i)
    if (const MotionClip* c = MotionSet::GetClip(pSet, i)) nLongest = std::max<uint32_t>(nLongest, MotionClip::GetLength(c));
  return nLongest;
}

bool COrv7ActorModel::HasClipKey(uint16_t uKey) const {
  MotionSet* pSet = m_pState ? m_pState->GetActiveSet() : nullptr;
  if (!pSet) return false;
  for (uint32_t i = 0; i < MotionSet::GetCount(pSet); ++i)
    if (const MotionClip* c = MotionSet::GetClip(pSet, i); c && ClipKeyWord(c) == uKey) return true;
  return false;
}

namespace {

// Clip 0 of the set, bound to the skeleton's nodes by key, at frame 0 into the local transforms.
void EvaluateBaseClip(MotionSet* pSet, COrv7ActorSkeleton& k, bool bBind) {
  if (!pSet || MotionSet::GetCount(pSet) == 0) return;
  MotionClip* c = MotionSet::GetClip(pSet, 0);
  if (!c || k.GetNodeCount() == 0) return;
  // Without bBind the clip's tracks must already be bound to this skeleton's nodes.
  if (bBind) MotionClip::BindTracks(c, k.GetNodeCount(), k.GetNodeKeys(), k.GetNodeIndexTable(), 0);
  MotionClip::EvaluatePose(c, 0.0f, k.GetLocalTransform(0), k.GetNodeCount());
}

}  // namespace

// Does its work just for skeletons for which IsBindPose() is true. The motion override, if
// present, supplies the pose in place of the active set.
void COrv7ActorModel::InitBindPose() {
  COrv7ActorSkeleton* k = m_pState ? m_pState->m_pSkeleton : nullptr;
  if (!k || !k->IsBindPose()) return;
  EvaluateBaseClip(m_pMotionOverride ? m_pMotionOverride : m_pState->GetActiveSet(), *k, true);
  k->LocalPass();
  k->BindPose();
}

// A skeleton with IsBindPose() true gets the full treatment: bind, evaluate, local and world pass,
// then BindPose. For any other skeleton just the local transforms are renewed from clip 0, and the
// matrix passes are left to RunPasses.
void COrv7ActorModel::UpdateBasePose(const zylib::Matrix44& root) {
  COrv7ActorSkeleton* k = m_pState ? m_pState->m_pSkeleton : nullptr;
  if (!k) return;
  MotionSet* pActive = m_pState->GetActiveSet();
  if (k->IsBindPose()) {
    MotionSet* pSet = m_pMotionOverride && m_pState->GetActiveFrames() ? m_pMotionOverride : pActive;
    EvaluateBaseClip(pSet, *k, true);
    k->LocalPass();
    k->WorldPass(root);
    k->BindPose();
  } else if (pActive && m_pState->GetActiveFrames()) {
    EvaluateBaseClip(pActive, *k, false);
  }
}

void COrv7ActorModel::ApplyClips(int32_t nRigid) {
  COrv7ActorSkeleton* k = m_pState ? m_pState->m_pSkeleton : nullptr;
  if (!k || k->GetNodeCount() == 0) return;
  // nRigid 1 takes skeletons for which IsBindPose() is false, 0 those for which it is true; other
  // values do nothing. Calling once with each value handles a skeleton exactly one time.
  if ((nRigid == 1) == k->IsBindPose() || (nRigid != 0 && nRigid != 1)) return;
  MotionSet* pSet = m_pState->GetActiveSet();
  const float* pFrames = m_pState->GetActiveFrames();
  if (!pSet || !pFrames) return;
  const uint32_t n = std::min(m_pState->GetActiveFrameCount(), MotionSet::GetCount(pSet));
  // Clip 0 is the base pose and is skipped. UpdateBasePose has to come first, or its base pose
  // would be written over the work of these clips.
  for (uint32_t i = 1; i < n; ++i)
    if (const MotionClip* c = MotionSet::GetClip(pSet, i))
      MotionClip::EvaluatePose(c, pFrames[i], k->GetLocalTransform(0), k->GetNodeCount());
}

// The bits choose the passes but not their order: 5 runs LocalPass and then WorldPass.
void COrv7ActorModel::RunPasses(const zylib::Matrix44& root, uint32_t uPasses) {
  COrv7ActorSkeleton* k = m_pState ? m_pState->m_pSkeleton : nullptr;
  if (!k) return;
  if (uPasses & 1) k->LocalPass();
  if (uPasses & 2) k->ModelSpacePass();
  if (uPasses & 4) k->WorldPass(root);
  if (uPasses & 8) k->SkinningPass();
}

// Moves the world matrices alone; local transforms and skinning matrices are untouched. So it
// belongs after the world pass, and skinning that should follow the shift has to come later.
void COrv7ActorModel::TranslateNodes(const zylib::Vector4& v) {
  COrv7ActorSkeleton* k = m_pState ? m_pState->m_pSkeleton : nullptr;
  if (!k) return;
  for (int32_t i = 0; i < k->GetNodeCount(); ++i) {
    if (k->GetAttachPoint(i)->GetNodeIndex() == 0xFFFF) continue;
    zylib::Vector4& t = k->GetNodeWorldMatrix(i)->row[3];
    t = {t.x + v.x, t.y + v.y, t.z + v.z, 1.0f};
  }
}

// Entry i of the class table describes group i, so the count is the smaller of both. The setters
// by key and mask do nothing until this has set kClassesValid, and it must run again when the mesh
// set or its table changes.
void COrv7ActorModel::PrepareVisibilityClasses() {
  if (m_pMeshSet && m_pMeshSet->m_visibility.pBytes && m_pMeshSet->GetGroupCount() != 0) {
    m_nClassCount = static_cast<uint16_t>(
        std::min<uint32_t>(m_pMeshSet->m_visibility.EntryCount(), m_pMeshSet->GetGroupCount()));
    m_uFlags |= kClassesValid;
  } else {
    m_nClassCount = 0;
    m_uFlags &= static_cast<uint16_t>(~kClassesValid);
  }
}

void COrv7ActorModel::SetGroupState(uint16_t uKey, int32_t nState) {
  if (!m_pMeshSet || (m_uFlags & kClassesValid) == 0) return;
  const VisibilityClassTable& t = m_pMeshSet->m_visibility;
  for (uint32_t i = 0; i < m_nClassCount; ++i)
    if (t.Key(i) == uKey) m_pMeshSet->SetState(i, nState);
}

void COrv7ActorModel::SetStateByClass(uint16_t uKey, int32_t nOn) {
  if (!m_pMeshSet || (m_uFlags & kClassesValid) == 0) return;
  const VisibilityClassTable& t = m_pMeshSet->m_visibility;
  // Every classed group gets a state: with keys 5 and 7 and uKey 5, nOn 1 gives 1 and 0, nOn 0
  // gives 0 and 1.
  for (uint32_t i = 0; i < m_nClassCount; ++i) m_pMeshSet->SetState(i, (t.Key(i) == uKey) == (nOn != 0) ? 1 : 0);
}

void COrv7ActorModel::SetStateByMask(uint32_t uBits, bool bInvert, int32_t nState) {
  if (!m_pMeshSet || (m_uFlags & kClassesValid) == 0) return;
  const VisibilityClassTable& t = m_pMeshSet->m_visibility;
  for (uint32_t i = 0; i < m_nClassCount; ++i) {
    const bool bShares = (t.Mask(i) & uBits) != 0;
    // Groups that don't match keep their state. With uBits 2, masks 2 and 4 and bInvert false the
    // first group is set; with bInvert true it is the second.
    if (bShares != bInvert) m_pMeshSet->SetState(i, nState);
  }
}

// Returns true when states were saved and the caller must restore them after drawing. It works out
// its own entry count, so it doesn't depend on PrepareVisibilityClasses.
bool COrv7ActorModel::ApplyVisibilityRules(int32_t nKind) {
  if (!m_pMeshSet || !m_pMeshSet->m_visibility.pBytes) return false;
  COrv7ActorMeshSet& m = *m_pMeshSet;
  const VisibilityClassTable& t = m.m_visibility;
  const uint32_t n = std::min(t.EntryCount(), m.GetGroupCount());
  const uint8_t f = t.Flags();
  constexpr int32_t kBits2223 = (1 << 22) | (1 << 23);
  if ((f & 0x7) != 0) {
    m.SaveStates();
    if (nKind == 0 || nKind == 2) {
      for (uint32_t i = 0; i < n; ++i) {
        if (t.Mask(i) & 4) m.SetState(i, 0);
        if (m.m_pGroupFlags) {
          if (t.Mask(i) & 2) m.m_pGroupFlags[i] |= kBits2223;
          else m.m_pGroupFlags[i] &= ~kBits2223;
        }
      }
    } else if (nKind == 1) {
      // Kind 1 keeps just the groups with mask bit 1, whereas kinds 0 and 2 hide those with mask
      // bit 4.
      for (uint32_t i = 0; i < n; ++i)
        if ((t.Mask(i) & 1) == 0) m.SetState(i, 0);
      m.ResetFlags();
    }
    return true;
  }
  if ((f & 0x10) != 0) {
    m.SaveStates();
    if (nKind == 0 || nKind == 2) {
      for (uint32_t i = 0; i < n; ++i)
        if (t.Mask(i) & 4) m.SetState(i, 0);
      m.ClearFlags(kBits2223);
    }
  }
  return false;
}

namespace {

// The skinning matrices of the skeleton when it has a node for every bone up to the model's last.
const void* SkinningPalette(const COrv7ActorSkeleton* k, const uint8_t* pModel) {
  if (!k || k->GetNodeCount() == 0 || !pModel) return nullptr;
  Qxd20Header h;
  std::memcpy(&h, pModel, sizeof(h));
  // Node indices must reach the last bone the model names: last bone 20 needs at least 21 nodes.
  // Otherwise the draw gets a null palette.
  return k->GetNodeCount() > h.nLastBone ? k->GetSkinningMatrix(0) : nullptr;
}

}  // namespace

// Needs a mesh set, which Draw checks beforehand. With a skeleton pWorld isn't used, since the
// palette already holds complete matrices.
void COrv7ActorModel::DrawModel(const zylib::Matrix44* pWorld, bool bMaterialSet) {
  COrv7ActorMeshSet& m = *m_pMeshSet;
  if (m.m_nModelId < 0 || !m.m_pModel) return;
  const uint32_t uId = static_cast<uint32_t>(m.m_nModelId);
  m.ApplyStatesToModel(m.m_pStates);
  // This table isn't reset after the draw, so each draw method sets its own or null.
  QxModelSetFlagMaskTable(reinterpret_cast<const uint32_t*>(m.m_pGroupFlags));
  if (bMaterialSet && m.m_pMaterialSet) QxModelSetCurrent(m.m_pMaterialSet);
  // The skin topology makes the skinning rebuild the normals from the posed triangles.
  QxModelSetNormalTopology(m.m_pSkinTopology);
  const COrv7ActorSkeleton* k = m_pState ? m_pState->m_pSkeleton : nullptr;
  if (!k) {
    QxMatrixPush();
    if (pWorld) {
      D3DXMATRIX cur, w;
      QxMatrixGet(&cur);
      // The world matrix comes first in the product, ahead of the current one; push and pop keep
      // the change to this draw.
      D3DXMatrixMultiply(&w, reinterpret_cast<const D3DXMATRIX*>(pWorld), &cur);
      QxMatrixSet(&w);
    }
    QxModelDraw(uId, nullptr);
    QxMatrixPop();
  } else {
    const void* pPalette = SkinningPalette(k, m.m_pModel);
    // The key comes from DrawShadow in two halves, low word first: 2 and 1 make 0x100000002. A key
    // of zero leads to the unsorted draw.
    const uint64_t uKey = uint64_t{m.m_auSortKey[0]} | (uint64_t{m.m_auSortKey[1]} << 32);
    // The palette holds the nodes' whole matrices: the groups on them draw under those alone.
    QxMatrixPush();
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    QxMatrixSet(&identity);
    if (m.HasSkinSource() && uKey != 0) QxModelDrawSorted(uId, pPalette, &uKey);
    else QxModelDraw(uId, pPalette);
    QxMatrixPop();
  }
  // Topology and material set are global to the renderer and would otherwise carry over to the
  // next model.
  QxModelSetNormalTopology(nullptr);
  if (bMaterialSet && m.m_pMaterialSet) QxModelSetCurrent(nullptr);
}

void COrv7ActorModel::Draw(int32_t nRenderPassKind, const zylib::Matrix44* pWorld, int32_t nUseMaterialSet) {
  const bool bRestore = ApplyVisibilityRules(nRenderPassKind);
  if (m_pMeshSet) DrawModel(pWorld, nUseMaterialSet != 0);
  // Restoring after the draw limits the hiding to this pass, so the next pass starts from the
  // actor's own states.
  if (bRestore && m_pMeshSet) m_pMeshSet->RestoreStates();
}

// Returns 0 just for a skinned model, which it leaves undrawn for the caller to handle. A slot
// without a mesh set counts as done and gives 1.
int32_t COrv7ActorModel::DrawOpaque(const zylib::Matrix44* pWorld) {
  if (!m_pMeshSet) return 1;
  if (m_pMeshSet->HasSkinSource()) return 0;
  Draw(0, pWorld, 1);
  return 1;
}

void COrv7ActorModel::DrawShadow() {
  const COrv7ActorSkeleton* k = m_pState ? m_pState->m_pSkeleton : nullptr;
  if (!m_pMeshSet || !k || !k->IsBindPose()) return;
  COrv7ActorMeshSet& m = *m_pMeshSet;
  if (m.m_nModelId < 0 || !m.m_pModel) return;
  // Null states and a null flag table put all groups into this pass, whatever SetState has hidden.
  // The next DrawModel writes the real states back into the image.
  m.ApplyStatesToModel(nullptr);
  QxModelSetFlagMaskTable(nullptr);
  if (m.m_pMaterialSet) QxModelSetCurrent(m.m_pMaterialSet);
  QxModelSetNormalTopology(m.m_pSkinTopology);
  // Starting from zero means that, if the call reports no key, DrawModel takes the unsorted path.
  uint64_t uKey = 0;
  QxModelDrawReturnKey(static_cast<uint32_t>(m.m_nModelId), SkinningPalette(k, m.m_pModel), &uKey);
  QxModelSetNormalTopology(nullptr);
  m.m_auSortKey[0] = static_cast<uint32_t>(uKey);
  m.m_auSortKey[1] = static_cast<uint32_t>(uKey >> 32);
  if (m.m_pMaterialSet) QxModelSetCurrent(nullptr);
}

}  // namespace ORV
