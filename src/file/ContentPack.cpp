/*
 * Mounts package files by reading a header and entry table, checking both, and registering the
 * file and its entries with the shared list manager. Each public request stores a mode and
 * priority and calls Run; ExecuteRequest later picks the step for that mode. The base class mounts
 * a file the caller supplies, while CFileDplSetup builds its own main, content and storage files
 * in the list's pool blocks. Those steps meet in MountPackage, and each drops its own file
 * reference afterwards, leaving a mounted file to the list.
 */
#include "file/ContentPack.h"

#include <cstring>
#include <new>

#include "core/Clock.h"
#include "core/ProgramHeap.h"
#include "file/FileAny.h"
#include "file/PlatformFile.h"
#include "file/dpl/DplList.h"
#include "file/ProfileRecord.h"
#include "win32/files.h"

namespace ORV {

// The file objects are built with placement new inside fixed-size pool blocks. A class that
// outgrew its block would write past the end, so this stops the build instead.
static_assert(sizeof(CFileAnyIO) <= COrv7DplListManager::kBlockSize, "main-pack file fits a pool block");
static_assert(sizeof(CFileAnySteamContent) <= COrv7DplListManager::kBlockSize, "content file fits a pool block");
static_assert(sizeof(CFileAnySteamStorage) <= COrv7DplListManager::kBlockSize, "storage file fits a pool block");

namespace {

// The active local user is always user 0 on this platform.
int32_t DefaultUserIndex() { return 0; }
// Answers -1 without a profile or user. StepRefreshStorage accepts only state 2, so it then
// refuses to run.
int32_t DefaultSignInState() {
  const SOrv7ProfileRecord* p = GetActiveProfileRecord();
  return (p != nullptr && p->pUser != nullptr) ? p->pUser->nSignInState : -1;
}
constexpr DplSetupProfile kDefaultProfile = {&DefaultUserIndex, &DefaultSignInState};
DplSetupProfile g_profile = kDefaultProfile;

double GlobalClockNow() { return CGlobalTimer::GetInstance().GetTime(); }

constexpr char16_t kStorageName[] = u"DATA.PAC";

}  // namespace

// The structure is copied, so the caller's may go away afterwards. If either callback is missing,
// both go back to the defaults.
void SetDplSetupProfile(const DplSetupProfile* pProfile) {
  g_profile = (pProfile != nullptr && pProfile->pfnGetUserIndex && pProfile->pfnGetSignInState) ? *pProfile
                                                                                                : kDefaultProfile;
}

// Walks entries of varying length: a fixed descriptor, then 12 bytes for each block it counts. A
// count of zero or less passes at once, and spare bytes after the last entry are allowed.
// MountPackage relies on this check when it walks the table again.
FileResult CheckDplIndexTable(const uint8_t* pTable, uint32_t uTableSize, int32_t nEntryCount) {
  uint64_t at = 0;
  for (int32_t i = 0; i < nEntryCount; ++i) {
    // The descriptor has to fit before its block count may be read.
    if (at + kDplDescriptorSize > uTableSize) return kFileBadPackageHeader;
    uint32_t n;
    std::memcpy(&n, pTable + at + offsetof(DplFhmHeader, uBlockCount), 4);
    // The sum is 64-bit because 12 times a large 32-bit count would wrap and could appear to fit.
    const uint64_t next = at + kDplDescriptorSize + 12ull * n;
    if (next > uTableSize) return kFileBadPackageHeader;
    at = next;
  }
  return 0;
}

// ---- COrv7FileDplSetup ----

COrv7FileDplSetup::COrv7FileDplSetup() : m_pMountFile(nullptr), m_uRequestValue(0) {}
COrv7FileDplSetup::~COrv7FileDplSetup() = default;

FileResult COrv7FileDplSetup::ExecuteRequest() {
  switch (GetMode()) {
    case kDplSetupMountFile: return StepMountFile();
    case kDplSetupMountMainPack: return StepMountMainPack();
    case kDplSetupRequest23: return StepRequest23();
    case kDplSetupUnmountContent: return StepUnmountContent();
    case kDplSetupMountContent: return StepMountContent();
    case kDplSetupRefreshStorage: return StepRefreshStorage();
    default: return kFileBadMode;
  }
}

FileResult COrv7FileDplSetup::StepMountFile() {
  return m_pMountFile != nullptr ? MountPackage(m_pMountFile) : kFileInvalidArgument;
}
// The base steps from here on succeed without doing anything; CFileDplSetup supplies working
// versions of the main, content and storage ones.
FileResult COrv7FileDplSetup::StepMountMainPack() { return 0; }
FileResult COrv7FileDplSetup::StepRequest23() { return 0; }
FileResult COrv7FileDplSetup::StepUnmountContent() { return 0; }
FileResult COrv7FileDplSetup::StepMountContent() { return 0; }
FileResult COrv7FileDplSetup::StepRefreshStorage() { return 0; }

FileResult COrv7FileDplSetup::MountFile(COrv7FileAny* pFile, int32_t nPriority, bool bAsync) {
  // The mode, priority and file are shared with the request in progress, so they may not be
  // overwritten while it is pending. The other request methods test this first for the same
  // reason.
  if (IsPending()) return kFileBusy;
  SetMode(kDplSetupMountFile);
  SetPriority(nPriority);
  // Only the pointer is kept, so with bAsync the file has to stay alive until the step has run.
  m_pMountFile = pFile;
  return Run(bAsync);
}

FileResult COrv7FileDplSetup::MountMainPack(int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kDplSetupMountMainPack);
  SetPriority(nPriority);
  return Run(bAsync);
}

FileResult COrv7FileDplSetup::Request23(uint32_t uValue, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kDplSetupRequest23);
  SetPriority(nPriority);
  m_uRequestValue = uValue;
  return Run(bAsync);
}

FileResult COrv7FileDplSetup::UnmountContentPack(int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kDplSetupUnmountContent);
  SetPriority(nPriority);
  return Run(bAsync);
}

FileResult COrv7FileDplSetup::MountContentPack(int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kDplSetupMountContent);
  SetPriority(nPriority);
  return Run(bAsync);
}

FileResult COrv7FileDplSetup::RefreshStoragePack(int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kDplSetupRefreshStorage);
  SetPriority(nPriority);
  return Run(bAsync);
}

void COrv7FileDplSetup::SetContentPriorities(const uint8_t* pPriorities) {
  GetDplList().SetContentPriorities(pPriorities);
}

// Does all its file work synchronously. Each failure after the open closes the file unless it is
// marked keep-open, and frees the table if there is one. On success the table is not freed,
// because the list receives it and addresses inside it.
FileResult COrv7FileDplSetup::MountPackage(COrv7FileAny* pFile) {
  if (pFile == nullptr) return kFileInvalidArgument;
  FileResult r = pFile->Open(0, kFileLoadPriority, false);
  if (r < 0) return r;
  auto closeUnlessKept = [pFile]() {
    if (!pFile->IsKeepOpen()) pFile->Close(0, false);
  };
  DplIndexHeader h{};
  r = pFile->Read(&h, sizeof(h), 0, false);
  if (r < 0) {
    closeUnlessKept();
    return r;
  }
  // A short read counts as a bad header too. Only the first three magic bytes are compared.
  if (r != static_cast<FileResult>(sizeof(h)) || std::memcmp(h.acMagic, "DPL", 3) != 0 || h.uVersion != kDplIndexVersion) {
    closeUnlessKept();
    return kFileBadPackageHeader;
  }
  // The table must lie in the file; a size the file cannot hold is never allocated.
  const FileResult nFileSize = pFile->GetSize(0, false);
  // The 64-bit sum cannot wrap for a table size near 4 GiB. When the size query fails this test is
  // skipped, and the length check after the table read catches a file that is too short.
  if (nFileSize >= 0 && static_cast<uint64_t>(h.uTableSize) + sizeof(h) > static_cast<uint64_t>(nFileSize)) {
    closeUnlessKept();
    return kFileBadPackageHeader;
  }
  // A negative count is taken as 0, so the file mounts with no entries.
  const int32_t nCount = h.nEntryCount > 0 ? h.nEntryCount : 0;
  // Each entry needs at least one descriptor, so an impossible count is refused before any memory
  // is taken.
  if (static_cast<uint64_t>(nCount) * kDplDescriptorSize > h.uTableSize) {
    closeUnlessKept();
    return kFileBadPackageHeader;
  }
  // An empty table still gets 16 bytes, so null here can only mean that the allocation failed.
  uint8_t* pTable = static_cast<uint8_t*>(GetProgramHeap().Alloc(h.uTableSize > 0 ? h.uTableSize : 16));
  if (pTable == nullptr) {
    closeUnlessKept();
    return kFileOverrun;
  }
  if (h.uTableSize > 0) {
    r = pFile->Read(pTable, h.uTableSize, 0, false);
    if (r < 0 || r != static_cast<FileResult>(h.uTableSize)) {
      GetProgramHeap().Free(pTable);
      closeUnlessKept();
      return r < 0 ? r : kFileBadPackageHeader;
    }
  }
  r = CheckDplIndexTable(pTable, h.uTableSize, nCount);
  COrv7DplListManager& list = GetDplList();
  // A file mounted again replaces its earlier entries and table, once the new ones are known
  // to fit: a refused mount keeps what was mounted.
  if (r == 0 && !list.CanRemount(static_cast<uint32_t>(nCount), pFile)) r = kFileTooManyFiles;
  if (r == 0) {
    list.RemoveEntriesOfFile(pFile);
    list.ReleaseFile(pFile);
  }
  if (r < 0) {
    GetProgramHeap().Free(pTable);
    closeUnlessKept();
    return r;
  }
  // Repeats the steps of CheckDplIndexTable without its bounds tests, since the same bytes and
  // count have just passed them. An entry with 3 blocks moves the offset by the descriptor size
  // plus 36.
  uint64_t at = 0;
  for (int32_t i = 0; i < nCount; ++i) {
    uint32_t n;
    std::memcpy(&n, pTable + at + offsetof(DplFhmHeader, uBlockCount), 4);
    list.InsertEntry(pFile, pTable + at);
    at += kDplDescriptorSize + 12ull * n;
  }
  closeUnlessKept();
  list.AddFile(pFile, pTable);
  return 0;
}

// ---- CFileDplSetup ----

CFileDplSetup::CFileDplSetup()
    : m_auCleared{},
      m_pStorage(nullptr),
      m_pContent(nullptr),
      m_abCleared{},
      m_pMainPack(nullptr),
      m_abStorageBuffer{},
      m_dLastRefresh(0.0),
      m_bRefreshed(false),
      m_pfnNow(&GlobalClockNow),
      m_uPoolGeneration(0) {}

CFileDplSetup::~CFileDplSetup() = default;

void CFileDplSetup::SetClock(double (*pfnNow)()) { m_pfnNow = pfnNow != nullptr ? pfnNow : &GlobalClockNow; }
// Lets the next StepRefreshStorage through the time limit, however recent the last one was.
void CFileDplSetup::ResetStorageRefresh() {
  m_bRefreshed = false;
  m_dLastRefresh = 0.0;
}
double CFileDplSetup::Now() const { return m_pfnNow(); }


// A new pool generation means the remembered addresses no longer belong to this object's files.
// They are cleared without being unmounted, so each step calls this before it uses them.
void CFileDplSetup::ForgetStaleFiles() {
  const uint32_t g = GetDplList().GetPoolGeneration();
  if (g == m_uPoolGeneration) return;
  m_uPoolGeneration = g;
  m_pContent = nullptr;
  m_pStorage = nullptr;
  m_pMainPack = nullptr;
}

void CFileDplSetup::UnmountFile(COrv7FileAny*& pFile) {
  if (pFile == nullptr) return;
  // Entries go first, so that none still names a file the list has let go.
  GetDplList().RemoveEntriesOfFile(pFile);
  GetDplList().ReleaseFile(pFile);
  pFile = nullptr;
}

FileResult CFileDplSetup::StepMountMainPack() {
  ForgetStaleFiles();
  void* pBlock = GetDplList().AllocFileBlock();
  if (pBlock == nullptr) return kFileInvalidArgument;
  CFileAnyIO* pFile = new (pBlock) CFileAnyIO;
  pFile->Configure("game:", "game:/datapack.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                   FILE_ATTRIBUTE_NORMAL);
  const FileResult r = MountPackage(pFile);
  // Kept only while the list holds it: a failed mount leaves no other reference.
  m_pMainPack = r == 0 ? pFile : nullptr;
  // Gives up the reference held since construction. After a failed mount that was the last one, so
  // pFile may not be used past this line.
  GetDplList().DropFileRef(pFile);
  return r;
}

FileResult CFileDplSetup::StepUnmountContent() {
  ForgetStaleFiles();
  // UnmountFile clears the pointer it is given, here a local copy, so the member is cleared
  // separately.
  COrv7FileAny* p = m_pContent;
  UnmountFile(p);
  m_pContent = nullptr;
  return 0;
}

FileResult CFileDplSetup::StepMountContent() {
  // The old pack goes first, so a failed mount leaves no content pack mounted.
  StepUnmountContent();
  int32_t nIndex = g_profile.pfnGetUserIndex();
  if (nIndex < 0 || nIndex > 3) nIndex = 0;
  void* pBlock = GetDplList().AllocFileBlock();
  if (pBlock == nullptr) return 0;
  CFileAnySteamContent* pFile = new (pBlock) CFileAnySteamContent;
  pFile->SetChunkSize(0x80000);
  pFile->Configure(nIndex, "DATA.PAC", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 1);
  const FileResult r = MountPackage(pFile);
  // A file whose mount failed is destroyed below; never keep its address.
  m_pContent = r == 0 ? pFile : nullptr;
  GetDplList().DropFileRef(pFile);
  // Only a corrupt pack is reported. A pack that is absent or fails in another way still answers
  // 0, as does a pool with no free block.
  return r == kFileCorrupt ? r : 0;
}

FileResult CFileDplSetup::StepRefreshStorage() {
  ForgetStaleFiles();
  // Inside the interval the step answers 0 and leaves the mounted pack alone.
  if (m_bRefreshed && Now() - m_dLastRefresh < kStorageRefreshSeconds) return 0;
  // Tested before the old pack is unmounted, so a refusal here keeps it mounted.
  if (g_profile.pfnGetSignInState() != 2) return kFileFailure;
  const int32_t nIndex = g_profile.pfnGetUserIndex();
  COrv7FileAny* pOld = m_pStorage;
  // Storage files share m_abStorageBuffer, so the old one has to go before the new one is
  // configured with it.
  UnmountFile(pOld);
  m_pStorage = nullptr;
  void* pBlock = GetDplList().AllocFileBlock();
  // With a null file MountPackage answers kFileInvalidArgument.
  if (pBlock == nullptr) return MountPackage(nullptr);
  CFileAnySteamStorage* pFile = new (pBlock) CFileAnySteamStorage;
  if (pFile->Configure(nIndex, kStorageName, m_abStorageBuffer, kStorageBufferSize, 0, 1) == 0) {
    // The time is taken once Configure succeeds, before the mount, so a pack that then fails to
    // mount also waits out the interval.
    m_dLastRefresh = Now();
    m_bRefreshed = true;
  }
  const FileResult r = MountPackage(pFile);
  m_pStorage = r == 0 ? pFile : nullptr;
  GetDplList().DropFileRef(pFile);
  return r;
}

CFileDplSetup& GetFileDplSetup() {
  static CFileDplSetup s_setup;
  return s_setup;
}

}  // namespace ORV
