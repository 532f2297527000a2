// Movie middleware kit stand-in: the library, a file-system binder over a movie pack of the
// project's own format, and players that report which frame is due at the kit's virtual time.
// Nothing is decoded: a due frame is copied into the caller's Y, U and V planes as a fixed pattern.
//
// Movie pack (little-endian):
//   header    16 bytes: "OMVP", version 1, entry count, 0
//   directory count x 16 bytes: content id, offset, size, 0
//   movie     at its offset, 24 bytes at least: "OMVH", width, height, frame count,
//             frame time as (count, unit): count / unit seconds a frame
#pragma once
#include <cstddef>
#include <cstdint>

namespace moviekit {

struct Binder;
struct Player;
using BindId = uint32_t;
constexpr BindId kNoBind = 0;

// Player statuses.
constexpr int32_t kStatusStop = 0;
constexpr int32_t kStatusDecodeHeader = 1;
constexpr int32_t kStatusWaitPrepare = 2;
constexpr int32_t kStatusPrepare = 3;
constexpr int32_t kStatusReady = 4;
constexpr int32_t kStatusPlaying = 5;
constexpr int32_t kStatusPlayEnd = 6;
constexpr int32_t kStatusError = 7;

// Bind statuses.
constexpr int32_t kBindNone = 0;
constexpr int32_t kBindBinding = 1;
constexpr int32_t kBindComplete = 2;
constexpr int32_t kBindError = 6;

// Pack limits: what a pack may declare before it is refused.
constexpr uint32_t kPackVersion = 1;
constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kEntryBytes = 16;
constexpr uint32_t kMovieHeaderBytes = 24;
constexpr uint32_t kMaxEntries = 4096;
constexpr uint32_t kMaxDimension = 2048;
constexpr uint32_t kMaxFrames = 1u << 20;
constexpr size_t kMaxPackBytes = size_t(64) << 20;

using AllocFn = void* (*)(void* pUser, uint32_t uSize);
using FreeFn = void (*)(void* pUser, void* p);

struct LibraryConfig {
  int32_t anWords[5] = {4, 0, 0, 0, -1};
};

struct MovieInfo {
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  uint32_t uFrames = 0;
  uint32_t uTimeCount = 0;  // a frame lasts count / unit seconds
  uint32_t uTimeUnit = 0;
};

struct FrameInfo {
  int32_t nFrame = -1;  // -1: no frame
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  uint64_t uTimeCount = 0;  // the frame's time as (count, unit)
  uint64_t uTimeUnit = 0;
};

struct Planes {
  uint8_t* pY = nullptr;
  uint32_t uPitchY = 0;
  uint8_t* pU = nullptr;
  uint32_t uPitchU = 0;
  uint8_t* pV = nullptr;
  uint32_t uPitchV = 0;
};

// Library.
void SetLibraryAllocator(AllocFn pfnAlloc, FreeFn pfnFree, void* pUser);
bool Initialize(const LibraryConfig& config);
void Finalize();
bool IsInitialized();

// File system.
void SetFileSystemAllocator(AllocFn pfnAlloc, FreeFn pfnFree, void* pUser);
Binder* CreateBinder();
void DestroyBinder(Binder* pBinder);
// Starts binding a movie pack file ('\' separators accepted); kNoBind for bad arguments.
BindId BindPack(Binder* pBinder, const char* pszPath);
int32_t GetBindStatus(BindId id);
void Unbind(BindId id);
void ExecuteFileSystem();

// Players.
Player* CreatePlayer();
void DestroyPlayer(Player* pPlayer);
void SetPlayerAllocator(Player* pPlayer, AllocFn pfnAlloc, FreeFn pfnFree, void* pUser, int32_t nMetaFlag);
// The source: a content id of the pack bound in the binder. Unknown ids fail at header decoding.
void SetContent(Player* pPlayer, Binder* pBinder, int32_t nContentId);
void SetTrack(Player* pPlayer, int32_t nTrack);
void SetBuffering(Player* pPlayer, float fSeconds);
void Prepare(Player* pPlayer);
void Start(Player* pPlayer);
void Pause(Player* pPlayer, bool bOn);
void Stop(Player* pPlayer);
int32_t GetStatus(const Player* pPlayer);
// The two service calls of a poll.
void ExecuteMain(Player* pPlayer);
void ExecuteDecode(Player* pPlayer);
// False until the header is decoded.
bool GetMovieInfo(const Player* pPlayer, MovieInfo* pInfo);
// Playback time as (count, unit).
void GetTime(const Player* pPlayer, uint64_t* pCount, uint64_t* pUnit);
// The frame shown at a time of (count, unit).
int32_t CalcFrameFromTime(const Player* pPlayer, uint64_t uCount, uint64_t uUnit);
// Positions a stopped player at a frame and prepares it; its start plays from that frame.
void SeekFrame(Player* pPlayer, int32_t nFrame);
// The next frame not yet released when one is due by now; false (nFrame -1) otherwise.
bool GetFrame(Player* pPlayer, FrameInfo* pFrame);
bool IsFrameOnTime(const Player* pPlayer, const FrameInfo& frame);
// Fills the planes with the frame's pattern: Y width x height, U and V half of each.
bool CopyFrame(Player* pPlayer, const FrameInfo& frame, const Planes& planes);
void ReleaseFrame(Player* pPlayer, const FrameInfo& frame);

// The pattern a frame's planes are filled with.
inline uint8_t PatternY(int32_t nFrame, uint32_t x, uint32_t y) { return uint8_t(nFrame + x + y); }
inline uint8_t PatternU(int32_t nFrame, uint32_t x, uint32_t y) { return uint8_t(128 + nFrame + x - y); }
inline uint8_t PatternV(int32_t nFrame, uint32_t x, uint32_t y) { return uint8_t(64 + nFrame * 3 + y); }

// Checks a whole pack image; false with a reason for the first fault.
bool CheckPack(const uint8_t* pData, size_t nSize, const char** ppszReason);
// A movie of a checked pack image; false when absent or its header is bad.
bool FindMovie(const uint8_t* pData, size_t nSize, int32_t nContentId, MovieInfo* pInfo);

}  // namespace moviekit
