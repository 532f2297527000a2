#include "net/KelvNetPacket.h"

#include <zlib.h>

#include <atomic>
#include <mutex>
#include <new>

#include "core/NameHash.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"

namespace KELV {

namespace {

std::atomic<int32_t> g_nInterfaceLive{0};

// Live packets are counted per thread, each count written by its own thread alone (a packet
// built or freed costs no locked instruction, which would wait for the packet's stores), and
// summed when asked. A packet freed on another thread counts there: only the sum is meaningful.
// A thread's counts join the retired total when it ends; packets of a thread's exit after that
// count there directly.
enum ELive { kLivePacket, kLiveSteam, kLiveKinds };

// A thread's counts: constant-initialised and trivially destructible, so that reaching them needs
// no first-use test; the thread's first count lists them, and the listing's guard takes them off
// the list (into the retired total) when the thread ends.
struct SLiveCounts {
  std::atomic<int32_t> anCount[kLiveKinds];
  SLiveCounts* pPrev;
  SLiveCounts* pNext;
  bool bListed;
};
std::mutex g_liveMutex;
SLiveCounts* g_pLiveThreads = nullptr;
std::atomic<int32_t> g_anLiveRetired[kLiveKinds] = {};
thread_local bool t_bLiveGone = false;
thread_local SLiveCounts t_live = {};

struct SLiveUnlist {
  ~SLiveUnlist() {
    t_bLiveGone = true;
    const std::lock_guard<std::mutex> lock(g_liveMutex);
    for (int i = 0; i < kLiveKinds; ++i) g_anLiveRetired[i] += t_live.anCount[i].load(std::memory_order_relaxed);
    (t_live.pPrev != nullptr ? t_live.pPrev->pNext : g_pLiveThreads) = t_live.pNext;
    if (t_live.pNext != nullptr) t_live.pNext->pPrev = t_live.pPrev;
    t_live.bListed = false;
  }
};

[[gnu::noinline]] void ListLive() {
  thread_local SLiveUnlist s_unlist;  // its end takes the counts off the list
  (void)s_unlist;
  const std::lock_guard<std::mutex> lock(g_liveMutex);
  t_live.pPrev = nullptr;
  t_live.pNext = g_pLiveThreads;
  if (t_live.pNext != nullptr) t_live.pNext->pPrev = &t_live;
  g_pLiveThreads = &t_live;
  t_live.bListed = true;
}

[[gnu::always_inline]] inline void CountLive(ELive e, int32_t nDelta) {
  if (!t_live.bListed) [[unlikely]] {
    if (t_bLiveGone) {
      g_anLiveRetired[e] += nDelta;
      return;
    }
    ListLive();
  }
  std::atomic<int32_t>& n = t_live.anCount[e];
  n.store(n.load(std::memory_order_relaxed) + nDelta, std::memory_order_relaxed);
}

int32_t SumLive(ELive e) {
  const std::lock_guard<std::mutex> lock(g_liveMutex);
  int32_t n = g_anLiveRetired[e].load();
  for (const SLiveCounts* p = g_pLiveThreads; p != nullptr; p = p->pNext) n += p->anCount[e].load(std::memory_order_relaxed);
  return n;
}


// A payload inside the packet's own buffer (a rebuild from its own payload) is copied aside
// before the buffer is cleared.
const void* KeepOutside(const void* pPayload, uint32_t nLength, const uint8_t* pBuffer, uint8_t* pCopy) {
  const uint8_t* p = static_cast<const uint8_t*>(pPayload);
  if (p == nullptr || p < pBuffer || p >= pBuffer + 2000) return pPayload;
  const uint32_t nRoom = uint32_t(pBuffer + 2000 - p);
  std::memcpy(pCopy, p, nLength < nRoom ? nLength : nRoom);
  return pCopy;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The packets' block pool: one block size fits both packet classes; each thread keeps its own
// free list, so a block freed on another thread joins that thread's list.

namespace {

struct SPacketBlock {
  SPacketBlock* pNext;
};

constexpr size_t kPacketBlockSize =
    (sizeof(CKelvSteamNetPacket) > sizeof(CKelvNetPacket) ? sizeof(CKelvSteamNetPacket) : sizeof(CKelvNetPacket));

// Set when the thread's pool is gone (a packet freed later in the thread's exit goes to the heap).
thread_local bool t_bPacketPoolGone = false;

struct SPacketPool {
  SPacketBlock* pFree = nullptr;
  int32_t nFree = 0;
  ~SPacketPool() {
    t_bPacketPoolGone = true;
    while (SPacketBlock* b = pFree) {
      pFree = b->pNext;
      ::operator delete(b);
    }
    nFree = 0;
  }
};

SPacketPool& ThreadPacketPool() {
  thread_local SPacketPool s_pool;
  return s_pool;
}

void* TakeBlock(size_t n) noexcept {
  if (n <= kPacketBlockSize) {
    if (t_bPacketPoolGone) return ::operator new(kPacketBlockSize, std::nothrow);
    SPacketPool& pool = ThreadPacketPool();
    if (SPacketBlock* b = pool.pFree) {
      pool.pFree = b->pNext;
      --pool.nFree;
      return b;
    }
    n = kPacketBlockSize;
  }
  return ::operator new(n, std::nothrow);
}

}  // namespace

void* CKelvNetPacket::operator new(size_t n) {
  void* p = TakeBlock(n);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* CKelvNetPacket::operator new(size_t n, const std::nothrow_t&) noexcept { return TakeBlock(n); }

void CKelvNetPacket::operator delete(void* p, size_t n) noexcept {
  if (p == nullptr) return;
  if (t_bPacketPoolGone || n > kPacketBlockSize) {
    ::operator delete(p);
    return;
  }
  SPacketPool& pool = ThreadPacketPool();
  if (pool.nFree < kPoolBlocks) {
    SPacketBlock* b = static_cast<SPacketBlock*>(p);
    b->pNext = pool.pFree;
    pool.pFree = b;
    ++pool.nFree;
    return;
  }
  ::operator delete(p);
}

void CKelvNetPacket::operator delete(void* p, const std::nothrow_t&) noexcept {
  CKelvNetPacket::operator delete(p, sizeof(CKelvNetPacket));
}

int32_t CKelvNetPacket::PooledCount() { return t_bPacketPoolGone ? 0 : ThreadPacketPool().nFree; }

void CKelvNetPacket::AppendToList(CKelvNetPacket** ppList, CKelvNetPacket* p) {
  if (ppList == nullptr || p == nullptr) return;
  p->m_pNext = nullptr;
  p->m_pListTail = nullptr;
  CKelvNetPacket* pHead = *ppList;
  if (pHead == nullptr) {
    *ppList = p;
    p->m_pListTail = p;
    return;
  }
  CKelvNetPacket* pTail = pHead->m_pListTail != nullptr ? pHead->m_pListTail : pHead;
  while (pTail->m_pNext != nullptr) pTail = pTail->m_pNext;
  pTail->m_pNext = p;
  pHead->m_pListTail = p;
}

CKelvNetPacket* CKelvNetPacket::PopListHead(CKelvNetPacket** ppList) {
  CKelvNetPacket* p = ppList != nullptr ? *ppList : nullptr;
  if (p == nullptr) return nullptr;
  CKelvNetPacket* pNext = p->m_pNext;
  *ppList = pNext;
  if (pNext != nullptr) pNext->m_pListTail = p->m_pListTail != p ? p->m_pListTail : nullptr;
  p->m_pNext = nullptr;
  p->m_pListTail = nullptr;
  return p;
}

uint32_t KelvCrc32Msb(const uint8_t* pBytes, size_t nLength) {
  // The core's checksum has the same parameters (and answers 0 for no bytes, as ~0xFFFFFFFF is).
  if (nLength > 0xFFFFFFFFu) nLength = 0xFFFFFFFFu;  // packets hold at most 2000 bytes
  return CalcCrc32Buffer(pBytes, static_cast<uint32_t>(nLength));
}

CKelvNetPacket::CKelvNetPacket() {
  CountLive(kLivePacket, 1);
  CKelvNetPacket::Reset();
}

// The base constructor cleared the buffer and the members start as Reset leaves them, so the
// copy is built straight in (its payload lies in the other packet's buffer, never this one's).
CKelvNetPacket::CKelvNetPacket(const CKelvNetPacket& other) : CKelvNetSerialize<2000>() {
  CountLive(kLivePacket, 1);
  BuildAt(0, &KelvNetContext().nPacketSequence,other.m_nKind, other.m_nCommand, other.m_nPhase, other.m_nSubject, other.m_nLink,
                        other.m_nDataType, other.m_nParam, other.m_pPayload, other.m_nPayloadLength,
                        other.m_nStream);
  m_nSenderNode = other.m_nSenderNode;
  m_nSource = other.m_nSource;
}

// Only the received bytes are copied: the rest of the buffer is never read (the payload lies
// within them, Parse checked that).
CKelvNetPacket::CKelvNetPacket(SKeep, const CKelvNetPacket& other)
    : CKelvNetSerialize<2000>(SUncleared{}) {
  CountLive(kLivePacket, 1);
  const int32_t n = other.m_nDataSize > 0 && other.m_nDataSize <= kMaxSize ? other.m_nDataSize : 0;
  if (n > 0) std::memcpy(m_abyBuffer, other.m_abyBuffer, size_t(n));
  m_nDataSize = n;
  m_nCursor = 0;
  m_nKind = other.m_nKind;
  m_nSequence = other.m_nSequence;
  m_nReserved = other.m_nReserved;
  m_nCommand = other.m_nCommand;
  m_nPhase = other.m_nPhase;
  m_nSubject = other.m_nSubject;
  m_nLink = other.m_nLink;
  m_nDataType = other.m_nDataType;
  m_nParam = other.m_nParam;
  m_nStream = other.m_nStream;
  m_nSenderNode = other.m_nSenderNode;
  m_nSource = other.m_nSource;
  m_pPayload = nullptr;
  m_nPayloadLength = 0;
  if (other.m_pPayload != nullptr && other.m_nPayloadLength > 0) {
    const ptrdiff_t nAt = other.m_pPayload - other.m_abyBuffer;
    if (nAt >= 0 && nAt + ptrdiff_t(other.m_nPayloadLength) <= ptrdiff_t(n)) {
      m_pPayload = m_abyBuffer + nAt;
      m_nPayloadLength = other.m_nPayloadLength;
    }
  } else if (other.m_pPayload != nullptr) {
    const ptrdiff_t nAt = other.m_pPayload - other.m_abyBuffer;
    if (nAt >= 0 && nAt <= ptrdiff_t(kMaxSize)) m_pPayload = m_abyBuffer + nAt;
  }
}

CKelvNetPacket* CKelvNetPacket::NewKept(const CKelvNetPacket& received) noexcept {
  void* p = TakeBlock(sizeof(CKelvNetPacket));
  if (p == nullptr) return nullptr;
  return ::new (p) CKelvNetPacket(SKeep{}, received);
}

// The members start as ResetFields leaves them (their initializers), the buffer uncleared.
CKelvNetPacket::CKelvNetPacket(SReceiving) : CKelvNetSerialize<2000>(SUncleared{}) { CountLive(kLivePacket, 1); }

CKelvNetPacket::~CKelvNetPacket() { CountLive(kLivePacket, -1); }

int32_t CKelvNetPacket::LiveCount() { return SumLive(kLivePacket); }

void CKelvNetPacket::Reset() {
  Clear();
  ResetFields();
}

void CKelvNetPacket::ResetFields() {
  m_nDataSize = 0;
  m_nCursor = 0;
  m_pNext = nullptr;
  m_pListTail = nullptr;
  m_nKind = 0;
  m_nSequence = 1;
  m_nReserved = 1;
  m_nCommand = 3;
  m_nPhase = 1;
  m_nSubject = 0xFFFF;
  m_nLink = 0xFFFF;
  m_nDataType = 4;
  m_nParam = 0;
  m_nStream = 1;
  m_nSenderNode = 0xFFFF;
  m_nSource = 0xFF;
  m_pPayload = nullptr;
  m_nPayloadLength = 0;
}

uint32_t CKelvNetPacket::ComputeCrc(const uint8_t* pBytes, int32_t nLength) const {
  if (pBytes == nullptr || nLength <= 0) return m_nByteOrder == 0 ? KelvCrc32Msb(nullptr, 0) : 0;
  if (m_nByteOrder == 0) return KelvCrc32Msb(pBytes, size_t(nLength));
  return uint32_t(crc32(0L, pBytes, uInt(nLength)));
}

bool CKelvNetPacket::SetPacket(const void* pBytes, int32_t nLength) {
  if (nLength < 0 || nLength > kMaxSize || (pBytes == nullptr && nLength > 0)) {
    KELV_LOG(0x100, " error!! data size > packet size in CKelvNetSerialize< SIZE >::SetPacket()\n");
    return false;
  }
  if (nLength > 0 && pBytes != m_abyBuffer) std::memcpy(m_abyBuffer, pBytes, size_t(nLength));
  m_nDataSize = nLength;
  m_nCursor = 0;
  return true;
}

bool CKelvNetPacket::BuildAt(int32_t nPrefix, uint32_t* pnCounter, uint16_t nKind, uint8_t nCommand,
                             uint8_t nPhase, uint16_t nSubject, uint16_t nLink, uint8_t nDataType,
                             uint16_t nParam, const void* pPayload, uint32_t nPayloadLength, uint8_t nStream) {
  m_nKind = nKind;
  m_nCommand = nCommand;
  m_nPhase = nPhase;
  m_nSubject = nSubject;
  m_nLink = nLink;
  m_nDataType = nDataType;
  m_nParam = nParam;
  m_nStream = nStream;
  m_nSequence = (*pnCounter)++;
  m_nReserved = 1;
  const int32_t nHeader = kHeaderSize + nPrefix;
  // A packet is at most 1999 bytes; a larger one is refused before anything is written, so a
  // packet that was written whole is always reported as built.
  if (nPayloadLength > uint32_t(kMaxSize - 1 - nHeader) || (pPayload == nullptr && nPayloadLength > 0))
    return false;
  if (nPrefix == 2) {
    const uint16_t nFrame = nDataType == 8 ? 0 : uint16_t(nPayloadLength + kHeaderSize);
    const uint8_t ab[2] = {uint8_t(nFrame), uint8_t(nFrame >> 8)};
    WriteBytes(ab, 2);
  }
  WriteU32(0);
  WriteU16(m_nKind);
  WriteU32(m_nSequence);
  WriteU32(m_nReserved);
  WriteU8(m_nCommand);
  WriteU8(m_nPhase);
  WriteU16(m_nSubject);
  WriteU16(m_nLink);
  WriteU8(m_nDataType);
  WriteU16(m_nParam);
  WriteU32(nPayloadLength);
  WriteBytes(pPayload, int32_t(nPayloadLength));
  m_pPayload = m_abyBuffer + nHeader;
  m_nPayloadLength = nPayloadLength;
  const uint32_t nCrc = ComputeCrc(m_abyBuffer + nPrefix + 4, m_nDataSize - nPrefix - 4);
  const int32_t nEnd = m_nCursor;
  m_nCursor = nPrefix;
  WriteU32(nCrc);
  m_nCursor = nEnd;
  return true;
}

// The header's fields at their fixed places in one byte order, after its checksum over the rest
// of the n bytes at h was found right (false when it is not), and the stated payload length.
template <bool kBig>
bool CKelvNetPacket::ReadHeaderFields(const uint8_t* h, int32_t n, uint32_t* pnPayloadLength) {
  const auto u16 = [h](int32_t at) {
    uint16_t v;
    std::memcpy(&v, h + at, 2);
    return kBig ? __builtin_bswap16(v) : v;
  };
  const auto u32 = [h](int32_t at) {
    uint32_t v;
    std::memcpy(&v, h + at, 4);
    return kBig ? __builtin_bswap32(v) : v;
  };
  if (u32(0) != ComputeCrc(h + 4, n - 4)) return false;
  m_nKind = u16(4);
  m_nSequence = u32(6);
  m_nReserved = u32(10);
  m_nCommand = h[14];
  m_nPhase = h[15];
  m_nSubject = u16(16);
  m_nLink = u16(18);
  m_nDataType = h[20];
  m_nParam = u16(21);
  *pnPayloadLength = u32(23);
  return true;
}

bool CKelvNetPacket::ParseAt(int32_t nPrefix, const void* pBytes, int32_t nLength) {
  const int32_t nHeader = kHeaderSize + nPrefix;
  if (nLength <= 22 + nPrefix) return false;
  // The buffer is not cleared: the bytes may already be in it, and only they are read (the
  // header's tail a short packet lacks reads as zero).
  ResetFields();
  if (!SetPacket(pBytes, nLength)) return false;
  if (nLength < nHeader) std::memset(m_abyBuffer + nLength, 0, size_t(nHeader - nLength));
  // The header's fields at their fixed places, in the packet's byte order (the buffer holds at
  // least the header: a short packet's tail was cleared above).
  const uint8_t* h = m_abyBuffer + nPrefix;
  m_nCursor = nPrefix + 4;
  uint32_t nPayloadLength = 0;
  if (!(m_nByteOrder == 0 ? ReadHeaderFields<true>(h, nLength - nPrefix, &nPayloadLength)
                          : ReadHeaderFields<false>(h, nLength - nPrefix, &nPayloadLength)))
    return false;
  m_nCursor = nHeader;
  // The stated payload must lie within the received bytes.
  if (nPayloadLength > 0 && (nLength < nHeader || nPayloadLength > uint32_t(nLength - nHeader))) return false;
  m_nDataSize = nLength;
  m_pPayload = m_abyBuffer + nHeader;
  m_nPayloadLength = nPayloadLength;
  return true;
}

bool CKelvNetPacket::Build(uint16_t nKind, uint8_t nCommand, uint8_t nPhase, uint16_t nSubject, uint16_t nLink,
                           uint8_t nDataType, uint16_t nParam, const void* pPayload, uint32_t nPayloadLength,
                           uint8_t nStream) {
  uint8_t abyCopy[kMaxSize];
  pPayload = KeepOutside(pPayload, nPayloadLength, m_abyBuffer, abyCopy);
  CKelvNetPacket::Reset();
  return BuildAt(0, &KelvNetContext().nPacketSequence, nKind, nCommand, nPhase, nSubject, nLink, nDataType, nParam, pPayload,
                 nPayloadLength, nStream);
}

bool CKelvNetPacket::Parse(const void* pBytes, int32_t nLength) { return ParseAt(0, pBytes, nLength); }

uint16_t CKelvNetPacket::GetPacketSize() const { return uint16_t(m_nPayloadLength + 23); }

CKelvSteamNetPacket::CKelvSteamNetPacket() {
  CountLive(kLiveSteam, 1);
  m_nFrameLength = 0;
}

CKelvSteamNetPacket::CKelvSteamNetPacket(SReceiving r) : CKelvNetPacket(r) {
  CountLive(kLiveSteam, 1);
  m_nFrameLength = 0;
}

CKelvSteamNetPacket* CKelvSteamNetPacket::NewReceiving() noexcept {
  void* p = TakeBlock(sizeof(CKelvSteamNetPacket));
  if (p == nullptr) return nullptr;
  return ::new (p) CKelvSteamNetPacket(SReceiving{});
}

CKelvSteamNetPacket::CKelvSteamNetPacket(const CKelvSteamNetPacket& other) : CKelvNetPacket() {
  CountLive(kLiveSteam, 1);
  CKelvSteamNetPacket::Build(other.m_nKind, other.m_nCommand, other.m_nPhase, other.m_nSubject, other.m_nLink,
                             other.m_nDataType, other.m_nParam, other.m_pPayload, other.m_nPayloadLength,
                             other.m_nStream);
  m_nSenderNode = other.m_nSenderNode;
  m_nSource = other.m_nSource;
}

CKelvSteamNetPacket::~CKelvSteamNetPacket() { CountLive(kLiveSteam, -1); }

int32_t CKelvSteamNetPacket::LiveCount() { return SumLive(kLiveSteam); }

void CKelvSteamNetPacket::Reset() {
  CKelvNetPacket::Reset();
  m_nFrameLength = 0;
}

bool CKelvSteamNetPacket::Build(uint16_t nKind, uint8_t nCommand, uint8_t nPhase, uint16_t nSubject,
                                uint16_t nLink, uint8_t nDataType, uint16_t nParam, const void* pPayload,
                                uint32_t nPayloadLength, uint8_t nStream) {
  uint8_t abyCopy[kMaxSize];
  pPayload = KeepOutside(pPayload, nPayloadLength, m_abyBuffer, abyCopy);
  Reset();
  m_nFrameLength = nDataType == 8 ? 0 : uint16_t(nPayloadLength + kHeaderSize);
  return BuildAt(2, &KelvNetContext().nSteamPacketSequence, nKind, nCommand, nPhase, nSubject, nLink, nDataType, nParam,
                 pPayload, nPayloadLength, nStream);
}

bool CKelvSteamNetPacket::Parse(const void* pBytes, int32_t nLength) {
  m_nFrameLength = 0;
  if (!ParseAt(2, pBytes, nLength)) return false;
  m_nFrameLength = uint16_t(m_abyBuffer[0] | m_abyBuffer[1] << 8);
  return true;
}

uint16_t CKelvSteamNetPacket::GetPacketSize() const { return uint16_t(m_nPayloadLength + 29); }

CKelvNetPacketInterface::CKelvNetPacketInterface(int32_t nNodeId) : m_nNodeId(nNodeId) { ++g_nInterfaceLive; }
CKelvNetPacketInterface::~CKelvNetPacketInterface() { --g_nInterfaceLive; }
int32_t CKelvNetPacketInterface::LiveCount() { return g_nInterfaceLive.load(); }

CKelvNetPacketInterface* CKelvNetPacketInterfaceFactory::Create(uint16_t nNodeId) {
  if (nNodeId == 0xFFFF) return nullptr;
  void* p = KelvAlloc(sizeof(CKelvNetPacketInterface));
  if (p == nullptr) return nullptr;
  return new (p) CKelvNetPacketInterface(int16_t(nNodeId));
}

void CKelvNetPacketInterfaceFactory::Destroy(CKelvNetPacketInterface* p) {
  if (p == nullptr) return;
  p->~CKelvNetPacketInterface();
  KelvFree(p);
}

}  // namespace KELV
