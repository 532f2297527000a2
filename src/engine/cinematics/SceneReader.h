// Decoded scene file ("QFICSCEN"): header, tracks and, per track and segment, the cuts to play.
// Names point into the file bytes, which must outlive the reader.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/cinematics/ChunkReader.h"

namespace QX::FW::IngameCinematics {

constexpr uint32_t kMaxSceneTracks = 4;
constexpr uint32_t kMaxSceneSegments = 6;
constexpr uint32_t kMaxSceneCuts = 256;

struct CutEntry {
  uint32_t CutID = 0;
  const char* CutName = nullptr;
};

struct TrackRecord {
  uint32_t TrackID = 0;
  const char* TrackName = nullptr;
  std::vector<std::vector<CutEntry>> Segments;  // SegmentMax lists
};

class SceneReader {
 public:
  // False for a file whose chunks, names or lists overrun it, whose lists disagree, or that holds
  // more than 4 tracks, 6 segments or 256 cuts; the reader then holds nothing.
  bool Read(const void* pData, uint64_t uSize);

  uint32_t SceneID = 0;
  const char* SceneName = nullptr;
  uint32_t TrackMax = 0;
  uint32_t SegmentMax = 0;
  uint32_t TrackSyncPolicy = 0;
  uint32_t PrimaryTrackID = 0;
  const char* PrimaryTrackName = nullptr;
  uint8_t FormatCode = 0;
  uint8_t VersionA = 0;
  uint8_t VersionB = 0;
  std::vector<TrackRecord> Tracks;

  uint32_t GetTrackCount() const { return TrackMax; }
  uint32_t GetSegmentCount() const { return SegmentMax; }
  uint32_t GetTrackID(uint32_t uTrack) const;
  const char* GetTrackName(uint32_t uTrack) const;
  uint32_t GetCutCount(uint32_t uTrack, uint32_t uSegment) const;
  uint32_t GetCutID(uint32_t uTrack, uint32_t uSegment, uint32_t uPos) const;
  const char* GetCutName(uint32_t uTrack, uint32_t uSegment, uint32_t uPos) const;

 private:
  void Clear();
  const CutEntry* Entry(uint32_t uTrack, uint32_t uSegment, uint32_t uPos) const;
  ChunkReader m_chunks;
};

// The game's pre-reading of a scene: the cuts each segment needs.
struct ScenePreReadCut {
  uint32_t Segment = 0;  // index from 0
  uint32_t Track = 0;    // index from 0
  const char* CutName = nullptr;
  uint32_t CutID = 0;
};
struct ScenePreRead {
  uint8_t VersionA = 0;
  uint8_t VersionB = 0;
  uint32_t SceneID = 0;
  uint32_t TrackMax = 0;
  uint32_t SegmentMax = 0;
  bool CollectNames = false;
  std::vector<ScenePreReadCut> Cuts;
};
// False for a bad magic, SceneID 0, a cut id 0, a list that overruns its chunk or the limits
// above; *pOut then holds no cuts.
bool PreReadScene(const void* pData, uint64_t uSize, bool bCollectNames, ScenePreRead* pOut);

}  // namespace QX::FW::IngameCinematics
