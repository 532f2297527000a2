/*
 * Decodes scene files into tracks, segments and cut lists, in two ways. SceneReader::Read fills
 * the tables the scene is built from, track by track; PreReadScene makes one flat list of cuts
 * ordered by segment, then track. Both walk the cut id and cut name chunks in parallel, with
 * offsets that run on from one segment to the next, and both build a local result that is handed
 * over only on success.
 */
#include "engine/cinematics/SceneReader.h"

#include <cstring>

namespace QX::FW::IngameCinematics {
namespace {

constexpr uint16_t kTagSceneHeader = 0x1000;
constexpr uint16_t kTagSceneName = 0x1001;
constexpr uint16_t kTagTrackID = 0x2000;
constexpr uint16_t kTagTrackName = 0x2001;
constexpr uint16_t kTagCutIDs = 0x2002;
constexpr uint16_t kTagCutNames = 0x2003;

// Moves a payload offset up so that its file offset is a multiple of 4; false past the payload.
bool AlignInPayload(const uint8_t* pFile, const uint8_t* pPayload, uint32_t uSize, uint32_t* pOff) {
  // Alignment counts from the start of the file, not of the payload: a position at file offset 30
  // gets 2 bytes of padding and one at 32 gets none.
  const uint64_t uAt = static_cast<uint64_t>(pPayload - pFile) + *pOff;
  const uint32_t uPad = static_cast<uint32_t>((4 - (uAt & 3)) & 3);
  // *pOff must not exceed uSize here, or the unsigned subtraction would wrap.
  if (uPad > uSize - *pOff) return false;
  *pOff += uPad;
  return true;
}

bool ReadCount(const uint8_t* p, uint32_t uSize, uint32_t* pOff, uint32_t* pCount) {
  // Testing the offset before subtracting keeps the difference from wrapping.
  if (*pOff > uSize || uSize - *pOff < 4) return false;
  *pCount = ReadU32(p + *pOff);
  *pOff += 4;
  return true;
}

}  // namespace

void SceneReader::Clear() { *this = SceneReader(); }

bool SceneReader::Read(const void* pData, uint64_t uSize) {
  Clear();
  // Work goes into a local reader, so an early return leaves this one empty as Clear left it.
  SceneReader r;
  if (!r.m_chunks.Open(pData, uSize)) return false;
  const ChunkReader& c = r.m_chunks;
  r.FormatCode = c.GetFormatCode();
  r.VersionA = c.GetVersionA();
  r.VersionB = c.GetVersionB();
  uint32_t uSz = 0;
  // The header chunk may be absent; the counts then stay 0 and the result is a scene without
  // tracks.
  if (const uint8_t* h = c.Find(kTagSceneHeader, 0, &uSz)) {
    // Five 32-bit fields take 20 bytes; under policy 3 the primary track's name follows them at
    // offset 20.
    if (uSz < 20) return false;
    r.SceneID = ReadU32(h);
    r.TrackMax = ReadU32(h + 4);
    r.SegmentMax = ReadU32(h + 8);
    r.TrackSyncPolicy = ReadU32(h + 12);
    r.PrimaryTrackID = ReadU32(h + 16);
    if (r.TrackSyncPolicy == 3) {
      uint32_t uOff = 20;
      r.PrimaryTrackName = ReadStoredName(h, uSz, &uOff);
      if (!r.PrimaryTrackName) return false;
    }
  }
  // Checked before the counts size any list, so a bad header cannot cause a huge allocation.
  if (r.TrackMax > kMaxSceneTracks || r.SegmentMax > kMaxSceneSegments) return false;
  if (const uint8_t* n = c.Find(kTagSceneName, 0, &uSz)) {
    uint32_t uOff = 0;
    r.SceneName = ReadStoredName(n, uSz, &uOff);
    if (!r.SceneName) return false;
  }
  uint32_t uCuts = 0;
  r.Tracks.resize(r.TrackMax);
  // The track's position selects its chunk of each tag.
  for (uint32_t i = 0; i < r.TrackMax; ++i) {
    TrackRecord& t = r.Tracks[i];
    t.Segments.resize(r.SegmentMax);
    if (const uint8_t* p = c.Find(kTagTrackID, i, &uSz)) {
      if (uSz < 4) return false;
      t.TrackID = ReadU32(p);
    }
    if (const uint8_t* p = c.Find(kTagTrackName, i, &uSz)) {
      uint32_t uOff = 0;
      t.TrackName = ReadStoredName(p, uSz, &uOff);
      if (!t.TrackName) return false;
    }
    uint32_t uIdSize = 0, uNameSize = 0;
    const uint8_t* pIds = c.Find(kTagCutIDs, i, &uIdSize);
    const uint8_t* pNames = c.Find(kTagCutNames, i, &uNameSize);
    // These offsets live outside the segment loop because one chunk holds the lists of all
    // segments in turn. Ids for two segments with 2 and 1 cuts take 4 + 8 + 4 + 4 = 20 bytes.
    uint32_t uIdOff = 0, uNameOff = 0;
    for (uint32_t s = 0; s < r.SegmentMax; ++s) {
      uint32_t uCount = 0, uNameCount = 0;
      if (pIds && !ReadCount(pIds, uIdSize, &uIdOff, &uCount)) return false;
      if (pNames) {
        // Names vary in length and can end at any offset, so the next count is looked for at the
        // next multiple of 4.
        if (!AlignInPayload(c.GetBytes(), pNames, uNameSize, &uNameOff)) return false;
        if (!ReadCount(pNames, uNameSize, &uNameOff, &uNameCount)) return false;
        // With names alone, their count sizes the list and the ids stay 0; with both chunks the
        // counts have to agree.
        if (!pIds) uCount = uNameCount;
        if (uNameCount != uCount) return false;
      }
      // uCuts is the total over all tracks and segments and never passes the limit, so this
      // subtraction cannot wrap, while adding first could.
      if (uCount > kMaxSceneCuts - uCuts) return false;
      uCuts += uCount;
      // Dividing the bytes left avoids the overflow that uCount * 4 could have; once this holds,
      // the id reads below need no checks of their own.
      if (pIds && uCount > (uIdSize - uIdOff) / 4) return false;
      std::vector<CutEntry>& list = t.Segments[s];
      list.resize(uCount);
      for (uint32_t k = 0; k < uCount; ++k) {
        if (pIds) {
          list[k].CutID = ReadU32(pIds + uIdOff);
          uIdOff += 4;
        }
        if (pNames) {
          list[k].CutName = ReadStoredName(pNames, uNameSize, &uNameOff);
          if (!list[k].CutName) return false;
        }
      }
    }
  }
  *this = std::move(r);
  return true;
}

// The one bounds check behind the cut getters; they turn its null into 0 or a null name.
const CutEntry* SceneReader::Entry(uint32_t uTrack, uint32_t uSegment, uint32_t uPos) const {
  if (uTrack >= Tracks.size() || uSegment >= Tracks[uTrack].Segments.size()) return nullptr;
  const std::vector<CutEntry>& list = Tracks[uTrack].Segments[uSegment];
  return uPos < list.size() ? &list[uPos] : nullptr;
}

uint32_t SceneReader::GetTrackID(uint32_t uTrack) const { return uTrack < Tracks.size() ? Tracks[uTrack].TrackID : 0; }
const char* SceneReader::GetTrackName(uint32_t uTrack) const {
  return uTrack < Tracks.size() ? Tracks[uTrack].TrackName : nullptr;
}
uint32_t SceneReader::GetCutCount(uint32_t uTrack, uint32_t uSegment) const {
  if (uTrack >= Tracks.size() || uSegment >= Tracks[uTrack].Segments.size()) return 0;
  return static_cast<uint32_t>(Tracks[uTrack].Segments[uSegment].size());
}
uint32_t SceneReader::GetCutID(uint32_t uTrack, uint32_t uSegment, uint32_t uPos) const {
  const CutEntry* e = Entry(uTrack, uSegment, uPos);
  return e ? e->CutID : 0;
}
const char* SceneReader::GetCutName(uint32_t uTrack, uint32_t uSegment, uint32_t uPos) const {
  const CutEntry* e = Entry(uTrack, uSegment, uPos);
  return e ? e->CutName : nullptr;
}

// Stricter than Read: the header, a nonzero scene id and both cut chunks of each track are
// required when there are segments to read.
bool PreReadScene(const void* pData, uint64_t uSize, bool bCollectNames, ScenePreRead* pOut) {
  *pOut = ScenePreRead();
  // Set ahead of the checks, so the flag is kept in *pOut on failure too.
  pOut->CollectNames = bCollectNames;
  if (!pData || uSize < ChunkReader::kHeaderSize || std::memcmp(pData, "QFICSCEN", 8) != 0) return false;
  ChunkReader c;
  if (!c.Open(pData, uSize)) return false;
  ScenePreRead r;
  r.CollectNames = bCollectNames;
  r.VersionA = c.GetVersionA();
  r.VersionB = c.GetVersionB();
  const uint8_t* apIds[kMaxSceneTracks] = {};
  const uint8_t* apNames[kMaxSceneTracks] = {};
  uint32_t auIdSize[kMaxSceneTracks] = {}, auNameSize[kMaxSceneTracks] = {};
  bool bHeader = false;
  uint32_t uSz = 0;
  if (const uint8_t* h = c.Find(kTagSceneHeader, 0, &uSz)) {
    // Only the first three header fields are used here, so 12 bytes are enough.
    if (uSz < 12) return false;
    r.SceneID = ReadU32(h);
    r.TrackMax = ReadU32(h + 4);
    r.SegmentMax = ReadU32(h + 8);
    bHeader = true;
  }
  if (!bHeader || r.SceneID == 0) return false;
  if (r.TrackMax > kMaxSceneTracks || r.SegmentMax > kMaxSceneSegments) return false;
  for (uint32_t t = 0; t < kMaxSceneTracks; ++t) {
    apIds[t] = c.Find(kTagCutIDs, t, &auIdSize[t]);
    apNames[t] = c.Find(kTagCutNames, t, &auNameSize[t]);
  }
  // Each track needs its own pair of offsets, since the loop visits all tracks for one segment
  // before going on to the next.
  uint32_t auIdOff[kMaxSceneTracks] = {}, auNameOff[kMaxSceneTracks] = {};
  for (uint32_t s = 0; s < r.SegmentMax; ++s) {
    for (uint32_t t = 0; t < r.TrackMax; ++t) {
      if (!apIds[t] || !apNames[t]) return false;
      if (!AlignInPayload(c.GetBytes(), apIds[t], auIdSize[t], &auIdOff[t])) return false;
      if (!AlignInPayload(c.GetBytes(), apNames[t], auNameSize[t], &auNameOff[t])) return false;
      uint32_t uCount = 0, uIdCount = 0;
      if (!ReadCount(apNames[t], auNameSize[t], &auNameOff[t], &uCount)) return false;
      if (!ReadCount(apIds[t], auIdSize[t], &auIdOff[t], &uIdCount) || uIdCount != uCount) return false;
      // r.Cuts grows by one per cut, so its size is the running total the limit applies to.
      if (uCount > kMaxSceneCuts - r.Cuts.size()) return false;
      if (uCount > (auIdSize[t] - auIdOff[t]) / 4) return false;
      for (uint32_t k = 0; k < uCount; ++k) {
        ScenePreReadCut cut;
        cut.Segment = s;
        cut.Track = t;
        cut.CutName = ReadStoredName(apNames[t], auNameSize[t], &auNameOff[t]);
        cut.CutID = ReadU32(apIds[t] + auIdOff[t]);
        auIdOff[t] += 4;
        // An id of 0 fails the whole pre-reading, whereas Read accepts it.
        if (!cut.CutName || cut.CutID == 0) return false;
        r.Cuts.push_back(cut);
      }
    }
  }
  *pOut = std::move(r);
  return true;
}

}  // namespace QX::FW::IngameCinematics
