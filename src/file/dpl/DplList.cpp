/*
 * Tracks mounted packages through two linked lists whose values are slot numbers into fixed
 * arrays, with stacks of free slots beside them, so mounting allocates no list memory. A mount
 * takes a pool block for the file object, registers the file together with its index table, then
 * inserts one entry per package; lookups walk the list sorted by id. Each entry and each file node
 * holds its own reference on the file. Entries point into the index table, which is freed with the
 * file node, so a file's entries must be removed before the file is released. Methods ending in
 * Locked expect m_lock to be held, because std::mutex cannot be taken twice by one thread.
 */
#include "file/dpl/DplList.h"

#include <new>

#include "core/ProgramHeap.h"
#include "file/FileAny.h"

namespace ORV {

namespace {

// Indexed by GetKind(); the smaller value wins between equal revisions. Kind 5 has value 1 and
// beats the other seven, kind 0 has value 8 and loses to them.
constexpr uint8_t kInitialPriorities[8] = {8, 3, 7, 6, 5, 1, 4, 2};

// Copied with memcpy because an entry may start at any address of the index table.
uint32_t EntryId(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p + offsetof(DplPackageDescriptor, uId), 4);
  return v;
}
uint32_t EntryNumber(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p + offsetof(DplPackageDescriptor, uNumber), 4);
  return v;
}
// The FHM header is the first member of the package descriptor, so the header's offset also holds
// from the start of the entry.
uint32_t EntryRevision(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p + offsetof(DplFhmHeader, uRevision), 4);
  return v;
}

}  // namespace

COrv7DplListManager::COrv7DplListManager()
    : m_aEntry{},
      m_uFreeEntryCount(kEntryCapacity),
      m_aFile{},
      m_uFreeFileCount(kFileCapacity),
      m_pPool(nullptr),
      m_pFreeBlock(nullptr),
      m_uPoolSize(0),
      m_uFreeBytes(0),
      m_uPoolGeneration(0) {
  // The free slots form a stack popped from its end; filling it in descending order hands out slot
  // 0 first, then 1, and so on.
  for (uint32_t i = 0; i < kEntryCapacity; ++i) m_auFreeEntry[i] = static_cast<uint16_t>(kEntryCapacity - 1 - i);
  for (uint32_t i = 0; i < kFileCapacity; ++i) m_auFreeFile[i] = static_cast<uint8_t>(kFileCapacity - 1 - i);
  std::memcpy(m_auPriority, kInitialPriorities, sizeof(m_auPriority));
}

// Frees only the pool's memory: at process exit the files' owners may already be gone.
COrv7DplListManager::~COrv7DplListManager() { GetProgramHeap().Free(m_pPool); }

bool COrv7DplListManager::CreateFilePool() {
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_pPool != nullptr) return true;
  static_assert(kBlockSize % 16 == 0, "pool blocks stay 16-byte aligned");
  m_pPool = static_cast<uint8_t*>(GetProgramHeap().Alloc(static_cast<size_t>(kBlockSize) * kBlockCount));
  if (m_pPool == nullptr) return false;
  // Counts successful creations only, so a failed allocation does not look like a new pool.
  ++m_uPoolGeneration;
  m_uPoolSize = kBlockSize * kBlockCount;
  m_uFreeBytes = m_uPoolSize;
  m_pFreeBlock = nullptr;
  // Runs from the last block to the first, so the free list starts at the lowest address. The link
  // to the next free block lies in the first 8 bytes of the free block itself.
  for (uint32_t i = kBlockCount; i-- > 0;) {
    void* p = m_pPool + static_cast<size_t>(i) * kBlockSize;
    std::memcpy(p, &m_pFreeBlock, sizeof(void*));
    m_pFreeBlock = p;
  }
  return true;
}

void* COrv7DplListManager::AllocFileBlock() {
  std::lock_guard<std::mutex> lock(m_lock);
  void* p = m_pFreeBlock;
  if (p == nullptr) return nullptr;
  // The link must be read before the block is handed out, since the caller builds its object over
  // it.
  std::memcpy(&m_pFreeBlock, p, sizeof(void*));
  m_uFreeBytes -= kBlockSize;
  return p;
}

void COrv7DplListManager::FreeFileBlock(void* pBlock) {
  std::lock_guard<std::mutex> lock(m_lock);
  FreeFileBlockLocked(pBlock);
}

void COrv7DplListManager::FreeFileBlockLocked(void* pBlock) {
  uint8_t* p = static_cast<uint8_t*>(pBlock);
  if (m_pPool == nullptr || p < m_pPool || p >= m_pPool + m_uPoolSize) return;
  // Only the start of a block is accepted: offset 4000 is block 1, offset 4016 is ignored. Linking
  // an address inside a block would later hand out overlapping memory.
  if ((p - m_pPool) % kBlockSize != 0) return;
  std::memcpy(p, &m_pFreeBlock, sizeof(void*));
  m_pFreeBlock = p;
  m_uFreeBytes += kBlockSize;
}

void COrv7DplListManager::DropFileRef(COrv7FileAny* pFile) {
  std::lock_guard<std::mutex> lock(m_lock);
  DropFileRefLocked(pFile);
}

// A true result of Release() means the last reference is gone. The destructor then runs with
// m_lock held, so it must not call a method of the list that takes the lock.
void COrv7DplListManager::DropFileRefLocked(COrv7FileAny* pFile) {
  if (pFile == nullptr || !pFile->Release()) return;
  uint8_t* p = reinterpret_cast<uint8_t*>(pFile);
  const bool bInPool = m_pPool != nullptr && p >= m_pPool && p < m_pPool + m_uPoolSize;
  if (bInPool) {
    // A pool file is destroyed by hand before its block is pushed, because the push overwrites the
    // first 8 bytes of the object.
    pFile->~COrv7FileAny();
    FreeFileBlockLocked(p);
  } else {
    delete pFile;
  }
}

// The new entry lands ahead of those with the same id, so on a complete tie FindBestEntry picks
// the latest inserted. Only the pointer pEntry is stored; the descriptor must stay in place until
// the entry is removed.
bool COrv7DplListManager::InsertEntry(COrv7FileAny* pFile, const uint8_t* pEntry) {
  if (pEntry == nullptr) return false;
  std::lock_guard<std::mutex> lock(m_lock);
  if (m_uFreeEntryCount == 0) return false;
  const uint32_t uId = EntryId(pEntry);
  FixedListBase::Node* pAt = m_entries.Begin();
  for (; pAt != m_entries.End(); pAt = pAt->pNext) {
    if (EntryId(m_aEntry[pAt->uValue].pEntry) >= uId) break;
  }
  const uint16_t slot = m_auFreeEntry[m_uFreeEntryCount - 1];
  // The slot leaves the free stack only after the node is linked, so a failure here changes
  // nothing.
  if (m_entries.InsertBefore(pAt, slot) == nullptr) return false;
  --m_uFreeEntryCount;
  m_aEntry[slot] = DplListEntry{pFile, pEntry, 0};
  if (pFile != nullptr) pFile->AddRef();
  return true;
}

bool COrv7DplListManager::AddFile(COrv7FileAny* pFile, void* pTable) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const FixedListBase::Node* p = m_files.Begin(); p != m_files.End(); p = p->pNext) {
    // True is returned here too, but pTable is not stored and stays with the caller.
    if (m_aFile[p->uValue].pFile == pFile) return true;
  }
  if (m_uFreeFileCount == 0) return false;
  const uint8_t slot = m_auFreeFile[m_uFreeFileCount - 1];
  m_files.PushBack(slot);
  --m_uFreeFileCount;
  m_aFile[slot] = FileNode{pFile, pTable};
  if (pFile != nullptr) pFile->AddRef();
  return true;
}

// The lock is released on return, so the answer holds only as long as no other thread mounts in
// between.
bool COrv7DplListManager::CanMount(uint32_t uEntries, COrv7FileAny* pFile) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (uEntries > m_uFreeEntryCount) return false;
  for (const FixedListBase::Node* p = m_files.Begin(); p != m_files.End(); p = p->pNext) {
    if (m_aFile[p->uValue].pFile == pFile) return true;
  }
  return m_uFreeFileCount > 0;
}

bool COrv7DplListManager::CanRemount(uint32_t uEntries, COrv7FileAny* pFile) {
  std::lock_guard<std::mutex> lock(m_lock);
  uint64_t uFree = m_uFreeEntryCount;
  for (const FixedListBase::Node* p = m_entries.Begin(); p != m_entries.End(); p = p->pNext) {
    // Slots the file already holds count as free: with 10 free slots and 30 held by pFile, 40
    // entries fit and 41 do not.
    if (m_aEntry[p->uValue].pFile == pFile) ++uFree;
  }
  if (uEntries > uFree) return false;
  for (const FixedListBase::Node* p = m_files.Begin(); p != m_files.End(); p = p->pNext) {
    if (m_aFile[p->uValue].pFile == pFile) return true;
  }
  return m_uFreeFileCount > 0;
}

// Drops one reference for each removed entry; the reference of the file node stays until
// ReleaseFile.
void COrv7DplListManager::RemoveEntriesOfFile(COrv7FileAny* pFile) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (FixedListBase::Node* p = m_entries.Begin(); p != m_entries.End();) {
    const uint32_t slot = p->uValue;
    if (m_aEntry[slot].pFile != pFile) {
      p = p->pNext;
      continue;
    }
    p = m_entries.Erase(p);
    m_aEntry[slot] = DplListEntry{};
    m_auFreeEntry[m_uFreeEntryCount++] = static_cast<uint16_t>(slot);
    DropFileRefLocked(pFile);
  }
}

void COrv7DplListManager::ReleaseFileNodeLocked(FixedListBase::Node* pNode) {
  const uint32_t slot = pNode->uValue;
  // Copied because the slot is cleared and returned before the table and the file are released.
  // The node must not be used after this call.
  FileNode node = m_aFile[slot];
  m_files.Erase(pNode);
  m_aFile[slot] = FileNode{};
  m_auFreeFile[m_uFreeFileCount++] = static_cast<uint8_t>(slot);
  GetProgramHeap().Free(node.pTable);
  DropFileRefLocked(node.pFile);
}

void COrv7DplListManager::ReleaseFile(COrv7FileAny* pFile) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (FixedListBase::Node* p = m_files.Begin(); p != m_files.End(); p = p->pNext) {
    if (m_aFile[p->uValue].pFile == pFile) {
      ReleaseFileNodeLocked(p);
      // The loop has to end here because the node p has been erased. One match is enough, since
      // AddFile lists a file once.
      return;
    }
  }
}

// Compares id and number by value, not the address of the descriptor, so duplicates of the same
// package go as well.
void COrv7DplListManager::RemoveEntry(COrv7FileAny* pFile, const uint8_t* pEntry) {
  if (pEntry == nullptr) return;
  std::lock_guard<std::mutex> lock(m_lock);
  const uint32_t uId = EntryId(pEntry);
  const uint32_t uNumber = EntryNumber(pEntry);
  for (FixedListBase::Node* p = m_entries.Begin(); p != m_entries.End();) {
    const uint32_t slot = p->uValue;
    const DplListEntry& e = m_aEntry[slot];
    if (e.pFile != pFile || EntryId(e.pEntry) != uId || EntryNumber(e.pEntry) != uNumber) {
      p = p->pNext;
      continue;
    }
    p = m_entries.Erase(p);
    m_aEntry[slot] = DplListEntry{};
    m_auFreeEntry[m_uFreeEntryCount++] = static_cast<uint16_t>(slot);
    DropFileRefLocked(pFile);
  }
}

uint8_t COrv7DplListManager::PriorityLocked(const COrv7FileAny* pFile) const {
  if (pFile == nullptr) return kNoPriority;
  // Null files and kinds outside 0 to 7 rank as 255, behind any smaller table value.
  const int32_t n = pFile->GetKind();
  return (n >= 0 && n < 8) ? m_auPriority[n] : kNoPriority;
}

uint8_t COrv7DplListManager::GetSourcePriority(const COrv7FileAny* pFile) {
  std::lock_guard<std::mutex> lock(m_lock);
  return PriorityLocked(pFile);
}

bool COrv7DplListManager::FindBestEntry(uint32_t uId, DplListEntry* pOut, bool bAddRef) {
  std::lock_guard<std::mutex> lock(m_lock);
  const DplListEntry* pBest = nullptr;
  for (const FixedListBase::Node* p = m_entries.Begin(); p != m_entries.End(); p = p->pNext) {
    const DplListEntry& e = m_aEntry[p->uValue];
    const uint32_t id = EntryId(e.pEntry);
    // The list is sorted by id, so the candidates are neighbours and a larger id ends the search.
    if (id > uId) break;
    if (id != uId) continue;
    if (pBest == nullptr) {
      pBest = &e;
      continue;
    }
    const uint32_t r = EntryRevision(e.pEntry);
    const uint32_t rBest = EntryRevision(pBest->pEntry);
    // Strict comparisons keep the earlier entry on a tie. With revisions 3, 5, 5 the second
    // replaces the first, and the third wins only with a smaller priority value.
    if (r > rBest || (r == rBest && PriorityLocked(e.pFile) < PriorityLocked(pBest->pFile))) pBest = &e;
  }
  if (pBest == nullptr) return false;
  if (pOut != nullptr) *pOut = *pBest;
  // Taken under the same lock as the search, so an unmount cannot destroy the file in between. It
  // covers the file only, not the index table that pEntry points into.
  if (bAddRef && pBest->pFile != nullptr) pBest->pFile->AddRef();
  return true;
}

bool COrv7DplListManager::ContainsDpl(uint32_t uId) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const FixedListBase::Node* p = m_entries.Begin(); p != m_entries.End(); p = p->pNext) {
    const uint32_t id = EntryId(m_aEntry[p->uValue].pEntry);
    if (id == uId) return true;
    if (id > uId) break;
  }
  return false;
}

// The order is by id, not by number, so the search cannot stop early; among entries sharing a
// number the smallest id is returned.
uint32_t COrv7DplListManager::GetDplIdByNumber(uint32_t uNumber) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const FixedListBase::Node* p = m_entries.Begin(); p != m_entries.End(); p = p->pNext) {
    const uint8_t* e = m_aEntry[p->uValue].pEntry;
    if (EntryNumber(e) == uNumber) return EntryId(e);
  }
  return 0;
}

// Must be called without m_lock, which FindBestEntry and DropFileRef each take themselves. An
// unknown id counts as not busy.
bool COrv7DplListManager::IsDplBusy(uint32_t uId) {
  DplListEntry e;
  // The reference keeps the file alive while it is asked outside the lock.
  if (!FindBestEntry(uId, &e, true) || e.pFile == nullptr) return false;
  const bool bBusy = e.pFile->IsAsyncBusy() != 0;
  DropFileRef(e.pFile);
  return bBusy;
}

// AddFile appends, so among files of the same kind the one listed first is found.
COrv7FileAny* COrv7DplListManager::FindFile(int32_t nNumber, bool bAddRef) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const FixedListBase::Node* p = m_files.Begin(); p != m_files.End(); p = p->pNext) {
    COrv7FileAny* f = m_aFile[p->uValue].pFile;
    if (f != nullptr && f->GetKind() == nNumber) {
      if (bAddRef) f->AddRef();
      return f;
    }
  }
  return nullptr;
}

void COrv7DplListManager::ClearEntries() {
  std::lock_guard<std::mutex> lock(m_lock);
  for (FixedListBase::Node* p = m_entries.Begin(); p != m_entries.End();) {
    const uint32_t slot = p->uValue;
    COrv7FileAny* f = m_aEntry[slot].pFile;
    p = m_entries.Erase(p);
    m_aEntry[slot] = DplListEntry{};
    m_auFreeEntry[m_uFreeEntryCount++] = static_cast<uint16_t>(slot);
    DropFileRefLocked(f);
  }
}

void COrv7DplListManager::ClearFiles() {
  std::lock_guard<std::mutex> lock(m_lock);
  while (m_files.Begin() != m_files.End()) ReleaseFileNodeLocked(m_files.Begin());
  m_files.Init();
  // The releases above push slots back in list order; refilling the stack restores the initial
  // order, slot 0 first.
  m_uFreeFileCount = kFileCapacity;
  for (uint32_t i = 0; i < kFileCapacity; ++i) m_auFreeFile[i] = static_cast<uint8_t>(kFileCapacity - 1 - i);
}

void COrv7DplListManager::Shutdown() {
  // Entries go first because they point into the tables that ClearFiles frees, and both go before
  // the pool because files destroyed on the way may live in it. Each call takes the lock itself,
  // so it is locked here only afterwards.
  ClearEntries();
  ClearFiles();
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries.Init();
  m_uFreeEntryCount = kEntryCapacity;
  for (uint32_t i = 0; i < kEntryCapacity; ++i) m_auFreeEntry[i] = static_cast<uint16_t>(kEntryCapacity - 1 - i);
  // Files still held by their creators keep pointing into the pool; the
  // system releases every creator reference before it shuts down.
  GetProgramHeap().Free(m_pPool);
  m_pPool = nullptr;
  m_pFreeBlock = nullptr;
  // With size 0 and no base, a late FreeFileBlock is ignored. The generation is kept, so the next
  // pool gets a higher one.
  m_uPoolSize = 0;
  m_uFreeBytes = 0;
}

// Reads 8 bytes, one per kind. The entries need no new sorting, because priorities are compared
// only during a lookup.
void COrv7DplListManager::SetContentPriorities(const uint8_t* pPriorities) {
  if (pPriorities == nullptr) return;
  std::lock_guard<std::mutex> lock(m_lock);
  std::memcpy(m_auPriority, pPriorities, sizeof(m_auPriority));
}

uint32_t COrv7DplListManager::GetEntryCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.GetUsedCount();
}

uint32_t COrv7DplListManager::GetFileCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_files.GetUsedCount();
}

uint32_t COrv7DplListManager::GetPoolGeneration() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_uPoolGeneration;
}

uint32_t COrv7DplListManager::GetFreeBlockCount() {
  std::lock_guard<std::mutex> lock(m_lock);
  // With the pool fresh, 512000 free bytes give 128 blocks; without a pool the result is 0.
  return m_uFreeBytes / kBlockSize;
}

COrv7DplListManager& GetDplList() {
  // Built on the first call; C++ runs the construction once even when several threads arrive
  // together.
  static COrv7DplListManager s_list;
  return s_list;
}

}  // namespace ORV
