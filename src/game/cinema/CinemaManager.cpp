/*
 * Holds the state of a running cinema: the scene's cut table, two segment slots with their
 * resources, instance entries and object bindings, timed messages and a post-process scene of its
 * own. RegisterScene has to come first, because bindings take their row from a cut's place in its
 * segment. ResetSegmentSlot gives a slot to a segment; only then do calls by segment id find it,
 * and a cut needs its group before instance entries can be added. Curve sets, controlling
 * components and light slots are shared by the whole process.
 */
#include "game/cinema/CinemaManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "engine/cinematics/CutReader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/cinematics/SceneReader.h"
#include "engine/cinematics/Sequencer.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/cinema/CinemaCaptionManager.h"
#include "game/cinema/CinemaHeap.h"
#include "engine/motion/MotionSet.h"
#include "game/object/ObjCinema.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceReleaser.h"
#include "render/PostProcessChain.h"
#include "win32/misc.h"

namespace cine = QX::FW::IngameCinematics;

namespace {

// Shared by all managers. The constructor and ReleasePlayback clear every slot, the destructor
// only those that point into its own light values.
float* g_apLightSlots[COrv7CinemaManager::kLights] = {};

void Note(const char* pszText) { OutputDebugStringA(pszText); }

}  // namespace

// ---- scene information ----

void CCinemaQFICInfo::Clear() {
  for (SCutEntry& e : m_aEntries) {
    e.uSegment = e.uTrack = e.uCutId = 0;
    std::memset(e.szName, 0, sizeof(e.szName));
    e.pBytes = nullptr;
    e.uSize = 0;
    e.uLength = e.uFirstFrame = 0;
    e.uVersionA = e.uVersionB = 0;
    e.instanceNames.clear();
  }
  m_uCount = 0;
  std::memset(m_aRuns, 0, sizeof(m_aRuns));
  m_uSegments = 0;
}

bool CCinemaQFICInfo::RegisterScene(const void* pData, uint64_t uSize, bool bCollectNames) {
  // Clearing first means a refused scene leaves an empty table rather than the previous scene's
  // cuts.
  Clear();
  cine::ScenePreRead scene;
  if (!cine::PreReadScene(pData, uSize, bCollectNames, &scene)) return false;
  // The fixed tables are checked before anything is filled.
  if (scene.TrackMax > kMaxTracks || scene.SegmentMax > kMaxSegments || scene.Cuts.size() > kMaxCuts) return false;
  // The fill below indexes the run and track tables without further checks, so one cut out of
  // range refuses the whole scene.
  for (const cine::ScenePreReadCut& c : scene.Cuts)
    if (c.Segment >= scene.SegmentMax || c.Track >= kMaxTracks) return false;
  m_uSegments = scene.SegmentMax;
  for (uint32_t s = 0; s < scene.SegmentMax; ++s) {
    SRun& run = m_aRuns[s];
    run.uFirst = m_uCount;
    // Gathers each segment's cuts side by side whatever their order in the scene. Cuts of segments
    // 0, 1, 0 give run 0 first 0 and count 2, and run 1 first 2 and count 1; the entries
    // themselves store segments counted from 1.
    for (const cine::ScenePreReadCut& c : scene.Cuts) {
      if (c.Segment != s) continue;
      SCutEntry& e = m_aEntries[m_uCount++];
      e.uSegment = s + 1;
      e.uTrack = c.Track;
      e.uCutId = c.CutID;
      if (c.CutName) std::strncpy(e.szName, c.CutName, sizeof(e.szName) - 1);
      ++run.uCount;
      ++run.auTrackCuts[c.Track];
    }
  }
  return true;
}

bool CCinemaQFICInfo::PreReadCuts(uint32_t uSegment) {
  if (uSegment < 1 || uSegment > m_uSegments) return false;
  const SRun& run = m_aRuns[uSegment - 1];
  uint32_t auSum[kMaxTracks] = {};
  bool bAll = true;
  for (uint32_t i = run.uFirst; i < run.uFirst + run.uCount; ++i) {
    SCutEntry& e = m_aEntries[i];
    // Cuts whose bytes have not been set are passed over; they neither fail the call nor take up
    // frames on their track.
    if (!e.pBytes || e.uSize == 0) continue;
    cine::CutPreRead cut;
    if (!cine::PreReadCut(e.pBytes, e.uSize, true, &cut)) {
      char sz[96];
      std::snprintf(sz, sizeof(sz), "CCinemaQFICInfo: cut %u of segment %u refused\n", e.uCutId, uSegment);
      Note(sz);
      e.uLength = 0;
      bAll = false;
      continue;
    }
    e.uLength = cut.Length;
    e.uVersionA = cut.VersionA;
    e.uVersionB = cut.VersionB;
    // Frames count from 1 and run on per track: cuts of 100 and 50 frames on track 0 start at 1
    // and 101, while the first cut on track 1 starts at 1 again.
    e.uFirstFrame = 1 + auSum[e.uTrack];
    auSum[e.uTrack] += cut.Length;
    e.instanceNames = std::move(cut.InstanceNames);
  }
  return bAll;
}

// Only the pointers are forgotten: the bytes are not freed here, and the lengths and first frames
// read from them stay.
void CCinemaQFICInfo::ClearCutBytes(uint32_t uSegment) {
  if (uSegment < 1 || uSegment > kMaxSegments) return;
  const SRun& run = m_aRuns[uSegment - 1];
  for (uint32_t i = run.uFirst; i < run.uFirst + run.uCount; ++i) {
    m_aEntries[i].pBytes = nullptr;
    m_aEntries[i].uSize = 0;
  }
}

// Takes a segment counted from 1, whereas FindCutIndex, FindCueIndex and FindCutRecord count from
// 0. A segment the scene does not have has an empty run, so the search gives null.
CCinemaQFICInfo::SCutEntry* CCinemaQFICInfo::FindEntry(uint32_t uSegment, uint32_t uCutId) {
  if (uSegment < 1 || uSegment > kMaxSegments) return nullptr;
  const SRun& run = m_aRuns[uSegment - 1];
  for (uint32_t i = run.uFirst; i < run.uFirst + run.uCount; ++i)
    if (m_aEntries[i].uCutId == uCutId) return &m_aEntries[i];
  return nullptr;
}

int32_t CCinemaQFICInfo::FindCutIndex(uint32_t uSegmentIndex, uint32_t uCutId) const {
  // BindGameObject and FindBinding pass uSegmentId - 1; an id of 0 wraps to the largest unsigned
  // value and is turned away here.
  if (uSegmentIndex >= kMaxSegments) return -1;
  const SRun& run = m_aRuns[uSegmentIndex];
  for (uint32_t i = 0; i < run.uCount; ++i)
    if (m_aEntries[run.uFirst + i].uCutId == uCutId) return static_cast<int32_t>(i);
  return -1;
}

// nCut is a segment index counted from 0 and nKey a cut id. The result is the cut's place among
// the cuts of its own track: with tracks 0, 1, 0 in a segment the third cut gives 1.
int32_t CCinemaQFICInfo::FindCueIndex(int32_t nCut, int32_t nKey) const {
  if (nCut < 0 || nCut >= static_cast<int32_t>(kMaxSegments)) return -1;
  const SRun& run = m_aRuns[nCut];
  const uint64_t nEnd = std::min<uint64_t>(uint64_t{run.uFirst} + run.uCount, kMaxCuts);
  for (uint64_t i = run.uFirst; i < nEnd; ++i) {
    const SCutEntry& e = m_aEntries[i];
    if (e.uCutId != static_cast<uint32_t>(nKey)) continue;
    int32_t nPosition = 0;
    for (uint64_t j = run.uFirst; j < i; ++j) nPosition += m_aEntries[j].uTrack == e.uTrack;
    return nPosition;
  }
  return -1;
}

int32_t CCinemaQFICInfo::GetResourceSet(uint32_t, uint32_t) const { return 255; }

const CCinemaQFICInfo::SCutEntry* CCinemaQFICInfo::FindCutRecord(uint32_t uSegmentIndex, uint32_t uTrack,
                                                                 uint32_t uCutId) const {
  if (uSegmentIndex >= kMaxSegments) return nullptr;
  const SRun& run = m_aRuns[uSegmentIndex];
  for (uint32_t i = run.uFirst; i < run.uFirst + run.uCount; ++i)
    if (m_aEntries[i].uCutId == uCutId && m_aEntries[i].uTrack == uTrack) return &m_aEntries[i];
  return nullptr;
}

// ---- manager ----

COrv7CinemaManager::COrv7CinemaManager() : m_pResource(&m_ownResource), m_pObject(&m_ownObject) {
  m_ownResource.SetCinemaManager(this);
  m_ownObject.SetCinemaManager(this);
  for (int32_t n = 0; n < 2; ++n) {
    // The slots live in the cinema heap, so the destructor has to pair this with an explicit
    // destructor call and CinemaHeapFree, never delete.
    void* p = CinemaHeapAlloc(sizeof(SSegmentSlot));
    if (!p) throw std::bad_alloc();
    m_apSlots[n] = new (p) SSegmentSlot{};
    SSegmentSlot& slot = *m_apSlots[n];
    slot.nIndex = n;
    slot.nSpare = 1;
  }
  m_pResourceGroup = ORV::COrv7ResourceManager::GetDdResourceGroup();
  m_apSlots[1]->pObjects = ORV::GetObjManager(1);
  m_apSlots[1]->pGroup = m_pResourceGroup;
  for (float*& p : g_apLightSlots) p = nullptr;
}

COrv7CinemaManager::~COrv7CinemaManager() {
  // A cinema ended before its finish leaves no scene of its own active.
  EndPostScene();
  for (int32_t n = 0; n < 2; ++n)
    if (m_apSlots[n]) ReleaseSlotBindings(*m_apSlots[n], false);
  DestroySequencer();
  for (float*& p : g_apLightSlots)
    if (OwnsLight(p)) p = nullptr;
  delete m_pCaptions;
  m_pCaptions = nullptr;
  m_sound.Teardown();
  for (int32_t n = 0; n < 2; ++n) {
    if (!m_apSlots[n]) continue;
    FreeSlotResources(*m_apSlots[n]);
    m_apSlots[n]->~SSegmentSlot();
    CinemaHeapFree(m_apSlots[n]);
    m_apSlots[n] = nullptr;
  }
}

// A light is seven floats, so the range covers kLights x 7 values; the address just past the end
// is not owned.
bool COrv7CinemaManager::OwnsLight(const float* p) const {
  return p >= &m_aafLights[0][0] && p < &m_aafLights[0][0] + kLights * 7;
}

// The text need not be terminated within uLength, and it must not point into m_szName, which is
// wiped before the copy. Longer text is cut to the buffer less its terminator; null gives an empty
// name.
void COrv7CinemaManager::SetName(const char* pszText, size_t uLength) {
  std::memset(m_szName, 0, sizeof(m_szName));
  if (pszText) {
    size_t n = 0;
    while (n < uLength && n < sizeof(m_szName) - 1 && pszText[n]) ++n;
    std::memcpy(m_szName, pszText, n);
  }
  m_pszName = m_szName;
}

cine::Sequencer* COrv7CinemaManager::CreateSequencer(IOrv7CinemaResource* pResource, IOrv7CinemaObject* pObject) {
  // An existing sequencer is handed back as it is and the two arguments are then ignored.
  if (m_pSequencer) return m_pSequencer;
  // Everything the sequencer allocates comes from the cinema heap.
  static ICAllocatorCinema s_allocator;
  // The allocator is static because it is set on the sequencer class, not on one sequencer; one
  // set earlier stays in place.
  if (!cine::Sequencer::GetAllocator()) cine::Sequencer::SetAllocator(&s_allocator);
  void* p = CinemaHeapAlloc(sizeof(cine::Sequencer));
  if (!p) return nullptr;
  m_pSequencer = new (p) cine::Sequencer(&m_config, pResource, pObject);
  return m_pSequencer;
}

void COrv7CinemaManager::DestroySequencer() {
  if (!m_pSequencer) return;
  m_pSequencer->Unload();
  m_pSequencer->~Sequencer();
  CinemaHeapFree(m_pSequencer);
  m_pSequencer = nullptr;
}

uint32_t COrv7CinemaManager::GetCurrentSegmentId() const { return m_pSequencer ? m_pSequencer->GetSegmentID() : 0; }

COrv7CinemaCaptionManager* COrv7CinemaManager::GetCaptionManager() {
  if (!m_pCaptions) m_pCaptions = new COrv7CinemaCaptionManager();
  return m_pCaptions;
}

COrv7CinemaManager::SSegmentSlot* COrv7CinemaManager::GetSegmentSlot(uint32_t uSegmentId) {
  if (uSegmentId == 0) return nullptr;
  for (SSegmentSlot* p : m_apSlots)
    if (p && p->uSegmentId == uSegmentId) return p;
  return nullptr;
}

ORV::COrv7ObjManager* COrv7CinemaManager::GetSegmentObjectManager(uint32_t uSegmentId) {
  SSegmentSlot* p = GetSegmentSlot(uSegmentId);
  return p ? p->pObjects : nullptr;
}

int32_t COrv7CinemaManager::TakeNextSlot() {
  const int32_t n = (m_nFlip & 1) ? 0 : 1;
  ++m_nFlip;
  return n;
}

namespace {

// The curve sets of live resource entries: only these are evaluated.
std::unordered_set<const void*>& CurveSets() {
  static std::unordered_set<const void*> s;
  return s;
}

// Curve sets larger than this are not prepared.
constexpr uint64_t kMaxCurveSetBytes = 16u << 20;

// A "MOP2" item's first clip, prepared in a copy (the run-time words of a set are written into
// it, so the loaded package stays as it was loaded).
void PrepareCurves(COrv7CinemaManager::SResourceEntry* e) {
  if (!e->pData || e->uSize < 32 || e->uSize > kMaxCurveSetBytes || std::memcmp(e->pData, "MOP2", 4) != 0) return;
  void* pCopy = CinemaHeapAlloc(static_cast<size_t>(e->uSize));
  if (!pCopy) return;
  std::memcpy(pCopy, e->pData, static_cast<size_t>(e->uSize));
  ORV::MotionSet* pSet = ORV::MotionSet::Prepare(pCopy, static_cast<size_t>(e->uSize));
  const ORV::MotionClip* pClip = pSet ? ORV::MotionSet::GetClip(pSet, 0) : nullptr;
  // Without a clip the version counts as 0, so a failed preparation takes the same refusal path
  // and frees the copy.
  const uint16_t uVersion = pClip ? ORV::MotionClip::GetVersionWord(pClip) : 0;
  // Both bytes have to be at least 2: 0x0202 passes, 0x0102 is refused for its high byte.
  if ((uVersion & 0xFF) < 2 || (uVersion >> 8) < 2) {
    OutputDebugStringA("COrv7CinemaManager: a curve set was refused\n");
    CinemaHeapFree(pCopy);
    return;
  }
  e->pCurveCopy = pCopy;
  e->pCurves = pClip;
  CurveSets().insert(pClip);
}

}  // namespace

namespace {

// The cinema component in control of each bound object.
std::unordered_map<const ORV::COrv7ObjBase*, const ORV::COrv7Obj_Cinema*>& Controllers() {
  static std::unordered_map<const ORV::COrv7ObjBase*, const ORV::COrv7Obj_Cinema*> m;
  return m;
}

// A binding's component goes: the one in control gives the object back (unless `bReset` is
// clear: a skipped cinema leaves its objects as they are).
void ReleaseWrapper(ORV::COrv7Obj_Cinema* p, bool bReset, bool bEffects) {
  if (!p) return;
  auto it = Controllers().find(p->GetObject());
  // Several components may refer to one object, but only the registered one restores it. The
  // others do not inherit control; the next binding of the object takes it.
  if (it != Controllers().end() && it->second == p) {
    Controllers().erase(it);
    if (bReset) p->ResetCinemaState();
  }
  if (bEffects) p->ReleaseEffects();
  delete p;
}

}  // namespace

// Looks the address up without reading through it, so a set already freed answers false unless a
// new one has taken its address.
bool COrv7CinemaManager::IsCurveSet(const void* p) { return p && CurveSets().count(p) != 0; }

void COrv7CinemaManager::FreeSlotResources(SSegmentSlot& slot) {
  for (uint32_t i = slot.uResourceCount; i-- > 0;) {
    SResourceEntry* e = slot.apResources[i];
    slot.apResources[i] = nullptr;
    if (!e) continue;
    // The clip leaves the live list before its copy is freed, so IsCurveSet does not accept freed
    // memory. The package is only forgotten here, not released.
    if (e->pCurves) CurveSets().erase(e->pCurves);
    if (e->pCurveCopy) CinemaHeapFree(e->pCurveCopy);
    e->pCurves = nullptr;
    e->pCurveCopy = nullptr;
    e->pPackage = nullptr;
    e->uSize = 0;
    CinemaHeapFree(e);
  }
  slot.uResourceCount = 0;
  if (slot.nTextures) QxTextureReleaseGroup(kTextureGroup + static_cast<uint32_t>(slot.nIndex));
  slot.nTextures = 0;
}

int32_t COrv7CinemaManager::ResetSegmentSlot(int32_t nSlot, uint32_t uSegmentId) {
  SSegmentSlot& slot = GetSlot(nSlot);
  slot.uSegmentId = uSegmentId;
  slot.uInstanceCount = 0;
  FreeSlotResources(slot);
  // The bindings of the segment the slot held go with it.
  ReleaseSlotBindings(slot, false);
  slot.nBindingsPresent = slot.nComplete = slot.nNeedsSwitch = 0;
  for (SDataItem& d : slot.aItems) d = {};
  // The slot's cut groups go with its instance entries.
  uint32_t nKept = 0;
  // Closes the gaps in place and keeps the order, so SCutGroup pointers taken before may
  // afterwards name another group. Groups store their slot as 0 or 1, and nSlot has to be given
  // the same way.
  for (uint32_t i = 0; i < m_uGroups; ++i)
    if (m_aGroups[i].nSlot != nSlot) m_aGroups[nKept++] = m_aGroups[i];
  m_uGroups = nKept;
  return 1;
}

bool COrv7CinemaManager::SetSegmentItem(int32_t nSlot, uint32_t uIndex, const void* pData, uint64_t uSize) {
  if (uIndex >= 4) return false;
  SDataItem& d = GetSlot(nSlot).aItems[uIndex];
  if (d.pData) return false;
  d = {uSize, pData};
  return true;
}

bool COrv7CinemaManager::AddResourceEntry(uint32_t uSegmentId, CDplPackage* pPackage, const void* pData,
                                          uint64_t uSize) {
  SSegmentSlot* slot = GetSegmentSlot(uSegmentId);
  if (!slot || slot->uResourceCount >= kResourceEntries) return false;
  void* p = CinemaHeapAlloc(sizeof(SResourceEntry));
  if (!p) return false;
  SResourceEntry* e = new (p) SResourceEntry{};
  e->pPackage = pPackage;
  e->pData = pData;
  e->uSize = uSize;
  // Data that is no usable curve set is still listed, without curves, so resource indices follow
  // the order of the calls. Only the address of pData is kept, so the data has to outlive the
  // entry.
  PrepareCurves(e);
  slot->apResources[slot->uResourceCount++] = e;
  return true;
}

COrv7CinemaManager::SResourceEntry* COrv7CinemaManager::GetResourceEntry(uint32_t uSegmentId, uint32_t uIndex) {
  SSegmentSlot* slot = GetSegmentSlot(uSegmentId);
  return slot && uIndex < slot->uResourceCount ? slot->apResources[uIndex] : nullptr;
}

CDplPackage* COrv7CinemaManager::GetResourceItem(uint32_t uSegmentId, uint32_t uIndex) {
  SResourceEntry* e = GetResourceEntry(uSegmentId, uIndex);
  return e ? e->pPackage : nullptr;
}

void COrv7CinemaManager::FreeResourceEntries(uint32_t uSegmentId) {
  if (SSegmentSlot* slot = GetSegmentSlot(uSegmentId)) FreeSlotResources(*slot);
}

COrv7CinemaManager::SCutGroup* COrv7CinemaManager::AddCutGroup(int32_t nSlot, uint32_t uCutId) {
  if (m_uGroups >= kCutGroups) return nullptr;
  SCutGroup& g = m_aGroups[m_uGroups++];
  g = {};
  g.uCutId = uCutId;
  // Marks a group without entries; the first AddInstanceEntry replaces it with the slot's fill
  // level.
  g.uFirst = UINT32_MAX;
  g.nSlot = nSlot & 1;
  return &g;
}

COrv7CinemaManager::SCutGroup* COrv7CinemaManager::FindCutGroup(uint32_t uCutId) {
  SCutGroup* pFound = nullptr;
  // The search runs to the end so that the latest group of a cut wins, for instance when both
  // slots hold one.
  for (uint32_t i = 0; i < m_uGroups; ++i)
    if (m_aGroups[i].uCutId == uCutId) pFound = &m_aGroups[i];
  return pFound;
}

COrv7CinemaManager::SInstanceEntry* COrv7CinemaManager::AddInstanceEntry(uint32_t uSegmentId, uint32_t uCutId,
                                                                          uint16_t uInstanceId, const void* pData,
                                                                          uint32_t uSubKey, uint32_t uBytes) {
  SCutGroup* g = FindCutGroup(uCutId);
  SSegmentSlot* slot = GetSegmentSlot(uSegmentId);
  if (!g || !slot || &GetSlot(g->nSlot) != slot) return nullptr;
  if (g->uFirst == UINT32_MAX) g->uFirst = slot->uInstanceCount;
  // The pair of instance id and sub-key is unique in a group: a repeat returns the first entry and
  // leaves its data untouched.
  for (uint32_t i = 0; i < g->uCount; ++i) {
    SInstanceEntry& e = slot->aInstances[g->uFirst + i];
    if (e.uInstanceId == uInstanceId && e.uSubKey == uSubKey) return &e;
  }
  // A group's entries are contiguous: only the group filled last may grow.
  const uint32_t uAt = g->uFirst + g->uCount;
  // If group A holds entries 0 to 2 and group B has taken 3, another entry for A would need place
  // 3 while the fill level is 4, so it is refused. Each group has to be completed before the next
  // begins.
  if (slot->uInstanceCount >= kInstanceEntries || uAt != slot->uInstanceCount) return nullptr;
  SInstanceEntry& e = slot->aInstances[uAt];
  e = {uInstanceId, uSubKey, pData, 0, 0};
  e.uBytes = pData ? uBytes : 0;
  ++g->uCount;
  ++slot->uInstanceCount;
  return &e;
}

COrv7CinemaManager::SInstanceEntry* COrv7CinemaManager::AddInstanceEntryWithValues(uint32_t uSegmentId,
                                                                                    uint32_t uCutId,
                                                                                    uint16_t uInstanceId,
                                                                                    const void* pData, uint32_t a,
                                                                                    uint32_t b) {
  SInstanceEntry* e = AddInstanceEntry(uSegmentId, uCutId, uInstanceId, pData, 0);
  if (e) {
    e->uValueA = a;
    e->uValueB = b;
  }
  return e;
}

COrv7CinemaManager::SInstanceEntry* COrv7CinemaManager::AddInstanceEntryPair(uint32_t uSegmentId, uint32_t uCutId,
                                                                              uint16_t uInstanceId, const void* pData,
                                                                              uint32_t a, const void* pSecond) {
  SInstanceEntry* e = AddInstanceEntry(uSegmentId, uCutId, uInstanceId, pData, 0);
  if (!e) return nullptr;
  e->uValueA = a;
  // The second data goes under sub-key 1 and carries no values. If it does not fit, null comes
  // back although the sub-key 0 entry stays.
  if (!AddInstanceEntry(uSegmentId, uCutId, uInstanceId, pSecond, 1)) return nullptr;
  return FindInstanceEntry(uCutId, uInstanceId, 0);
}

COrv7CinemaManager::SInstanceEntry* COrv7CinemaManager::FindInstanceEntry(uint32_t uCutId, uint16_t uInstanceId,
                                                                           uint32_t uSubKey) {
  SCutGroup* g = FindCutGroup(uCutId);
  if (!g || g->uFirst == UINT32_MAX) return nullptr;
  SSegmentSlot& slot = GetSlot(g->nSlot);
  for (uint32_t i = g->uCount; i-- > 0;) {
    SInstanceEntry& e = slot.aInstances[g->uFirst + i];
    if (e.uInstanceId == uInstanceId && e.uSubKey == uSubKey) return &e;
  }
  return nullptr;
}

const void* COrv7CinemaManager::FindInstanceData(uint32_t uCutId, uint16_t uInstanceId, uint32_t uSubKey) {
  SInstanceEntry* e = FindInstanceEntry(uCutId, uInstanceId, uSubKey);
  return e ? e->pData : nullptr;
}

COrv7CinemaManager::SBinding* COrv7CinemaManager::BindGameObject(uint32_t uSegmentId, uint32_t uCutId,
                                                                  uint16_t uInstanceId, int32_t nObjectSlot,
                                                                  ORV::COrv7ObjBase* pObject) {
  SSegmentSlot* slot = GetSegmentSlot(uSegmentId);
  const int32_t nRow = m_sceneInfo.FindCutIndex(uSegmentId - 1, uCutId);
  if (!slot || nRow < 0 || nRow >= static_cast<int32_t>(kRows) || uInstanceId >= kColumns) return nullptr;
  SBinding& b = slot->aBindings[nRow][uInstanceId];
  b.nSlot = nObjectSlot;
  // The old component goes first: if it controls this same object, its place has to be free before
  // the new one can take control.
  ReleaseWrapper(b.pWrapper, true, false);
  b.pWrapper = nullptr;
  if (pObject) {
    b.pWrapper = new ORV::COrv7Obj_Cinema(pObject);
    // One component takes control of an object however many instances bind it, so the first
    // one's saved transform and flags are those given back.
    if (Controllers().emplace(pObject, b.pWrapper).second) b.pWrapper->BeginCinema();
  }
  // Set even for a null object, so that ReleaseSlotBindings still walks the table and resets the
  // stored slot number.
  slot->nBindingsPresent = 1;
  return &b;
}

ORV::COrv7ObjBase* COrv7CinemaManager::FindBoundObject(uint32_t uSegmentId, uint32_t uCutId, uint16_t uInstanceId) {
  SBinding* b = FindBinding(uSegmentId, uCutId, uInstanceId);
  return b ? b->pWrapper->GetObject() : nullptr;
}

// uInstanceId is compared with the object slot stored by BindGameObject, not with its column. The
// first match decides, so one without a component gives null, and FindBoundObject may use pWrapper
// unchecked.
COrv7CinemaManager::SBinding* COrv7CinemaManager::FindBinding(uint32_t uSegmentId, uint32_t uCutId,
                                                               uint16_t uInstanceId) {
  SSegmentSlot* slot = GetSegmentSlot(uSegmentId);
  const int32_t nRow = m_sceneInfo.FindCutIndex(uSegmentId - 1, uCutId);
  if (!slot || nRow < 0 || nRow >= static_cast<int32_t>(kRows)) return nullptr;
  for (SBinding& b : slot->aBindings[nRow])
    if (b.nSlot == static_cast<int32_t>(uInstanceId)) return b.pWrapper ? &b : nullptr;
  return nullptr;
}

void COrv7CinemaManager::ReleaseBindings(uint32_t uSegmentId, bool bReleaseEffects) {
  if (SSegmentSlot* slot = GetSegmentSlot(uSegmentId)) ReleaseSlotBindings(*slot, bReleaseEffects);
}

void COrv7CinemaManager::ReleaseBindingEffects(uint32_t uSegmentId) {
  SSegmentSlot* slot = GetSegmentSlot(uSegmentId);
  if (!slot || !slot->nBindingsPresent) return;
  for (auto& row : slot->aBindings)
    for (SBinding& b : row)
      if (b.pWrapper) b.pWrapper->ReleaseEffects();
}

void COrv7CinemaManager::ReleaseSlotBindings(SSegmentSlot& slot, bool bReleaseEffects) {
  if (!slot.nBindingsPresent) return;
  for (auto& row : slot.aBindings) {
    for (SBinding& b : row) {
      // m_bSkipped has to be set before this runs, since it decides whether the objects get their
      // state back.
      ReleaseWrapper(b.pWrapper, !m_bSkipped, bReleaseEffects);
      b = SBinding{};
    }
  }
  slot.nBindingsPresent = 0;
}

bool COrv7CinemaManager::SwitchToSegment(uint32_t uSegmentId) {
  SSegmentSlot* slot = GetSegmentSlot(uSegmentId);
  if (!slot) return false;
  if (m_nKind == kKindCutscene) {
    if (uSegmentId > 1 && GetSegmentSlot(uSegmentId - 1)) ReleaseBindings(uSegmentId - 1, true);
    ORV::COrv7ObjManager* pWanted = ORV::GetObjManager(slot->nIndex == 0 ? 2 : 3);
    if (ORV::CurrentObjManager() != pWanted) {
      ORV::SetCurrentObjManager(pWanted);
      if (ORV::COrv7GameResourceReleaser* r = GetGameResource().GetReleaser())
        r->RequestRelease(slot->nIndex == 0 ? 7 : 6, false);
    }
  } else {
    ORV::SetCurrentObjManager(ORV::GetObjManager(m_nKind == kKindDd ? 1 : 0));
  }
  return true;
}

bool COrv7CinemaManager::QueueTimedMessage(int32_t nId, int32_t nParameter, int32_t nValue, float fDuration) {
  if (m_uTimed >= kTimedMessages) return false;
  m_aTimed[m_uTimed++] = {nId, nParameter, nValue, fDuration};
  // The sent list outlives the timers. When it is full the message is still queued, but
  // IsMessageKnown forgets it once its time is up.
  if (m_uSent < kSentMessages) m_anSent[m_uSent++] = nId;
  return true;
}

bool COrv7CinemaManager::IsMessageKnown(int32_t nId) const {
  for (uint32_t i = 0; i < m_uTimed; ++i)
    if (m_aTimed[i].nId == nId) return true;
  for (uint32_t i = 0; i < m_uSent; ++i)
    if (m_anSent[i] == nId) return true;
  return false;
}

void COrv7CinemaManager::ResetInstanceStates() {
  for (auto& track : m_aStates) {
    for (SInstanceState& st : track) {
      st.nActive = 0;
      st.nMode = 0;
      st.uValueB = 0;
      st.nSecond = -1;
      st.nFlag = 1;
    }
  }
}

void COrv7CinemaManager::StepTimedMessages(float fFrameTime) {
  uint32_t nKept = 0;
  for (uint32_t i = 0; i < m_uTimed; ++i) {
    STimedMessage& m = m_aTimed[i];
    if (m.fDuration > 0.0f) {
      m_nLastMessageId = m.nId;
      ++m_nMessagesSent;
      m.fDuration -= fFrameTime;
    }
    // A message of 0.05 s with frames of 0.03 s is counted twice, going to 0.02 and then -0.01,
    // where it is dropped. A duration of exactly 0 is neither counted nor lowered and stays until
    // ClearTimedMessages.
    if (m.fDuration >= 0.0f) m_aTimed[nKept++] = m;
  }
  m_uTimed = nKept;
}

void COrv7CinemaManager::ClearTimedMessages() {
  m_uTimed = 0;
  m_uSent = 0;
}

void COrv7CinemaManager::BeginPostScene() {
  PostProcessScene* pActive = PostProcessSceneSlot::GetScene();
  // A cinema begun again while its own scene is active keeps what it remembered.
  if (pActive != &m_postScene) m_pSavedPostScene = pActive;
  RebuildPostScene();
  PostProcessSceneSlot::SetScene(&m_postScene);
}

void COrv7CinemaManager::RebuildPostScene() {
  if (m_pSavedPostScene) {
    m_postScene.CopyFrom(*m_pSavedPostScene);
    // The cinema values of the copied scene are dropped, so this cinema starts from the defaults.
    m_postScene.m_cinema = PostProcessScene::SCinemaValues();
  } else {
    const PostProcessScene defaults;
    m_postScene.CopyFrom(defaults);
  }
}

void COrv7CinemaManager::EndPostScene() {
  // A scene another owner made active (or cleared, as the map does at its release) meanwhile stays.
  if (PostProcessSceneSlot::GetScene() == &m_postScene) PostProcessSceneSlot::SetScene(m_pSavedPostScene);
  m_pSavedPostScene = nullptr;
}

bool COrv7CinemaManager::SetPostCurves(const void* pCurves) {
  if (!pCurves || PostProcessSceneSlot::GetScene() != &m_postScene) return false;
  // Reads sizeof m_auPostCurves bytes, so the caller must supply at least that many; afterwards
  // its buffer may go.
  std::memcpy(m_auPostCurves, pCurves, sizeof m_auPostCurves);
  m_postScene.m_pColourCurves = m_auPostCurves;
  m_postScene.m_uColourCurveSize = sizeof m_auPostCurves;
  return true;
}

bool COrv7CinemaManager::ApplyRememberedCurveSet(int32_t nSet) {
  if (!m_pSavedPostScene || PostProcessSceneSlot::GetScene() != &m_postScene) return false;
  const uint8_t* pTable = m_pSavedPostScene->GetColourCurves();
  constexpr uint64_t kSet = 768;
  // Set 1 begins at byte 768 and needs a table of 1536. Widening before the addition keeps a large
  // set number from overflowing.
  if (!pTable || nSet < 0 || (static_cast<uint64_t>(nSet) + 1) * kSet > m_pSavedPostScene->m_uColourCurveSize)
    return false;
  // Points into the remembered scene's table instead of copying, so that table has to stay alive
  // while the set is in use.
  m_postScene.m_pColourCurves = pTable + static_cast<uint64_t>(nSet) * kSet;
  m_postScene.m_uColourCurveSize = static_cast<uint32_t>(kSet);
  return true;
}

void COrv7CinemaManager::ResetObjects(int32_t nFlag) {
  // A flag of 0 only empties the list. Objects are deactivated just when kOther is still set, so
  // one that has lost it meanwhile is left alone.
  for (uint32_t i = 0; nFlag && i < m_uActivated; ++i) {
    ORV::COrv7ObjBase* p = m_apActivated[i];
    if (p && (p->m_attribute.m_uFlags & ORV::COrv7Obj_Attribute::kOther)) p->Deactivate();
  }
  m_uActivated = 0;
}

void COrv7CinemaManager::ActivateObject(ORV::COrv7ObjBase* pObj) {
  // Objects already carrying kOther are not listed, so ResetObjects does not touch those that had
  // it before.
  if (!pObj || (pObj->m_attribute.m_uFlags & ORV::COrv7Obj_Attribute::kOther)) return;
  pObj->Activate();
  // With a full list the object is activated all the same, but ResetObjects will not reach it.
  if (m_uActivated < kActivatedObjects) m_apActivated[m_uActivated++] = pObj;
}

void COrv7CinemaManager::ReleasePlayback() {
  // The listed objects may go with the playback's bindings: the list forgets them.
  m_uActivated = 0;
  ClearTimedMessages();
  for (SSegmentSlot* p : m_apSlots)
    if (p) ReleaseSlotBindings(*p, true);
  for (float*& p : g_apLightSlots) p = nullptr;
}

COrv7CinemaManager::SInstanceState* COrv7CinemaManager::GetInstanceState(uint32_t uTrack, uint32_t uInstance) {
  // Keeps the low 19 bits, so 0x80002 names track 2.
  uTrack &= 0x7FFFFu;
  if (uTrack >= kTracks || uInstance >= kInstances) return nullptr;
  return &m_aStates[uTrack][uInstance];
}

// Asking also changes state: a cut id other than the last one restarts the counter at 0, so the
// first question about a new cut answers true. IsReverseBeginCounterZero does the same with a
// counter and cut id of its own.
bool COrv7CinemaManager::IsBeginCounterZero(uint32_t uCutId) {
  if (uCutId != m_uCounterCut) {
    m_uCounterCut = uCutId;
    m_nBeginCounter = 0;
  }
  return m_nBeginCounter == 0;
}

bool COrv7CinemaManager::IsReverseBeginCounterZero(uint32_t uCutId) {
  if (uCutId != m_uReverseCounterCut) {
    m_uReverseCounterCut = uCutId;
    m_nReverseBeginCounter = 0;
  }
  return m_nReverseBeginCounter == 0;
}

void COrv7CinemaManager::NoteCutInUse(uint32_t uCutId) {
  for (uint32_t i = 0; i < m_uCutsInUse; ++i)
    if (m_auCutsInUse[i] == uCutId) return;
  if (m_uCutsInUse < CCinemaQFICInfo::kMaxCuts) m_auCutsInUse[m_uCutsInUse++] = uCutId;
}

// Stores the pointer, not the values, so the light has to stay alive until its slot is cleared.
void COrv7CinemaManager::SetCinemaLightSlot(float* pLight, uint32_t n) {
  if (n < kLights) g_apLightSlots[n] = pLight;
}

float* COrv7CinemaManager::GetCinemaLightSlot(uint32_t n) { return n < kLights ? g_apLightSlots[n] : nullptr; }

// Returns 0 for a null group or an id of 0, and StepScenePackage answers such a key with -1. A
// package already loaded starts no new load.
ORV::ResourceKey COrv7CinemaManager::RequestScenePackage(ORV::COrv7ResourceManager* pGroup, uint32_t uDplId) {
  const ORV::ResourceKey uKey = pGroup && uDplId ? pGroup->RequestDpl(uDplId) : 0;
  const ORV::COrv7Resource* r = uKey ? pGroup->FindResource(uKey, true) : nullptr;
  if (r && !r->IsLoaded()) pGroup->BeginLoad();
  return uKey;
}

int32_t COrv7CinemaManager::StepScenePackage(ORV::COrv7ResourceManager* pGroup, ORV::ResourceKey uKey,
                                             CDplPackage** ppPackage) {
  *ppPackage = nullptr;
  ORV::COrv7Resource* r = pGroup && uKey ? pGroup->FindResource(uKey, true) : nullptr;
  // The kind test is what makes the cast to COrv7ResourceDpl below valid.
  if (!r || r->GetKind() != ORV::kResourceKindDpl) return -1;
  if (!r->IsLoaded()) {
    const int32_t nGroup = pGroup->UpdateLoad();
    // UpdateLoad may have finished the package just now, so it is asked again before the group's
    // result is judged.
    if (!r->IsLoaded()) {
      // A group with nothing left to load, or a package no loader works on any more, has given up
      // on it; otherwise it is still on its way.
      if (nGroup == ORV::kLoadFailed || nGroup == ORV::kLoadDone || !r->IsLoadRequested()) return -1;
      return 0;
    }
  }
  CDplPackage* pPackage = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  // A result of 1 means loading is over, not that the package is usable: one not begun, with fewer
  // than two items or with a sub-package as item 0 leaves *ppPackage null.
  if (pPackage && pPackage->IsBegun() && pPackage->GetItemCount() >= 2 && !pPackage->IsSubPackage(0))
    *ppPackage = pPackage;
  return 1;
}
