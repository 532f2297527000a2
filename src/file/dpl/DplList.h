// The directory of all mounted DPL packages: the entries of the mounted packs'
// DPL indexes, sorted by DPL id, the mounted package files with their index
// tables, and the fixed pool of blocks in which the package files are built.
//
// Changed on the "FileManager" thread (mounts, unmounts, package lookups) and
// read on the window thread (ContainsDpl, GetDplIdByNumber, IsDplBusy): every
// operation takes the list's lock, and lookups return copies.
#pragma once
#include <cstdint>
#include <cstddef>
#include <mutex>

#include "core/math/FixedList.h"
#include "file/dpl/DplLayout.h"

namespace ORV {

class COrv7FileAny;

// Package descriptor of a DPL index entry, 72 bytes; its block records follow.
struct DplPackageDescriptor {
  DplFhmHeader header;  // revision at 8, block count at 12
  uint64_t uDataOffset;  // of the package's data in the package file
  uint32_t uDataSize;    // segment stream, or the text index of a package of separate files
  uint32_t uNumber;      // DPL number
  uint32_t uId;          // DPL id
  int16_t nKeyIndex;     // -1: not scrambled
  uint8_t uStorage;      // 1: separate files listed in a text index
  uint8_t uUnused;
};
static_assert(sizeof(DplPackageDescriptor) == 72, "package descriptor is 72 bytes");

constexpr uint32_t kDplDescriptorSize = 72;
constexpr uint8_t kDplStorageSeparateFiles = 1;

// Reads the descriptor at p (any alignment).
inline DplPackageDescriptor ReadDplDescriptor(const void* p) {
  DplPackageDescriptor d;
  std::memcpy(&d, p, sizeof(d));
  return d;
}

// One entry: the file holding the package and the descriptor in that file's index table.
struct DplListEntry {
  COrv7FileAny* pFile = nullptr;
  const uint8_t* pEntry = nullptr;
  uint8_t uFlag = 0;
};

class COrv7DplListManager {
public:
  static constexpr uint32_t kEntryCapacity = 8192;
  static constexpr uint32_t kFileCapacity = 128;
  static constexpr uint32_t kBlockSize = 4000;
  static constexpr uint32_t kBlockCount = 128;
  static constexpr uint8_t kNoPriority = 255;

  COrv7DplListManager();
  virtual ~COrv7DplListManager();
  COrv7DplListManager(const COrv7DplListManager&) = delete;
  COrv7DplListManager& operator=(const COrv7DplListManager&) = delete;

  // Creates the pool of kBlockCount blocks of kBlockSize bytes unless it exists.
  bool CreateFilePool();
  // A free block, or null when the pool is empty or not created.
  void* AllocFileBlock();
  // Returns a block of the pool; other addresses are ignored.
  void FreeFileBlock(void* pBlock);

  // Takes a reference on the file and inserts the entry before the first one
  // whose DPL id is not smaller. False (nothing changed) when the list is full.
  bool InsertEntry(COrv7FileAny* pFile, const uint8_t* pEntry);
  // Appends {file, table} and takes a reference, unless the file is listed
  // (then nothing changes). The list owns the table (a program-heap block)
  // from then on. False when the file list is full.
  bool AddFile(COrv7FileAny* pFile, void* pTable);
  // Whether nEntries more entries and one more file (unless listed) fit.
  bool CanMount(uint32_t uEntries, COrv7FileAny* pFile);
  // Whether nEntries entries of pFile fit once the entries it holds now give way to them,
  // and one more file (unless listed).
  bool CanRemount(uint32_t uEntries, COrv7FileAny* pFile);
  void RemoveEntriesOfFile(COrv7FileAny* pFile);
  // Drops the file list's reference, frees the index table, removes the node.
  void ReleaseFile(COrv7FileAny* pFile);
  // Removes every entry of the same file, DPL number and DPL id.
  void RemoveEntry(COrv7FileAny* pFile, const uint8_t* pEntry);

  // The best entry of the id: the highest revision, then the lowest source
  // priority; complete ties keep the first in list order. With bAddRef the
  // entry's file gets a reference for the caller (dropped with DropFileRef),
  // so it outlives an unmount.
  bool FindBestEntry(uint32_t uId, DplListEntry* pOut, bool bAddRef = false);
  bool ContainsDpl(uint32_t uId);
  // The DPL id of the first entry with that number, 0 when none.
  uint32_t GetDplIdByNumber(uint32_t uNumber);
  bool IsDplBusy(uint32_t uId);
  // The listed file whose package-file number (kind) is nNumber, or null.
  // With bAddRef the caller gets a reference (dropped with DropFileRef).
  COrv7FileAny* FindFile(int32_t nNumber, bool bAddRef = false);

  void ClearEntries();
  void ClearFiles();
  // Both clears, then the pool is deleted.
  void Shutdown();

  // The source-priority table indexed by package-file number (8 bytes).
  void SetContentPriorities(const uint8_t* pPriorities);
  uint8_t GetSourcePriority(const COrv7FileAny* pFile);

  // Releases a reference; the last one destroys the file in place and
  // returns its memory to the pool when it is a pool block.
  void DropFileRef(COrv7FileAny* pFile);

  uint32_t GetEntryCount();
  uint32_t GetFileCount();
  uint32_t GetFreeBlockCount();
  // Advanced by every CreateFilePool that makes a pool: holders of pool
  // files from an earlier pool know them to be gone.
  uint32_t GetPoolGeneration();

private:
  void DropFileRefLocked(COrv7FileAny* pFile);
  void FreeFileBlockLocked(void* pBlock);
  uint8_t PriorityLocked(const COrv7FileAny* pFile) const;
  void ReleaseFileNodeLocked(FixedListBase::Node* pNode);

  struct FileNode {
    COrv7FileAny* pFile;
    void* pTable;
  };

  std::mutex m_lock;
  FixedList<kEntryCapacity> m_entries;  // values are slots of m_aEntry
  DplListEntry m_aEntry[kEntryCapacity];
  uint16_t m_auFreeEntry[kEntryCapacity];
  uint32_t m_uFreeEntryCount;
  FixedList<kFileCapacity> m_files;  // values are slots of m_aFile
  FileNode m_aFile[kFileCapacity];
  uint8_t m_auFreeFile[kFileCapacity];
  uint32_t m_uFreeFileCount;
  uint8_t m_auPriority[8];

  uint8_t* m_pPool;
  void* m_pFreeBlock;
  uint32_t m_uPoolSize;
  uint32_t m_uFreeBytes;
  uint32_t m_uPoolGeneration;
};

// The static DPL list.
COrv7DplListManager& GetDplList();

}  // namespace ORV
