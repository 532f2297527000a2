/*
 * Plays a scene built of segments, each with one SegmentTrack per track that plays its cuts one
 * after another. Create decodes the bytes and builds this tree without loading a cut. Repeated
 * Prefetch calls load the segment at m_uPrefetch bit by bit and then move that index on in the
 * play direction, while Apply and Advance work on the segment at m_uCurrent. Advance crosses to a
 * neighbour only once that one is ready, then unloads the one it left. Reset, Locate and
 * SetDirection can drop segments and put m_uPrefetch back on m_uCurrent.
 */
#include "engine/cinematics/Scene.h"

#include <cmath>
#include <cstring>

#include "engine/cinematics/CutData.h"

namespace QX::FW::IngameCinematics {

using Scene = Sequencer::Impl::Cinema::Scene;

// ---- SegmentTrack

SegmentTrack::~SegmentTrack() { Unload(); }

// The slots stay in m_cuts, only emptied, so they keep matching m_table and LoadNext starts again
// at the first. m_uEnd has to return to 0 because LoadNext adds to it.
void SegmentTrack::Unload() {
  for (CutData*& p : m_cuts) {
    delete p;
    p = nullptr;
  }
  m_uStart = 0;
  m_uEnd = 0;
}

// Fills the first empty slot, so the loaded cuts form an unbroken run from the front. A call that
// loads a cut still returns false, even for the last one: a track of two cuts needs three calls to
// get true. A disabled or empty track counts as done at once.
bool SegmentTrack::LoadNext(Context* pOwner, uint32_t uSegmentID) {
  if (m_bDisabled || m_cuts.empty()) return true;
  size_t i = 0;
  while (i < m_cuts.size() && m_cuts[i]) ++i;
  if (i == m_cuts.size()) return true;
  const void* pData = nullptr;
  uint64_t uSize = 0;
  // Missing or broken cut bytes are asked for again on the next load.
  if (!pOwner->m_pResource->GetCutData(pOwner, &pData, &uSize, uSegmentID, m_table[i].CutID)) return false;
  CutData* pCut = new CutData(pOwner, pData, uSize);
  if (!pCut) return false;
  if (!pCut->Valid()) {
    delete pCut;
    return false;
  }
  m_cuts[i] = pCut;
  if (i == 0) m_uStart = pCut->GetFirstFrame();
  // Cuts lie end to end on the track, so their last frames add up: cuts ending at 100 and 50 give
  // an m_uEnd of 150.
  m_uEnd += pCut->GetLastFrame();
  pCut->Bind(uSegmentID);
  return false;
}

// Finds the cut under the frame and passes it a frame relative to that cut. With cuts ending at
// 100 and 50, frame 120.5 is past the first and reaches the second as 20.5, while frame 100 still
// belongs to the first.
void SegmentTrack::Apply(uint32_t uSegmentID, float fFrame, float fFrameStep) {
  if (m_bDisabled) return;
  const uint32_t f = static_cast<uint32_t>(fFrame);
  if (f < m_uStart || f > m_uEnd) return;
  uint32_t uSum = 0;
  for (CutData* p : m_cuts) {
    // Slots fill in order, so nothing after an empty one is loaded either.
    if (!p) return;
    if (p->GetLastFrame() + uSum >= f) {
      p->Dispatch(uSegmentID, m_uTrackID, fFrame - static_cast<float>(uSum), fFrameStep);
      return;
    }
    uSum += p->GetLastFrame();
  }
}

CutData* SegmentTrack::FindCut(uint32_t uCutID) const {
  // m_table and m_cuts share positions; a cut that is listed but not loaded gives null.
  for (size_t i = 0; i < m_table.size(); ++i)
    if (m_table[i].CutID == uCutID) return m_cuts[i];
  return nullptr;
}

// ---- Segment

Segment::~Segment() {
  for (SegmentTrack* t : m_tracks) delete t;
}

bool Segment::Load(Context* pOwner) {
  if (!m_bResourceReady) {
    // Set before the request, so Unload releases the segment even when its loading never finished.
    m_bResourceRequested = true;
    if (!pOwner->m_pResource->LoadSegment(pOwner, m_uID)) return false;
    m_bResourceReady = true;
  }
  if (m_bTracksLoaded) return true;
  bool bDone = true;
  // No early exit: each call gives every track its turn, so the tracks load side by side.
  for (SegmentTrack* t : m_tracks)
    if (!t->LoadNext(pOwner, m_uID)) bDone = false;
  if (!bDone) return false;
  m_uStart = m_uEnd = 0;
  if (!m_tracks.empty()) {
    // The policy picks the playable range. For tracks ending at 120 and 90, policy 1 runs to 120
    // and policy 2 to 90, both from the first track's start. Policy 3 takes start and end from the
    // primary track, matched by id or name. Any other value leaves 0 to 0, and Apply then plays
    // nothing.
    if (m_uPolicy == 1) {
      m_uStart = m_tracks[0]->m_uStart;
      for (SegmentTrack* t : m_tracks)
        if (t->m_uEnd > m_uEnd) m_uEnd = t->m_uEnd;
    } else if (m_uPolicy == 2) {
      m_uStart = m_tracks[0]->m_uStart;
      uint32_t r = 0;
      for (SegmentTrack* t : m_tracks)
        if (r == 0 || t->m_uEnd < r) r = t->m_uEnd;
      m_uEnd = r;
    } else if (m_uPolicy == 3) {
      for (SegmentTrack* t : m_tracks) {
        const bool bName = m_pPrimaryName && t->m_pTrackName && std::strcmp(m_pPrimaryName, t->m_pTrackName) == 0;
        if (t->m_uTrackID == m_uPrimaryID || bName) {
          m_uStart = t->m_uStart;
          m_uEnd = t->m_uEnd;
          break;
        }
      }
    }
  }
  m_bTracksLoaded = true;
  return true;
}

void Segment::Unload(Context* pOwner) {
  // The cuts go first, as they were built from bytes the resource supplied.
  for (SegmentTrack* t : m_tracks)
    if (t) t->Unload();
  m_bTracksLoaded = false;
  if (m_bResourceRequested) pOwner->m_pResource->ReleaseSegment(pOwner, m_uID);
  m_uStart = m_uEnd = 0;
  m_bResourceRequested = m_bResourceReady = false;
}

void Segment::Apply(float fFrame, float fFrameStep) {
  if (m_tracks.empty() || !Ready()) return;
  const uint32_t f = static_cast<uint32_t>(fFrame);
  if (f < m_uStart || f > m_uEnd) return;
  if (m_uPolicy == 1 || m_uPolicy == 2) {
    for (SegmentTrack* t : m_tracks) t->Apply(m_uID, fFrame, fFrameStep);
  } else if (m_uPolicy == 3) {
    // Under policy 3 the track with the primary id is applied ahead of the others, which follow in
    // list order.
    SegmentTrack* pPrimary = nullptr;
    for (SegmentTrack* t : m_tracks)
      if (t->m_uTrackID == m_uPrimaryID) {
        pPrimary = t;
        break;
      }
    if (pPrimary) pPrimary->Apply(m_uID, fFrame, fFrameStep);
    for (SegmentTrack* t : m_tracks)
      if (t != pPrimary) t->Apply(m_uID, fFrame, fFrameStep);
  }
}

bool Segment::Lists(uint32_t uCutID) const {
  for (SegmentTrack* t : m_tracks)
    for (const CutEntry& e : t->m_table)
      if (e.CutID == uCutID) return true;
  return false;
}

bool Segment::ListsName(const char* pName) const {
  if (!pName) return false;
  for (SegmentTrack* t : m_tracks)
    for (const CutEntry& e : t->m_table)
      if (e.CutName && std::strcmp(e.CutName, pName) == 0) return true;
  return false;
}

SceneData::~SceneData() {
  for (Segment* s : m_segments) delete s;
}

// ---- Scene

Scene* Scene::Create(Sequencer::Config* pConfig, IResource* pResource, IObject* pObject, const void* pData,
                     uint64_t uSize) {
  Scene* pScene = new Scene();
  if (!pScene) return nullptr;
  pScene->m_pConfig = pConfig;
  pScene->m_pResource = pResource;
  pScene->m_pObject = pObject;
  SceneData* d = pScene->m_pData = new SceneData();
  if (!d || !d->m_reader.Read(pData, uSize)) {
    // Deleting the half-built scene is enough on each failure, because the lists start out filled
    // with null and the destructors cope with null entries.
    delete pScene;
    return nullptr;
  }
  const SceneReader& r = d->m_reader;
  pConfig->CheckSceneFormat(r.VersionA, r.VersionB, r.FormatCode);
  d->m_segments.assign(r.SegmentMax, nullptr);
  for (uint32_t i = 0; i < r.SegmentMax; ++i) {
    Segment* s = d->m_segments[i] = new Segment();
    if (!s) {
      delete pScene;
      return nullptr;
    }
    // Segment ids count from 1, which leaves 0 free to mean "none" in the lookups.
    s->m_uID = i + 1;
    s->m_uPolicy = r.TrackSyncPolicy;
    s->m_uPrimaryID = r.PrimaryTrackID;
    s->m_pPrimaryName = r.PrimaryTrackName;
    s->m_tracks.assign(r.TrackMax, nullptr);
    for (uint32_t j = 0; j < r.TrackMax; ++j) {
      SegmentTrack* t = s->m_tracks[j] = new SegmentTrack();
      if (!t) {
        delete pScene;
        return nullptr;
      }
      t->m_uTrackID = r.Tracks[j].TrackID;
      t->m_pTrackName = r.Tracks[j].TrackName;
      // The entries are copied, but their names still point into pData, which therefore has to
      // outlive the scene.
      t->m_table = r.Tracks[j].Segments[i];
      t->m_cuts.assign(t->m_table.size(), nullptr);
    }
  }
  for (uint32_t j = 0; j < r.TrackMax; ++j) {
    const uint32_t uId = r.Tracks[j].TrackID;
    // The track id less 1 is used as an index below, so ids outside 1 to TrackMax are skipped.
    if (uId < 1 || uId > r.TrackMax) continue;
    const bool bOff = pConfig->IsTrackDisabled(uId);
    for (Segment* s : d->m_segments) s->m_tracks[uId - 1]->m_bDisabled = bOff;
  }
  return pScene;
}

// Segments are unloaded here because releasing their resource needs the scene as context, which
// Segment's own destructor does not have.
Scene::~Scene() {
  if (m_pData) {
    for (Segment* s : m_pData->m_segments)
      if (s) s->Unload(this);
    delete m_pData;
  }
}

Segment* Scene::Current() const {
  return m_pData->m_uCurrent < m_pData->m_segments.size() ? m_pData->m_segments[m_pData->m_uCurrent] : nullptr;
}

// Passing -1 matches no index and so unloads every segment.
void Scene::UnloadAllBut(int32_t nKeep) {
  for (size_t i = 0; i < m_pData->m_segments.size(); ++i)
    if (static_cast<int32_t>(i) != nKeep) m_pData->m_segments[i]->Unload(this);
}

// Moves the index one segment in the play direction. It stays put and gives false at either end of
// the scene or while the direction is 0.
bool Scene::StepIndex(uint32_t* pIndex) const {
  const uint32_t n = static_cast<uint32_t>(m_pData->m_segments.size());
  if (m_pData->m_nDirection < 0 && *pIndex > 0) {
    --*pIndex;
    return true;
  }
  if (m_pData->m_nDirection > 0 && *pIndex + 1 < n) {
    ++*pIndex;
    return true;
  }
  return false;
}

uint32_t Scene::GetSceneID() const { return m_pData->m_reader.SceneID; }

// Meant to be called again and again: a call does one round of loading, and only a fully loaded
// segment moves the index on. With direction 1 from segment index 0 it works through 1, 2 and so
// on to the last; with direction 0 it stays on the current one.
void Scene::Prefetch() {
  if (m_pData->m_uPrefetch >= m_pData->m_segments.size()) return;
  if (m_pData->m_segments[m_pData->m_uPrefetch]->Load(this)) StepIndex(&m_pData->m_uPrefetch);
}

uint32_t Scene::GetStartFrame() const { return Current() ? Current()->m_uStart : 0; }
uint32_t Scene::GetEndFrame() const { return Current() ? Current()->m_uEnd : 0; }

uint32_t Scene::GetCutID(uint32_t uTrackNumber) const {
  Segment* s = Current();
  if (!s || uTrackNumber < 1 || uTrackNumber > s->m_tracks.size()) return 0;
  // Converting a float outside the range of uint32_t is undefined, so the frame is checked first.
  // The bound is the largest float below 2^32, and a NaN fails the test too.
  if (!(m_fFrame >= 0.0f && m_fFrame < 4294967040.0f)) return 0;
  const uint32_t f = static_cast<uint32_t>(m_fFrame);
  if (f < s->m_uStart || f > s->m_uEnd) return 0;
  SegmentTrack* t = s->m_tracks[uTrackNumber - 1];
  uint32_t uSum = 0;
  for (size_t i = 0; i < t->m_cuts.size() && t->m_cuts[i]; ++i) {
    uSum += t->m_cuts[i]->GetLastFrame();
    if (uSum >= f) return t->m_table[i].CutID;
  }
  return 0;
}

// Rewinding drops all segments and returns to the first; otherwise the current one stays loaded.
// The direction becomes 0 either way, so Prefetch will not look ahead until SetDirection is
// called.
bool Scene::Reset(int32_t*, bool bRewind) {
  if (bRewind) {
    UnloadAllBut(-1);
    m_pData->m_uCurrent = m_pData->m_uPrefetch = 0;
  } else {
    UnloadAllBut(static_cast<int32_t>(m_pData->m_uCurrent));
    m_pData->m_uPrefetch = m_pData->m_uCurrent;
  }
  m_pData->m_nDirection = 0;
  return true;
}

bool Scene::ContainsFrame(float fFrame) const {
  Segment* s = Current();
  return s && fFrame >= static_cast<float>(s->m_uStart) && fFrame <= static_cast<float>(s->m_uEnd);
}

bool Scene::HasCutName(const char* pName) const { return FindSegmentOfCutName(pName) != 0; }
bool Scene::HasCut(uint32_t uCutID) const { return FindSegmentOfCut(uCutID) != 0; }
bool Scene::HasSegment(uint32_t uSegmentID) const {
  return uSegmentID >= 1 && uSegmentID <= m_pData->m_segments.size();
}

// Spread over several calls, with progress kept in *pStep: 0 selects the segment, 1 waits until it
// is ready, 2 only tests the frame. Prefetch has to run between calls, as nothing is loaded here.
// A false with *pStep at 1 means still loading, at 2 that the frame lies outside the segment.
bool Scene::Locate(int32_t* pStep, uint32_t uSegmentID, uint32_t uFrame) {
  if (*pStep == 0) {
    if (!HasSegment(uSegmentID)) return false;
    const uint32_t i = uSegmentID - 1;
    UnloadAllBut(i == m_pData->m_uCurrent ? static_cast<int32_t>(i) : -1);
    m_pData->m_uCurrent = m_pData->m_uPrefetch = i;
    m_pData->m_nDirection = 0;
    *pStep = 1;
  }
  if (*pStep == 1) {
    if (!Current()->Ready()) return false;
    *pStep = 2;
  }
  return uFrame >= Current()->m_uStart && uFrame <= Current()->m_uEnd;
}

bool Scene::SetDirection(int32_t*, float fSpeed) {
  const int32_t d = fSpeed > 0.0f ? 1 : (fSpeed < 0.0f ? -1 : 0);
  // Segments loaded ahead for the old direction are of no use for the new one, so prefetching
  // restarts from the current segment. A change of speed with the same sign keeps them.
  if (d != m_pData->m_nDirection) {
    UnloadAllBut(static_cast<int32_t>(m_pData->m_uCurrent));
    m_pData->m_uPrefetch = m_pData->m_uCurrent;
  }
  m_pData->m_nDirection = d;
  return true;
}

bool Scene::Apply(int32_t*, float fFrame, float fFrameStep) {
  if (Segment* s = Current())
    if (fFrame >= 0.0f && fFrame < 4294967040.0f) s->Apply(fFrame, fFrameStep);
  return true;
}

uint32_t Scene::GetSegmentID() const { return Current() ? Current()->m_uID : 0; }

uint32_t Scene::FindSegmentOfCut(uint32_t uCutID) const {
  for (Segment* s : m_pData->m_segments)
    if (s->Lists(uCutID)) return s->m_uID;
  return 0;
}

uint32_t Scene::FindSegmentOfCutName(const char* pName) const {
  for (Segment* s : m_pData->m_segments)
    if (s->ListsName(pName)) return s->m_uID;
  return 0;
}

// Moves the play position by one frame step; true only when the scene has run out in the direction
// of play and the frame was clamped. False also covers waiting for a segment that is not ready, in
// which case the frame stands still.
bool Scene::Advance() {
  Segment* s = Current();
  if (!s || !s->Ready()) return false;
  const float p = m_fFrame + m_fFrameStep;
  const float fS = static_cast<float>(s->m_uStart);
  // The last frame lasts a full frame, so a segment ending at 100 plays up to just under 101.
  const float fE = static_cast<float>(s->m_uEnd) + 1.0f;
  if (p >= fS && p < fE) {
    m_fFrame = p;
    return false;
  }
  // The neighbour is tried on a copy of the index, so nothing changes if it is not ready. At the
  // end of the scene the copy stays on the current segment, which is ready, and the code goes on
  // to the clamping.
  uint32_t uNext = m_pData->m_uCurrent;
  StepIndex(&uNext);
  if (!m_pData->m_segments[uNext]->Ready()) return false;
  const uint32_t uLeft = m_pData->m_uCurrent;
  if (StepIndex(&m_pData->m_uCurrent)) {
    m_pData->m_segments[uLeft]->Unload(this);
    Segment* n = Current();
    // Backward, the crossing lands on the earlier segment's last frame (less what overshot).
    if (p < fS)
      m_fFrame = static_cast<float>(n->m_uEnd) + 1.0f - (fS - p);
    else
      m_fFrame = static_cast<float>(n->m_uStart) + (p - fE);
    return false;
  }
  if (p < fS) {
    m_fFrame = fS;
    return true;
  }
  // Still truncates to the last frame, as 100.999 gives 100, so the final picture stays within the
  // segment's range.
  m_fFrame = static_cast<float>(s->m_uEnd) + 0.999f;
  return true;
}

namespace {
// Finds the cut by segment and id, then lets get read the name from it. Only a loaded cut on an
// enabled track can answer; the first entry with the id settles the result, even if that is null.
template <typename F>
const char* QueryName(const SceneData* d, uint32_t uSegmentID, uint32_t uCutID, F get) {
  if (uSegmentID < 1 || uSegmentID > d->m_segments.size()) return nullptr;
  for (SegmentTrack* t : d->m_segments[uSegmentID - 1]->m_tracks) {
    for (size_t i = 0; i < t->m_table.size(); ++i) {
      if (t->m_table[i].CutID != uCutID) continue;
      if (t->m_bDisabled || !t->m_cuts[i]) return nullptr;
      return get(t->m_cuts[i]);
    }
  }
  return nullptr;
}
}  // namespace

const char* Scene::GetInstanceName(uint32_t uSeg, uint32_t uCut, uint16_t uID) const {
  return QueryName(m_pData, uSeg, uCut, [uID](CutData* c) { return c->GetInstanceName(uID); });
}
const char* Scene::GetInstanceKindName(uint32_t uSeg, uint32_t uCut, uint16_t uID) const {
  return QueryName(m_pData, uSeg, uCut, [uID](CutData* c) { return c->GetInstanceKindName(uID); });
}
const char* Scene::GetParameterName(uint32_t uSeg, uint32_t uCut, uint16_t uID) const {
  return QueryName(m_pData, uSeg, uCut, [uID](CutData* c) { return c->GetParameterName(uID); });
}
const char* Scene::GetObjectName(uint32_t uSeg, uint32_t uCut, uint16_t uID) const {
  return QueryName(m_pData, uSeg, uCut, [uID](CutData* c) { return c->GetObjectName(uID); });
}

}  // namespace QX::FW::IngameCinematics
