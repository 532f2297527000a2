#include "file/dpl/DplExtract.h"

#include <atomic>
#include <cstring>

#include "core/JobManager.h"
#include "file/dpl/SegmentKey.h"

namespace ORV {

namespace {

struct UnitPool {
  std::mutex lock;
  SegmentUnit* pFree = nullptr;
  int32_t nFree = 0;
  SegmentUnit aUnits[kSegmentUnitCount];
  UnitPool() {
    for (int32_t i = kSegmentUnitCount; i-- > 0;) {
      aUnits[i].pNextFree = pFree;
      pFree = &aUnits[i];
    }
    nFree = kSegmentUnitCount;
  }
};

UnitPool& GetPool() {
  static UnitPool* s_pPool = new UnitPool();  // lives to process exit
  return *s_pPool;
}

std::atomic<uint32_t> g_uNextQueue{0};

}  // namespace

SegmentUnit* AcquireSegmentUnit() {
  UnitPool& pool = GetPool();
  std::lock_guard<std::mutex> lock(pool.lock);
  SegmentUnit* p = pool.pFree;
  if (p) {
    pool.pFree = p->pNextFree;
    p->pNextFree = nullptr;
    --pool.nFree;
  }
  return p;
}

void ReleaseSegmentUnit(SegmentUnit* pUnit) {
  if (!pUnit) return;
  UnitPool& pool = GetPool();
  std::lock_guard<std::mutex> lock(pool.lock);
  pUnit->pNextFree = pool.pFree;
  pool.pFree = pUnit;
  ++pool.nFree;
}

int32_t GetFreeSegmentUnitCount() {
  UnitPool& pool = GetPool();
  std::lock_guard<std::mutex> lock(pool.lock);
  return pool.nFree;
}

void COrv7DecompSegmentTask::SetBatch(int32_t nCount, SegmentUnit* const* ppUnits, const int32_t* pKeyIndex,
                                      const uint8_t* pKey) {
  m_nCount = nCount;
  for (int32_t i = 0; i < nCount; ++i) m_apUnits[i] = ppUnits[i];
  m_pKeyIndex = pKeyIndex;
  m_pKey = pKey;
}

void COrv7DecompSegmentTask::Run() {
  for (int32_t i = 0; i < m_nCount; ++i) DecodeSegment(i);
}

void COrv7DecompSegmentTask::DecodeSegment(int32_t nItem) {
  if (nItem < 0 || nItem >= m_nCount) return;
  SegmentUnit* pUnit = m_apUnits[nItem];
  const SegmentHeader& h = pUnit->header;
  uint8_t* pPayload = pUnit->pAlignedPayload + pUnit->uMisalign;
  if (m_pKeyIndex && *m_pKeyIndex >= 0) ScrambleXor(pPayload, h.uPackedSize, m_pKey, 0);
  pUnit->bDecodeFailed = 0;
  if (h.uPlainSize == 0) return;  // an empty segment keeps its place and yields nothing
  // A segment counts only when it decodes to exactly its plain size.
  if (h.uPlainSize > kSegmentUnitSize ||
      !COrv7Decompress::DecodeAll(m_Decoder, pUnit->abOutput, h.uPlainSize, pPayload, h.uPackedSize,
                                  h.uCompType))
    pUnit->bDecodeFailed = 1;
}

COrv7DplExtract::COrv7DplExtract() {
  m_nPending = 0;
  m_nFinished = 0;
  m_bInFlight = false;
  m_bFailed = false;
  m_nKeyIndex = -1;
  m_uCarried = 0;
  m_uCarryNeeded = 0;
  m_bCarryInUse = false;
  Reset();
}

COrv7DplExtract::~COrv7DplExtract() {
  if (m_bInFlight) m_Task.Wait();
  m_bInFlight = false;
  ReleaseAll();
}

void COrv7DplExtract::ReleaseAll() {
  std::lock_guard<std::mutex> lock(m_Lock);
  for (int32_t i = 0; i < m_nPending; ++i) ReleaseSegmentUnit(m_apPending[i]);
  for (int32_t i = 0; i < m_nFinished; ++i) ReleaseSegmentUnit(m_apFinished[i]);
  m_nPending = 0;
  m_nFinished = 0;
}

void COrv7DplExtract::Reset() {
  ReleaseAll();
  m_pChunk = nullptr;
  m_uChunkSize = 0;
  m_uReadOffset = 0;
  m_bInFlight = false;
  m_bFailed = false;
  m_uNextSequence = 0;
  m_uNextOut = 0;
  std::memset(m_abKey, 0, sizeof(m_abKey));
  std::memset(m_abCarry, 0, sizeof(m_abCarry));
  m_bCarryInUse = false;
  m_uCarried = 0;
  m_uCarryNeeded = 0;
  m_nKeyIndex = -1;
}

void COrv7DplExtract::SetKeyIndex(int32_t nKeyIndex) {
  m_nKeyIndex = nKeyIndex;
  if (nKeyIndex >= 0) BuildSegmentKey(nKeyIndex, m_abKey);
}

bool COrv7DplExtract::HasPending() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_nPending > 0;
}

bool COrv7DplExtract::HasFinished() const {
  std::lock_guard<std::mutex> lock(m_Lock);
  return m_nFinished > 0;
}

SegmentUnit* COrv7DplExtract::TakeNextUnit() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_bFailed) return nullptr;
  for (int32_t i = 0; i < m_nFinished; ++i) {
    SegmentUnit* p = m_apFinished[i];
    if (p->uSequence != m_uNextOut) continue;
    for (int32_t j = i + 1; j < m_nFinished; ++j) m_apFinished[j - 1] = m_apFinished[j];
    --m_nFinished;
    ++m_uNextOut;
    return p;
  }
  return nullptr;
}

int32_t COrv7DplExtract::Feed(const void* pChunk, uint32_t uSize, bool bFlush) {
  if (m_bInFlight) {
    JobManager::GetInstance();
    m_Task.Wait();
    m_bInFlight = false;
  }
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    int32_t nKeep = 0;
    for (int32_t i = 0; i < m_nPending; ++i) {
      SegmentUnit* p = m_apPending[i];
      if (p->bSubmitted) {
        if (p->bDecodeFailed) m_bFailed = true;
        m_apFinished[m_nFinished++] = p;
      } else {
        m_apPending[nKeep++] = p;
      }
    }
    m_nPending = nKeep;
  }
  if (m_bFailed) return kFeedBusy;

  if (pChunk && uSize > 0) {
    if (m_nPending > 0 || (m_pChunk && m_uReadOffset < m_uChunkSize)) return kFeedBusy;
    ReleaseAll();
    m_uNextSequence = 0;
    m_uNextOut = 0;
    m_pChunk = static_cast<const uint8_t*>(pChunk);
    m_uChunkSize = uSize;
    m_uReadOffset = 0;
  }

  if (m_nPending == 0) {
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_bCarryInUse = false;
    }
    if (!m_pChunk || m_uReadOffset >= m_uChunkSize) return m_uCarryNeeded > 0 ? kFeedCut : kFeedIdle;
    if (bFlush) return kFeedBusy;
  }

  if (ParseSegments() == Parse::Corrupt) {
    m_bFailed = true;
    return kFeedBusy;
  }

  SegmentUnit* apBatch[COrv7DecompSegmentTask::kMaxBatch];
  int32_t nBatch = 0;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (int32_t i = 0; i < m_nPending && nBatch < COrv7DecompSegmentTask::kMaxBatch; ++i) {
      SegmentUnit* p = m_apPending[i];
      if (p->bSubmitted) continue;
      p->bSubmitted = 1;
      apBatch[nBatch++] = p;
    }
  }
  if (nBatch > 0) {
    m_bInFlight = true;
    m_Task.SetBatch(nBatch, apBatch, &m_nKeyIndex, m_abKey);
    const int32_t nQueue = static_cast<int32_t>(g_uNextQueue.fetch_add(1) % TaskThreadSet::kQueueCount);
    JobManager::GetInstance()->GetTaskThreads().Submit(nQueue, &m_Task);
  }
  return kFeedWorking;
}

bool COrv7DplExtract::FillUnit(SegmentUnit* pUnit, const SegmentHeader& h, uint8_t* pPayload) {
  pUnit->bSubmitted = 0;
  pUnit->bDecodeFailed = 0;
  pUnit->uSequence = m_uNextSequence++;
  pUnit->header = h;
  pUnit->uMisalign = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pPayload) & 15);
  pUnit->pAlignedPayload = pPayload - pUnit->uMisalign;
  std::memset(pUnit->abOutput, 0, sizeof(pUnit->abOutput));
  std::lock_guard<std::mutex> lock(m_Lock);
  m_apPending[m_nPending++] = pUnit;
  return true;
}

COrv7DplExtract::Parse COrv7DplExtract::ParseSegments() {
  if (!m_pChunk) return Parse::Done;
  // Complete a record carried over from the previous chunk.
  if (m_uCarryNeeded > 0) {
    SegmentUnit* pUnit = AcquireSegmentUnit();
    if (!pUnit) return Parse::NoUnit;
    auto take = [&](uint32_t n) {
      const uint32_t uAvail = m_uChunkSize - m_uReadOffset;
      const uint32_t k = n < uAvail ? n : uAvail;
      std::memcpy(m_abCarry + m_uCarried, m_pChunk + m_uReadOffset, k);
      m_uCarried += k;
      m_uReadOffset += k;
      m_uCarryNeeded -= k;
    };
    if (m_uCarried < sizeof(SegmentHeader)) {
      take(m_uCarryNeeded);
      if (m_uCarryNeeded == 0) {
        SegmentHeader h;
        std::memcpy(&h, m_abCarry, sizeof(h));
        if (h.uPlainSize > kSegmentUnitSize || h.uPackedSize > kSegmentCarrySize - sizeof(SegmentHeader)) {
          ReleaseSegmentUnit(pUnit);
          return Parse::Corrupt;
        }
        m_uCarryNeeded = h.uPackedSize;
      }
    }
    if (m_uCarryNeeded > 0) take(m_uCarryNeeded);
    if (m_uCarryNeeded > 0) {
      // The chunk ended again inside the same record: keep carrying.
      ReleaseSegmentUnit(pUnit);
      return Parse::Done;
    }
    SegmentHeader h;
    std::memcpy(&h, m_abCarry, sizeof(h));
    FillUnit(pUnit, h, m_abCarry + sizeof(SegmentHeader));
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_bCarryInUse = true;
    }
  }

  while (m_uReadOffset < m_uChunkSize) {
    const uint32_t uRest = m_uChunkSize - m_uReadOffset;
    if (uRest < sizeof(SegmentHeader)) break;
    SegmentHeader h;
    std::memcpy(&h, m_pChunk + m_uReadOffset, sizeof(h));
    if (h.uPackedSize > uRest - sizeof(SegmentHeader)) break;
    if (h.uPlainSize > kSegmentUnitSize) return Parse::Corrupt;
    SegmentUnit* pUnit = AcquireSegmentUnit();
    if (!pUnit) return Parse::NoUnit;
    // Parsed in place: the payload stays in the chunk (the task descrambles it there).
    FillUnit(pUnit, h, const_cast<uint8_t*>(m_pChunk) + m_uReadOffset + sizeof(SegmentHeader));
    m_uReadOffset += sizeof(SegmentHeader) + h.uPackedSize;
  }
  if (m_uReadOffset >= m_uChunkSize) return Parse::Done;

  // A record is cut by the chunk end.
  bool bInUse;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    bInUse = m_bCarryInUse;
  }
  if (bInUse) return Parse::NoUnit;  // the carry still holds a payload; resume later
  const uint32_t uRest = m_uChunkSize - m_uReadOffset;
  uint32_t uNeeded;
  if (uRest < sizeof(SegmentHeader)) {
    uNeeded = sizeof(SegmentHeader) - uRest;
  } else {
    SegmentHeader h;
    std::memcpy(&h, m_pChunk + m_uReadOffset, sizeof(h));
    if (h.uPlainSize > kSegmentUnitSize || h.uPackedSize > kSegmentCarrySize - sizeof(SegmentHeader))
      return Parse::Corrupt;
    uNeeded = static_cast<uint32_t>(sizeof(SegmentHeader) + h.uPackedSize - uRest);
  }
  std::memset(m_abCarry, 0, sizeof(m_abCarry));
  std::memcpy(m_abCarry, m_pChunk + m_uReadOffset, uRest);
  m_uCarried = uRest;
  m_uCarryNeeded = uNeeded;
  m_uReadOffset = m_uChunkSize;
  return Parse::Done;
}

}  // namespace ORV
