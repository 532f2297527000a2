// The scene cinema: tracks by segments, loaded a segment at a time ahead of the play position.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/cinematics/Cinema.h"
#include "engine/cinematics/SceneReader.h"

namespace QX::FW::IngameCinematics {

class CutData;
class SceneData;

// One track's share of a segment: its cuts in play order, treated as one continuous run of frames.
class SegmentTrack : public Base {
 public:
  ~SegmentTrack();
  // One cut per call; true once every cut is loaded.
  bool LoadNext(Context* pOwner, uint32_t uSegmentID);
  void Unload();
  void Apply(uint32_t uSegmentID, float fFrame, float fFrameStep);
  CutData* FindCut(uint32_t uCutID) const;

  uint32_t m_uTrackID = 0;
  const char* m_pTrackName = nullptr;
  // Owned, with null for a cut not loaded yet; same length and order as m_table.
  std::vector<CutData*> m_cuts;
  std::vector<CutEntry> m_table;
  // First frame of the first cut, and the summed last frames of the cuts loaded so far.
  uint32_t m_uStart = 0;
  uint32_t m_uEnd = 0;
  // A disabled track reports itself loaded and plays nothing, so it never holds up its segment.
  bool m_bDisabled = false;
};

// The unit of loading and unloading. Load is repeated until it gives true, and Unload needs the
// same context to release the resource.
class Segment : public Base {
 public:
  ~Segment();
  bool Load(Context* pOwner);
  void Unload(Context* pOwner);
  bool Ready() const { return m_bResourceReady && m_bTracksLoaded; }
  void Apply(float fFrame, float fFrameStep);
  bool Lists(uint32_t uCutID) const;
  bool ListsName(const char* pName) const;

  uint32_t m_uID = 0;
  // 1, 2 or 3; decides how the track ranges combine into m_uStart and m_uEnd.
  uint32_t m_uPolicy = 0;
  uint32_t m_uPrimaryID = 0;
  const char* m_pPrimaryName = nullptr;
  std::vector<SegmentTrack*> m_tracks;
  // Requested is set before ready and tells Unload whether there is something to release.
  bool m_bResourceRequested = false;
  bool m_bResourceReady = false;
  bool m_bTracksLoaded = false;
  // Inclusive range, valid once Ready() is true and 0 to 0 before that.
  uint32_t m_uStart = 0;
  uint32_t m_uEnd = 0;
};

class SceneData : public Base {
 public:
  ~SceneData();
  SceneReader m_reader;
  // Owned; the segment with id n sits at index n - 1.
  std::vector<Segment*> m_segments;
  uint32_t m_uCurrent = 0;
  // Runs at or ahead of m_uCurrent in the play direction.
  uint32_t m_uPrefetch = 0;
  // -1, 0 or 1, the sign of the play speed.
  int32_t m_nDirection = 0;
};

class Sequencer::Impl::Cinema::Scene : public Sequencer::Impl::Cinema {
 public:
  // Null when the bytes are no valid scene or memory runs out.
  static Scene* Create(Sequencer::Config* pConfig, IResource* pResource, IObject* pObject, const void* pData,
                       uint64_t uSize);
  ~Scene() override;

  uint32_t GetSceneID() const override;
  const char* GetInstanceName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const override;
  const char* GetInstanceKindName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const override;
  const char* GetParameterName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const override;
  const char* GetObjectName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const override;

  void Prefetch() override;
  uint32_t GetStartFrame() const override;
  uint32_t GetEndFrame() const override;
  // Track numbers count from 1; 0 when no loaded cut lies under the frame.
  uint32_t GetCutID(uint32_t uTrackNumber) const override;
  bool Reset(int32_t* pStep, bool bRewind) override;
  bool ContainsFrame(float fFrame) const override;
  bool HasCutName(const char* pName) const override;
  bool HasCut(uint32_t uCutID) const override;
  bool HasSegment(uint32_t uSegmentID) const override;
  bool Locate(int32_t* pStep, uint32_t uSegmentID, uint32_t uFrame) override;
  bool SetDirection(int32_t* pStep, float fSpeed) override;
  bool Apply(int32_t* pStep, float fFrame, float fFrameStep) override;
  uint32_t GetSegmentID() const override;
  uint32_t FindSegmentOfCut(uint32_t uCutID) const override;
  uint32_t FindSegmentOfCutName(const char* pName) const override;
  bool Advance() override;

  SceneData* GetData() const { return m_pData; }

 private:
  Scene() = default;
  // Null when the scene has no segments, so callers that may meet an empty scene test it.
  Segment* Current() const;
  void UnloadAllBut(int32_t nKeep);
  bool StepIndex(uint32_t* pIndex) const;
  CutData* FindLoadedCut(uint32_t uSegmentID, uint32_t uCutID) const;
  SceneData* m_pData = nullptr;
};

}  // namespace QX::FW::IngameCinematics
