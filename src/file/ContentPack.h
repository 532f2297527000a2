// Content-pack mounting: a content pack is a file whose head is a DPL index
// (a table of package descriptors whose data lie in the same file). Mounting
// registers the pack's entries and its table with the DPL list.
#pragma once
#include <cstdint>

#include "file/File.h"

namespace ORV {

class COrv7FileAny;
class CFileAnyIO;
class CFileAnySteamContent;
class CFileAnySteamStorage;

// DPL index header, 20 bytes (little-endian).
struct DplIndexHeader {
  char acMagic[3];  // "DPL"
  uint8_t uByteOrder;  // ignored
  uint32_t uVersion;   // 20101010
  uint32_t uUnused;
  int32_t nEntryCount;  // 0 or less mounts nothing
  uint32_t uTableSize;  // bytes of the entry table after the header
};
static_assert(sizeof(DplIndexHeader) == 20, "DPL index header is 20 bytes");

constexpr uint32_t kDplIndexVersion = 20101010u;

enum DplSetupMode : int32_t {
  kDplSetupMountFile = 21,
  kDplSetupMountMainPack = 22,
  kDplSetupRequest23 = 23,
  kDplSetupUnmountContent = 24,
  kDplSetupMountContent = 25,
  kDplSetupRefreshStorage = 26,
};

// Checks a DPL index table: every entry's 72-byte descriptor and its 12-byte
// block records lie inside the table. Returns kFileBadPackageHeader when not.
FileResult CheckDplIndexTable(const uint8_t* pTable, uint32_t uTableSize, int32_t nEntryCount);

class COrv7FileDplSetup : public COrv7File {
public:
  COrv7FileDplSetup();
  ~COrv7FileDplSetup() override;

  // Runs the step of modes 21 to 26; other modes give kFileBadMode.
  FileResult ExecuteRequest() override;

  virtual FileResult StepMountFile();
  virtual FileResult StepMountMainPack();
  virtual FileResult StepRequest23();
  virtual FileResult StepUnmountContent();
  virtual FileResult StepMountContent();
  virtual FileResult StepRefreshStorage();

  FileResult MountFile(COrv7FileAny* pFile, int32_t nPriority, bool bAsync);
  FileResult MountMainPack(int32_t nPriority, bool bAsync);
  FileResult Request23(uint32_t uValue, int32_t nPriority, bool bAsync);
  FileResult UnmountContentPack(int32_t nPriority, bool bAsync);
  FileResult MountContentPack(int32_t nPriority, bool bAsync);
  FileResult RefreshStoragePack(int32_t nPriority, bool bAsync);

  // The shared mount: reads the DPL index at the head of the file and
  // registers its entries and its table with the DPL list.
  FileResult MountPackage(COrv7FileAny* pFile);
  // The DPL list's source-priority table (8 bytes).
  void SetContentPriorities(const uint8_t* pPriorities);

  // True while a request is queued or running; the main loop steps the game
  // resource only while this is false.
  bool HasPendingRequest() const { return IsPending(); }

protected:
  COrv7FileAny* m_pMountFile;
  uint32_t m_uRequestValue;
};

// The profile state that the storage refresh and the content mount read from
// the platform services: by default user index 0 and the sign-in state of the
// active profile record (file/ProfileRecord.h). Tests set their own.
struct DplSetupProfile {
  int32_t (*pfnGetUserIndex)();
  // The active profile's sign-in state word; -1 when there is no active profile.
  int32_t (*pfnGetSignInState)();
};
void SetDplSetupProfile(const DplSetupProfile* pProfile);  // null restores the default

class CFileDplSetup : public COrv7FileDplSetup {
public:
  static constexpr uint32_t kStorageBufferSize = 0x10000;
  static constexpr double kStorageRefreshSeconds = 3600.0;

  CFileDplSetup();
  ~CFileDplSetup() override;

  FileResult StepMountMainPack() override;
  FileResult StepUnmountContent() override;
  FileResult StepMountContent() override;
  FileResult StepRefreshStorage() override;

  CFileAnySteamContent* GetContentFile() const { return m_pContent; }
  CFileAnySteamStorage* GetStorageFile() const { return m_pStorage; }
  // Seconds of the clock function (the global clock unless a test set one).
  void SetClock(double (*pfnNow)());
  // Forgets the last storage refresh.
  void ResetStorageRefresh();

private:
  double Now() const;
  void UnmountFile(COrv7FileAny*& pFile);
  // Forgets the held files when the list's pool was made anew (file-system restart).
  void ForgetStaleFiles();

  uint32_t m_auCleared[3];
  CFileAnySteamStorage* m_pStorage;
  CFileAnySteamContent* m_pContent;
  uint8_t m_abCleared[256];
  CFileAnyIO* m_pMainPack;
  alignas(16) uint8_t m_abStorageBuffer[kStorageBufferSize];
  double m_dLastRefresh;
  bool m_bRefreshed;
  double (*m_pfnNow)();
  uint32_t m_uPoolGeneration;
};

// The one content-pack set-up object.
CFileDplSetup& GetFileDplSetup();

}  // namespace ORV
