// Steam stand-in: per-user remote storage. Each user (by the account id of
// SteamUser) has one folder with a byte quota. File names are plain names inside
// that folder: a name that is empty, longer than 259 characters, holds '/' or
// '\', holds "..", or begins with '.' is refused by every call.
//
// The storage root comes from ORV_STEAM_REMOTE_DIR, else
// $HOME/.local/share/orv7/remote; the user's folder is <root>/<account id>.
// The quota (total bytes) comes from ORV_STEAM_REMOTE_QUOTA, else 100 MiB; the most files a
// user may keep from ORV_STEAM_REMOTE_FILE_LIMIT, else 1000 (a write of a new file beyond it is
// refused).
//
// A write is whole or nothing: the bytes go to a hidden file beside the target,
// which then replaces the target, so a failed write leaves an earlier file with
// that name as it was.
#pragma once
#include <cstdint>

// Why the calling thread's last call failed (GetLastErrorCode), in the platform's error codes.
enum : uint32_t {
  kRemoteErrorNone = 0,
  kRemoteErrorNotFound = 2,
  kRemoteErrorTooManyFiles = 4,
  kRemoteErrorGeneral = 31,
  kRemoteErrorNoSpace = 112,
  kRemoteErrorBadName = 123,
  kRemoteErrorNotConnected = 1167,
  kRemoteErrorCorrupt = 1392,
};

class ISteamRemoteStorage {
public:
  virtual ~ISteamRemoteStorage() = default;
  // False for a refused name, a negative size, a null buffer with a size, too
  // little quota (the replaced file's bytes count as free) or a platform failure.
  virtual bool FileWrite(const char* pszName, const void* pData, int32_t nSize) = 0;
  // Bytes read (at most nSize); 0 when the file is missing or the name refused.
  virtual int32_t FileRead(const char* pszName, void* pData, int32_t nSize) = 0;
  virtual bool FileDelete(const char* pszName) = 0;
  virtual bool FileExists(const char* pszName) = 0;
  // 0 when the file is missing.
  virtual int32_t GetFileSize(const char* pszName) = 0;
  // Files of the user's folder, in name order.
  virtual int32_t GetFileCount() = 0;
  // Name of the file at the index (valid until the calling thread's next call),
  // or null for an index out of range; the size goes to pnSize when given.
  virtual const char* GetFileNameAndSize(int32_t nIndex, int32_t* pnSize) = 0;
  // Total bytes and bytes still free for the user.
  virtual bool GetQuota(uint64_t* puTotalBytes, uint64_t* puAvailableBytes) = 0;
  // The reason of the calling thread's last failed call (kRemoteError...), 0 after a call that
  // succeeded.
  virtual uint32_t GetLastErrorCode() = 0;
};

ISteamRemoteStorage* SteamRemoteStorage();
