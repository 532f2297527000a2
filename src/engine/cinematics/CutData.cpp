/*
 * Plays a decoded cut one frame at a time. The constructor finds the frame range and builds an
 * index of begin records, Bind announces instances and parameters to the game's object, and
 * Dispatch seeks to a frame and delivers its records. Seeking and delivery share the reader's one
 * record cursor, so each moves it for the other. Check Valid before dispatching, because the
 * dispatcher may be null after a failed construction.
 */
#include "engine/cinematics/CutData.h"

#include "core/ProgramHeap.h"

namespace QX::FW::IngameCinematics {
namespace {

// Answers 0 for a record that is not a frame marker. Reading four payload bytes is in bounds
// because the reader refuses shorter markers.
uint32_t FrameNumberAt(const uint8_t* r) {
  if (!r) return 0;
  const uint16_t u = ReadU16(r);
  return (u == kCodeFrameBegin || u == kCodeFrameEnd) ? ReadU32(r + 8) : 0;
}

}  // namespace

CutData::CutData(Context* pOwner, const void* pData, uint64_t uSize) : m_pOwner(pOwner) {
  if (!m_reader.Read(pData, uSize)) return;
  m_pDispatcher = new Cut::ImplDefault(this);
  if (!m_pDispatcher) return;
  RecordCursor& c = m_reader.Records;
  c.Rewind();
  // The range starts at the number found on the second record, past the one that opens the stream.
  c.Step();
  m_uFirstFrame = CurrentFrameNumber();
  c.Rewind();
  uint32_t uBegins = 0;
  for (;;) {
    const uint32_t f = FrameNumberAt(c.Current);
    // Later markers overwrite earlier ones, so this ends as the last nonzero number in stream
    // order, not the largest.
    if (f != 0) m_uLastFrame = f;
    if (f != 0 && c.Code() == kCodeFrameBegin) ++uBegins;
    if (!c.Step()) break;
  }
  // The index has an entry per frame; a stream numbering frames beyond its begin records gets
  // only as many entries as it has records to point at.
  if (m_uLastFrame != 0) {
    // A last frame of 1000 with 40 begin records gives 40 entries, so a huge stored number cannot
    // force a huge allocation.
    const uint32_t uEntries = m_uLastFrame < uBegins ? m_uLastFrame : uBegins;
    m_pFrameIndex = static_cast<FrameIndexEntry*>(GetProgramHeap().Alloc(sizeof(FrameIndexEntry) * uEntries));
    if (!m_pFrameIndex) return;
    m_uFrameIndexSize = uEntries;
    // A null Record marks an entry as unfilled, so each is set before the second pass.
    for (uint32_t i = 0; i < m_uFrameIndexSize; ++i) m_pFrameIndex[i] = FrameIndexEntry();
    // A stream with more begin records than frames keeps the first ones.
    uint32_t n = 0;
    c.Rewind();
    for (;;) {
      if (c.Code() == kCodeFrameBegin && FrameNumberAt(c.Current) != 0 && n < m_uFrameIndexSize)
        m_pFrameIndex[n++] = {c.Current, c.Index};
      if (!c.Step()) break;
    }
  }
  c.Rewind();
  m_bValid = true;
}

CutData::~CutData() {
  delete m_pDispatcher;
  GetProgramHeap().Free(m_pFrameIndex);
}

uint32_t CutData::CurrentFrameNumber() const {
  const RecordCursor& c = m_reader.Records;
  if (c.Code() == kCodeStreamStart) {
    // Without this test, a stream made of the start record alone would be read past its end.
    if (c.Current == c.Last) return 0;
    return FrameNumberAt(c.Current + 8 + c.Size());
  }
  return FrameNumberAt(c.Current);
}

bool CutData::Seek(uint32_t uFrame) {
  if (uFrame < m_uFirstFrame || uFrame > m_uLastFrame) return false;
  RecordCursor& c = m_reader.Records;
  c.Rewind();
  // Leaves the cursor on the opening record, so dispatching the first frame also delivers what
  // precedes its begin record.
  if (uFrame == m_uFirstFrame) return true;
  if (m_pFrameIndex && uFrame != 0 && uFrame - 1 < m_uFrameIndexSize && m_pFrameIndex[uFrame - 1].Record) {
    c.Current = m_pFrameIndex[uFrame - 1].Record;
    c.Index = m_pFrameIndex[uFrame - 1].Index;
  }
  for (;;) {
    if (c.Code() == kCodeFrameBegin && FrameNumberAt(c.Current) == uFrame) return true;
    if (!c.Step()) return false;
  }
}

void CutData::Bind(uint32_t uSegmentID) {
  const ChunkReader& k = m_reader.GetChunks();
  m_pOwner->m_pConfig->CheckCutFormat(k.GetVersionA(), k.GetVersionB(), k.GetFormatCode());
  IObject::Context* pContext = m_pOwner;
  RecordCursor& in = m_reader.Instances;
  // Rewound before and after the walk, so the shared cursor is left at the start.
  in.Rewind();
  for (uint32_t i = 0; i < in.Count; ++i, in.Step())
    m_pOwner->m_pObject->BindInstance(pContext, uSegmentID, m_reader.CutID, in.Code(), in.Kind(), in.Payload(),
                                      in.Size());
  in.Rewind();
  RecordCursor& pa = m_reader.Parameters;
  pa.Rewind();
  for (uint32_t i = 0; i < pa.Count; ++i, pa.Step())
    m_pOwner->m_pObject->BindParameter(pContext, uSegmentID, m_reader.CutID, pa.Code(), pa.Payload(), pa.Size());
  pa.Rewind();
}

bool Cut::ImplDefault::Dispatch(uint32_t uSegmentID, uint32_t uTrackID, float fFrame, float) {
  // Refuses negatives and NaN and keeps the conversion to uint32_t defined. The fraction is
  // dropped for seeking only: 12.75 seeks frame 12, but the object still receives 12.75.
  if (!(fFrame >= 0.0f && fFrame < 4294967040.0f)) return false;
  if (!m_pData->Seek(static_cast<uint32_t>(fFrame))) return false;
  Context* pOwner = m_pData->GetOwner();
  IObject::Context* pContext = pOwner;
  RecordCursor& c = m_pData->GetCursor();
  const uint32_t uCut = m_pData->GetCutID();
  auto deliver = [&] {
    pOwner->m_pObject->OnRecord(pContext, uSegmentID, uTrackID, uCut, fFrame, c.Code(), c.Payload(), c.Size());
  };
  deliver();
  while (c.Code() != kCodeFrameEnd) {
    // Running out of records before a frame end still counts as delivered.
    if (!c.Step()) return true;
    deliver();
  }
  // A stream end record directly after the frame end goes out with this frame. Otherwise the
  // cursor just moves on to the next record.
  if (c.Current != c.Last && ReadU16(c.Current + 8 + c.Size()) == kCodeStreamEnd) {
    c.Step();
    deliver();
  } else {
    c.Step();
  }
  return true;
}

}  // namespace QX::FW::IngameCinematics
