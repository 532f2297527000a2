// System utilities: the table of system-overlay utilities that may not be open together,
// the region index that selects the offered languages, and the memory queries.
#pragma once
#include <cstddef>
#include <cstdint>

// Sets the region index to 5 (once, at start-up; it is 5 before that too).
void SysUtilInitRegion();
int32_t SysUtilGetRegion();

namespace ORV {

class COrv7SysUtil {
public:
  static constexpr uint32_t kUtilityCount = 43;

  struct SUtility {
    const char* pszName;
    uint64_t uOwnBit;        // bit 42 - row
    uint64_t uConflictMask;  // utilities that may not be held with this one
    int32_t nOpenCount;
  };

  static COrv7SysUtil& GetInstance();

  COrv7SysUtil();
  virtual ~COrv7SysUtil();
  COrv7SysUtil(const COrv7SysUtil&) = delete;
  COrv7SysUtil& operator=(const COrv7SysUtil&) = delete;

  uint64_t GetHeldMask() const { return m_uHeld; }
  void SetHeldMask(uint64_t uMask);
  void Lock();
  void Unlock();

  // 0 when the row is now held (its count goes up); otherwise the held utilities that
  // conflict with it, and nothing changes. A row outside the table is refused with all
  // bits set.
  uint64_t Acquire(uint32_t nRow);
  // Counts the row down; at 0 its bit is no longer held.
  void Release(uint32_t nRow);
  void ReleaseAll();
  // Appends "name, " for each held row (or each row in uMask), in row order, to the text
  // already in the buffer; false, keeping what fitted, when the next entry does not fit.
  bool ListHeld(char* pszBuffer, size_t nSize) const;
  bool ListMatching(uint64_t uMask, char* pszBuffer, size_t nSize) const;

  const SUtility& GetUtility(uint32_t nRow) const { return m_aUtility[nRow]; }

private:
  uint64_t m_uHeld = 0;
  void* m_pLock;  // the critical section
  SUtility m_aUtility[kUtilityCount];
};

}  // namespace ORV

// Total physical memory less 40 MB, 0 when there is less.
uint64_t GetTotalPhysicalMemoryBudget();
// Available physical and virtual memory in bytes; values beyond 32 bits read as 0xFFFFFFFF.
uint32_t GetAvailablePhysicalMemory();
uint32_t GetAvailableVirtualMemory();
