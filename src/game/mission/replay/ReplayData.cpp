/*
 * Keeps one replay in memory, either in heap buffers ready for recording or as pointers into a
 * loaded image. Allocate picks between the two: in replay play it calls MapImage, which checks the
 * image and points both queues into it without copying, and otherwise it makes empty buffers.
 * Release undoes either case and runs before a new one is set up. For saving, CaptureHeader has to
 * run before the chunks are read, because it stores the counts and end CRCs that MapImage later
 * checks.
 */
#include "game/mission/replay/ReplayData.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "core/NameHash.h"
#include "game/mission/replay/ReplayWorld.h"
#include "save/Property.h"
#include "save/ReplayViewerInfo.h"

using namespace ORV::Replay;

// Covers the whole record, payload links included, so a change to any byte changes the result.
// Null gives 0, which is what CaptureHeader stores for both ends of an empty ring.
uint32_t ReplayRecordCrc(const SReplayData* p) { return p ? CalcCrc32Buffer(p, sizeof(SReplayData)) : 0; }

void COrv7ReplaySetting::Capture() {
  COrv7Property& prop = COrv7Property::GetInstance();
  const SOrv7PlayRecord& play = prop.GetCurrentPlay();
  m_block.Init();
  m_block.nMissionId = play.nMissionId;
  m_block.nMissionWordB = play.nMapNumber;
  m_block.nAircraftId = COrv7Property::GetPlayerAircraftId();
  m_block.nSpecialWeaponId = COrv7Property::GetPlayerArmsId();
  std::memcpy(m_block.abCustomize, play.aSelect[0].m_abCustomize, sizeof(m_block.abCustomize));
  // The play record keeps these four bytes directly behind the abCustomize run, while the block
  // has a separate word for them. Apply joins the two again, so both methods must split at the
  // same offset.
  std::memcpy(&m_block.nCustomizeWord, play.aSelect[0].m_abCustomize + sizeof(m_block.abCustomize), 4);
}

void COrv7ReplaySetting::Apply() const {
  COrv7Property& prop = COrv7Property::GetInstance();
  SOrv7PlayRecord& play = prop.GetCurrentPlay();
  play.nMissionId = m_block.nMissionId;
  play.nMapNumber = m_block.nMissionWordB;
  play.aSelect[0].m_nAircraftId = m_block.nAircraftId;
  play.aSelect[0].m_nArmsId = m_block.nSpecialWeaponId;
  std::memcpy(play.aSelect[0].m_abCustomize, m_block.abCustomize, sizeof(m_block.abCustomize));
  std::memcpy(play.aSelect[0].m_abCustomize + sizeof(m_block.abCustomize), &m_block.nCustomizeWord, 4);
  // Runs last, since the mission, aircraft, weapon and customize values all have to be in the play
  // record before the selections are applied.
  prop.ApplyPlaySelections();
}

// A refused block changes nothing: the check comes before the copy, so both m_block and the
// current play keep their values.
bool COrv7ReplaySetting::Load(const void* pBlock) {
  if (!SReplaySettingBlock::IsValid(pBlock)) return false;
  std::memcpy(&m_block, pBlock, sizeof(m_block));
  Apply();
  return true;
}

COrv7ReplayData::COrv7ReplayData() {
  m_header.Init();
  m_setting.Init();
}

COrv7ReplayData::~COrv7ReplayData() { Release(); }

// Mode 2 adds whatever is free beyond the 6 MiB reserve to the 1 MiB minimum: 10 MiB free gives 4
// + 1 = 5 MiB. From 25 MiB free upwards the result is 20 MiB. Other modes get 1 MiB however much
// is free.
int64_t COrv7ReplayData::RingBytesFor(int64_t nAvailable, int32_t nSequenceMode) {
  int64_t nExtra = 0;
  if (nSequenceMode == 2 && nAvailable > kReservedBytes) nExtra = nAvailable - kReservedBytes;
  // Saturates: the sum never wraps whatever the machine reports.
  if (nExtra > kMaxRingBytes - kMinRingBytes) return kMaxRingBytes;
  return nExtra + kMinRingBytes;
}

void COrv7ReplayData::Allocate() {
  IReplayWorld& world = GetReplayWorld();
  m_setting.Capture();
  if (world.IsReplayPlay()) {
    COrv7ReplayViewerInfo& viewer = GetReplayViewerInfo();
    // An image this mission cannot map (its object or unit counts are another mission's) is let
    // go here: the data never holds it, so its release would not.
    if (MapImage(viewer.GetDataImage(), viewer.GetDataImageSize(), false) != kMapOk && !m_bMapped && m_bOwnsBuffers)
      viewer.ReleaseImage();
    // Replay play does not go on to make recording buffers, even when the mapping failed.
    return;
  }
  Release();
  // Set after Release, which reads the old value to decide whether the previous buffers were its
  // own to free.
  m_bOwnsBuffers = true;
  m_pEventBuffer = new (std::nothrow) Record[kEventCapacity];
  // The division drops the remainder, so the ring holds whole records: 1 MiB at 112 bytes each
  // gives 9362.
  const int32_t nRing = static_cast<int32_t>(RingBytesFor(world.GetAvailablePhysicalMemory(), world.GetSequenceMode()) /
                                             static_cast<int64_t>(sizeof(Record)));
  m_pRingBuffer = new (std::nothrow) Record[static_cast<size_t>(nRing)];
  const int32_t nSlots = world.GetSlotCount();
  m_nObjectCount = nSlots > 0 ? nSlots : 0;
  m_pObjects = m_nObjectCount > 0 ? new (std::nothrow) SReplayObjectEntry[static_cast<size_t>(m_nObjectCount)] : nullptr;
  // All buffers or none. Whichever allocations succeeded are freed by Release, for which a null
  // pointer among them is harmless, and HasBuffers then reports false.
  if (!m_pEventBuffer || !m_pRingBuffer || (m_nObjectCount > 0 && !m_pObjects)) {
    Release();
    return;
  }
  std::memset(static_cast<void*>(m_pEventBuffer), 0, sizeof(Record) * kEventCapacity);
  std::memset(static_cast<void*>(m_pRingBuffer), 0, sizeof(Record) * static_cast<size_t>(nRing));
  for (int32_t i = 0; i < m_nObjectCount; ++i) m_pObjects[i].Init();
  m_events.m_pBuffer = m_pEventBuffer;
  m_events.m_nCapacity = kEventCapacity;
  m_events.Clear();
  m_ring.m_pBuffer = m_pRingBuffer;
  m_ring.m_nCapacity = nRing;
  m_ring.Clear();
}

// Mapped pointers lie inside the viewer's image and were not allocated one by one, so the image
// goes back as a whole and delete[] must not touch them. Everything is nulled afterwards, which
// makes a second call harmless. The header and settings keep their contents.
void COrv7ReplayData::Release() {
  if (m_bOwnsBuffers) {
    if (m_bMapped) {
      GetReplayViewerInfo().ReleaseImage();
    } else {
      delete[] m_pRingBuffer;
      delete[] m_pEventBuffer;
      delete[] m_pObjects;
    }
  }
  m_pRingBuffer = m_pEventBuffer = nullptr;
  m_pObjects = nullptr;
  m_nObjectCount = 0;
  m_bMapped = false;
  // The queues hold their own copies of the buffer pointers and would dangle if they kept them.
  // The casts give the two different queue types one common base for the loop.
  for (ORV::Util::CQueueBase<Record>* q : {static_cast<ORV::Util::CQueueBase<Record>*>(&m_ring),
                                          static_cast<ORV::Util::CQueueBase<Record>*>(&m_events)}) {
    q->m_pBuffer = nullptr;
    q->m_nCapacity = 0;
    q->Clear();
  }
}

int32_t COrv7ReplayData::CheckHeader(const void* pImage, int32_t nSize, bool bSkipCounts) const {
  // The size test stands before the magic test and the copy, so neither reads past the end of a
  // short image.
  if (!pImage || nSize < SReplayFileHeader::kSize || !SReplayFileHeader::HasMagic(pImage)) return kMapBadImage;
  SReplayFileHeader h;
  std::memcpy(&h, pImage, sizeof(h));
  // Only the size the writer stores places the object table.
  if (h.nHeaderSize != SReplayFileHeader::kSize) return kMapBadImage;
  if (h.nRecordSize != static_cast<int32_t>(sizeof(Record))) return kMapRecordSize;
  if (!bSkipCounts) {
    IReplayWorld& world = GetReplayWorld();
    // Playback uses the slot number as an index into both the object table and the world, so the
    // two counts must agree.
    if (h.nObjectCount != world.GetSlotCount()) return kMapObjectCount;
    if (h.nUnitCount != world.GetUnitCount()) return kMapUnitCount;
  }
  return kMapOk;
}

// The image is used in place and must stay loaded as long as it is mapped. A refusal by the
// alignment or header check leaves the present contents alone; later refusals come after Release,
// so the earlier contents are gone by then.
int32_t COrv7ReplayData::MapImage(const void* pImage, int32_t nSize, bool bSkipCounts) {
  if (reinterpret_cast<uintptr_t>(pImage) % alignof(Record) != 0) return kMapBadImage;
  const int32_t nCode = CheckHeader(pImage, nSize, bSkipCounts);
  if (nCode != 0) return nCode;
  // An earlier mapping or allocation goes first: nothing of it stays reachable.
  Release();
  std::memcpy(&m_header, pImage, sizeof(m_header));
  // Held in 64 bits so that the size sum below cannot overflow, whatever counts the header claims.
  const int64_t nEvents = m_header.nEventCount, nRing = m_header.nRingCount, nObjects = m_header.nObjectCount;
  if (nEvents < 0 || nRing < 0 || nObjects < 0 || nEvents > kEventCapacity) return kMapSize;
  const int64_t nExpected = (nEvents + nRing + 3) * static_cast<int64_t>(sizeof(Record)) +
                            nObjects * static_cast<int64_t>(sizeof(SReplayObjectEntry));
  // Must match exactly; a missing or an extra byte is refused. With 2 events and 10 ring records
  // the record part is (2 + 10 + 3) * 112 = 1680 bytes, and the object entries come on top.
  if (nExpected != nSize) return kMapSize;
  uint8_t* p = static_cast<uint8_t*>(const_cast<void*>(pImage)) + SReplayFileHeader::kSize;
  m_nObjectCount = static_cast<int32_t>(nObjects);
  m_pObjects = nObjects > 0 ? reinterpret_cast<SReplayObjectEntry*>(p) : nullptr;
  p += nObjects * static_cast<int64_t>(sizeof(SReplayObjectEntry));
  m_pEventBuffer = nEvents > 0 ? reinterpret_cast<Record*>(p) : nullptr;
  p += nEvents * static_cast<int64_t>(sizeof(Record));
  m_pRingBuffer = nRing > 0 ? reinterpret_cast<Record*>(p) : nullptr;
  m_events.m_pBuffer = m_pEventBuffer;
  // Capacity equals count and the head is 0, so both queues are exactly full and read from the
  // start of their run, oldest record first.
  m_events.m_nCapacity = static_cast<int32_t>(nEvents);
  m_events.m_nHead = 0;
  m_events.m_nCount = static_cast<int32_t>(nEvents);
  m_ring.m_pBuffer = m_pRingBuffer;
  m_ring.m_nCapacity = static_cast<int32_t>(nRing);
  m_ring.m_nHead = 0;
  m_ring.m_nCount = static_cast<int32_t>(nRing);
  // Set before the content checks: if one of them fails, the next Release still hands the image
  // back to the viewer.
  m_bMapped = true;
  if (CheckRecordCrc() != 0 || CheckRecordOrder() != 0) return kMapSize;
  return kMapOk;
}

int32_t COrv7ReplayData::CheckRecordOrder() const {
  for (const ORV::Util::CQueueBase<Record>* q : {static_cast<const ORV::Util::CQueueBase<Record>*>(&m_ring),
                                                static_cast<const ORV::Util::CQueueBase<Record>*>(&m_events)}) {
    float fLast = -FLT_MAX;
    for (int32_t i = 0; i < q->GetCount(); ++i) {
      const Record* p = q->At((q->m_nHead + i) % q->m_nCapacity);
      // Equal times pass, since the records of one frame may share a time: 1.0, 1.0, 1.5 is
      // accepted, 1.0, 0.9 is not. Playback relies on this order when it stops at the first later
      // record.
      if (!p || !IsValidKind(p->uKind) || !std::isfinite(p->fTime) || p->fTime < fLast) return 1;
      fLast = p->fTime;
    }
  }
  return 0;
}

int32_t COrv7ReplayData::CheckRecordCrc() const {
  // Versions up to 3 are accepted without a comparison. For later ones an empty ring fails, as
  // there is no end record to compare.
  if (m_header.nVersion <= 3) return 0;
  const Record* pOld = m_ring.Front();
  const Record* pNew = m_ring.Back();
  if (!pOld || !pNew) return 1;
  return ReplayRecordCrc(pOld) == m_header.uOldestCrc && ReplayRecordCrc(pNew) == m_header.uNewestCrc ? 0 : 1;
}

namespace {
int32_t SlotIn(const ORV::Util::CQueueBase<SReplayData>& q, const SReplayData* p) {
  return p ? static_cast<int32_t>(p - q.m_pBuffer) : -1;
}
}  // namespace

// Five chunks when the ring lies in one run, six when it wraps. With the oldest record in slot 7
// and the newest in slot 2 it wraps. An empty ring also reports six, and its chunks 4 and 5 then
// have size 0.
int32_t COrv7ReplayData::GetSaveChunkCount() const {
  const Record* pOld = m_ring.Front();
  const Record* pNew = m_ring.Back();
  return pOld && pNew && SlotIn(m_ring, pNew) >= SlotIn(m_ring, pOld) ? 5 : 6;
}

void COrv7ReplayData::GetSaveChunk(SReplaySaveChunk* pOut, int32_t nIndex) const {
  if (!pOut) return;
  int64_t nBytes = 0;
  const void* pData = nullptr;
  const int32_t nOld = SlotIn(m_ring, m_ring.Front()), nNew = SlotIn(m_ring, m_ring.Back());
  const bool bWrapped = GetSaveChunkCount() == 6;
  switch (nIndex) {
    case 0:
      nBytes = sizeof(SReplaySettingBlock);
      pData = &m_setting.m_block;
      break;
    case 1:
      nBytes = sizeof(SReplayFileHeader);
      pData = &m_header;
      break;
    case 2:
      nBytes = static_cast<int64_t>(m_nObjectCount) * static_cast<int64_t>(sizeof(SReplayObjectEntry));
      pData = m_pObjects;
      break;
    case 3:
      nBytes = static_cast<int64_t>(m_events.GetCount()) * static_cast<int64_t>(sizeof(Record));
      pData = m_events.GetCapacity() > 0 ? m_events.m_pBuffer : nullptr;
      break;
    case 4:
      if (nOld >= 0) {
        // A wrapped ring is split so that chunks 4 and 5 written in turn put it in time order:
        // with capacity 10, oldest slot 7 and newest slot 2, chunk 4 is slots 7 to 9 and chunk 5
        // is slots 0 to 2.
        const int32_t nLast = bWrapped ? m_ring.GetCapacity() - 1 : nNew;
        nBytes = static_cast<int64_t>(nLast - nOld + 1) * static_cast<int64_t>(sizeof(Record));
        pData = m_ring.Front();
      }
      break;
    case 5:
      if (bWrapped && nNew >= 0) {
        nBytes = static_cast<int64_t>(nNew + 1) * static_cast<int64_t>(sizeof(Record));
        pData = m_ring.m_pBuffer;
      }
      break;
    default:
      break;
  }
  pOut->uSizeLow = static_cast<uint32_t>(nBytes & 0xFFFFFFFF);
  pOut->uSizeHigh = 0;
  pOut->pData = pData;
}

int64_t COrv7ReplayData::GetImageSize() const {
  return 688 + static_cast<int64_t>(sizeof(Record)) * (m_ring.GetCount() + m_events.GetCount()) +
         static_cast<int64_t>(sizeof(SReplayObjectEntry)) * m_nObjectCount;
}

float COrv7ReplayData::GetDuration() const {
  const Record* pOld = m_ring.Front();
  const Record* pNew = m_ring.Back();
  return pOld && pNew ? pNew->fTime - pOld->fTime : 0.0f;
}

void COrv7ReplayData::ClearAll() {
  // A mapped replay is being played from the viewer's image, so its records are left as they were
  // loaded.
  if (m_bMapped) return;
  m_ring.Clear();
  m_events.Clear();
  for (int32_t i = 0; i < m_nObjectCount && m_pObjects; ++i) m_pObjects[i].Init();
}

// Both queues are emptied completely, whatever t is; only the object table is cut at t. With t =
// 60, an object that appeared at 40 and was destroyed at 75 keeps its appearance and gets FLT_MAX,
// later than any time in use, as its destruction.
void COrv7ReplayData::ClearAfter(float t) {
  if (m_bMapped) return;
  m_ring.Clear();
  m_events.Clear();
  for (int32_t i = 0; i < m_nObjectCount && m_pObjects; ++i) {
    SReplayObjectEntry& e = m_pObjects[i];
    if (e.fAppear > t) {
      e.fAppear = FLT_MAX;
      std::memset(e.afPosition, 0, sizeof(e.afPosition));
      std::memset(e.afAngles, 0, sizeof(e.afAngles));
    }
    if (e.fDeactivate > t) e.fDeactivate = FLT_MAX;
    if (e.fDestroy > t) e.fDestroy = FLT_MAX;
  }
}

SReplayObjectEntry* COrv7ReplayData::GetObjectEntry(int32_t nSlot) const {
  return m_pObjects && nSlot >= 0 && nSlot < m_nObjectCount ? m_pObjects + nSlot : nullptr;
}

// The index is unsigned, so a negative argument turns into a large one and also gives -1.
int32_t COrv7ReplayData::GetSkillSlot(uint32_t i) const { return i <= 5 ? m_header.anSkills[i] : -1; }

void COrv7ReplayData::CaptureHeader() {
  IReplayWorld& world = GetReplayWorld();
  m_header.nMissionId = world.GetMissionId();
  const int32_t nAircraft = world.GetPlayerAircraftId();
  // Bits 16 to 23 are the base and bits 0 to 7 the variant: 0x00120003 gives 0x12 and 3.
  m_header.nAircraftBase = (nAircraft >> 16) & 0xFF;
  m_header.nAircraftVariant = nAircraft & 0xFF;
  m_header.nEventCount = m_events.GetCount();
  m_header.nRingCount = m_ring.GetCount();
  m_header.nObjectCount = m_nObjectCount;
  m_header.nUnitCount = world.GetUnitCount();
  if (world.GetSequenceMode() == 2) {
    world.GetSkillDeck(m_header.anSkills);
  } else {
    for (int32_t& n : m_header.anSkills) n = -1;
  }
  // Taken from the end records as they are now. Adding a record or changing a byte of either one
  // afterwards makes CheckRecordCrc fail on the saved image.
  m_header.uOldestCrc = ReplayRecordCrc(m_ring.Front());
  m_header.uNewestCrc = ReplayRecordCrc(m_ring.Back());
}
