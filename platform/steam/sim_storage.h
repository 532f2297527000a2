// Test control of the Steam stand-in's remote storage (platform/steam/remote_storage.h).
// Game code never includes this header.
#pragma once
#include <cstdint>
#include <string>

namespace steamsim {

enum class RemoteOp {
  Write,   // FileWrite
  Read,    // FileRead
  Delete,  // FileDelete
  Quota,   // GetQuota
  Count
};

// Storage root (the users' folders lie below it); null or empty goes back to
// the environment and the default.
void SetRemoteRoot(const char* pszRoot);
// Total bytes per user; 0 goes back to the environment and the default.
void SetRemoteQuota(uint64_t uTotalBytes);
// The current user's folder.
std::string RemoteFolder();
// The file beside the users' folders in which the statistics stand-in keeps a user's achievements
// (the root is made when missing); empty when the root cannot be made.
std::string KeptStatsFile(uint32_t uAccount);
// The next nCount calls of the operation fail (-1: every call until reset),
// reporting uError (a kRemoteError code of remote_storage.h) as their reason.
// A failing write puts half of its bytes into its hidden file and then gives
// up, as a write cut off midway would; the target is left as it was. The
// failures start after nAfter further calls of the operation have passed.
void FailRemoteNext(RemoteOp eOp, int nCount = 1, uint32_t uError = 31, int nAfter = 0);
// The most files per user; 0 goes back to the environment and the default.
void SetRemoteFileLimit(int32_t nFiles);
// Writes go straight into the named file (cut to 0 first), as on a platform
// that does not stage its writes: a failing write leaves the file cut off.
void SetRemoteWriteInPlace(bool bInPlace);
// Reads return at most this many bytes (-1: no limit), as a short read would.
void SetRemoteReadLimit(int32_t nBytes);
// Every write takes this many milliseconds of wall time before it starts, as on a slow device
// (-1: back to ORV_STEAM_REMOTE_WRITE_DELAY, unset: none).
void SetRemoteWriteDelay(int32_t nMilliseconds);
// Calls of the operation since the last reset (refused and failed ones included).
int RemoteCalls(RemoteOp eOp);
// Clears injected failures, the read limit, in-place writes, the file limit, the write delay and
// the call counts (root and quota stay).
void ResetRemoteStorage();

}  // namespace steamsim
