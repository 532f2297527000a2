// The save record and replays in the platform's per-user remote storage, as
// requests on the file manager; and the one-time import of a save file that an
// older version kept in the user's Documents folder.
//
// Remote names are outside input: only plain names are used (letters, digits
// and '_', at most 255 of them); others are refused with kFileFailure.
#pragma once
#include <cstdint>

#include "file/File.h"

namespace ORV {

// One piece of a replay file; the pieces are written one after the other.
struct SReplayPiece {
  uint32_t uSize;
  uint32_t uUnused0;
  const void* pData;
};
static_assert(sizeof(SReplayPiece) == 16, "piece records are 16 bytes");

// A listed replay name: at most 255 characters and a NUL.
struct SReplayNameRecord {
  char szName[256];
};

class CFileSaveData : public COrv7File {
public:
  enum : int32_t {
    kModeLoadSave = 21,
    kModeSave = 22,
    kModeLoadReplay = 23,
    kModeSaveReplay = 24,
    kModeDelete = 25,
    kModeListReplays = 26,
  };
  static constexpr uint32_t kMaxName = 260;        // a remote name, NUL included
  static constexpr uint32_t kMaxPlainName = 255;   // characters of a name the requests take
  static constexpr uint32_t kSaveNameSize = 1024;  // buffer of "savedata_<id>"
  static constexpr uint32_t kReplayNameSize = 256;

  CFileSaveData();
  ~CFileSaveData() override;

  // Modes 21 to 26; kFileBadMode for the rest.
  FileResult ExecuteRequest() override;
  // 0 gives 0; any other code is kept as last error and gives kFileFailure.
  virtual FileResult MapError(uint32_t uCode);

  // Reads the save file and hands it to the running save record.
  FileResult LoadSave(int32_t nUserIndex, int32_t nPriority, bool bAsync);
  // Writes uSize bytes as the save file. The bytes must stay valid until the
  // request is done. Title and value are kept but not used.
  FileResult Save(int32_t nUserIndex, const char16_t* pszTitle, const void* pData, uint32_t uSize, uint32_t uValue,
                  int32_t nPriority, bool bAsync);
  // Reads a replay file whole and hands it to the replay viewer.
  FileResult LoadReplay(int32_t nUserIndex, const char* pszName, int32_t nPriority, bool bAsync);
  // Writes the pieces as "<name>_<user id as 16 hex digits>"; kFileTooManyFiles
  // when the storage already holds uMostFiles files.
  FileResult SaveReplay(int32_t nUserIndex, const char* pszName, const char16_t* pszTitle, uint32_t uPieceCount,
                        const SReplayPiece* pPieces, uint32_t uMostFiles, uint32_t uValue, int32_t nPriority,
                        bool bAsync);
  FileResult Delete(int32_t nUserIndex, const char* pszName, int32_t nPriority, bool bAsync);
  // Copies the names of remote files beginning with 'R' or 'r' into the
  // records, last file first, and writes how many (at most the smaller of the
  // capacity and the limit) to *puCount.
  FileResult ListReplays(int32_t nUserIndex, SReplayNameRecord* pRecords, uint32_t uCapacity, uint32_t* puCount,
                         uint32_t uLimit, int32_t nPriority, bool bAsync);

  uint32_t GetLastErrorCode() const { return m_uLastError; }

  // "savedata_<user id in decimal>" of the active profile; false without one.
  static bool MakeSaveName(char* pszOut, uint32_t uSize);
  // A name of letters, digits and '_' (at most 255): one that stays inside the storage folder.
  static bool IsPlainName(const char* pszName);
  // The remote name a replay saved as pszName is stored under; false without an active profile
  // or when it does not fit.
  static bool MakeStoredReplayName(char* pszOut, uint32_t uSize, const char* pszName);

private:
  FileResult DoLoadSave();
  FileResult DoSave();
  FileResult DoLoadReplay();
  FileResult DoSaveReplay();
  FileResult DoDelete();
  FileResult DoListReplays();

  uint32_t m_uLastError;
  struct Request {
    int32_t nUserIndex;
    char16_t szTitle[64];
    char szName[kMaxName];
    const void* pData;
    uint32_t uSize;
    uint32_t uValue;
    uint32_t uPieceCount;
    const SReplayPiece* pPieces;
    uint32_t uMostFiles;
    SReplayNameRecord* pRecords;
    uint32_t uCapacity;
    uint32_t* puCount;
    uint32_t uLimit;
  } m_req;
};

// 1 when a file whose name begins with "savedata" lies in Documents\VESKO\DRVT.
int32_t HasLocalSaveFiles();
// Imports the local save file accessed last into remote storage, then renames
// every local "savedata*" file to "imported_<name>". 1 on success, else 0.
int32_t ImportLocalSave();

}  // namespace ORV
