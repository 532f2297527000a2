// The incremental movie loader: fills a MovieData from a stream that delivers a little-endian
// movie a little at a time, never waiting, handing every complete chunk to the parsers at once.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class LoadEvent;
class MemoryContext;
class Movie;
struct MovieData;

class MovieStream {
public:
  virtual ~MovieStream() = default;
  // Copies up to nCount bytes; how many were delivered now (0 when none is ready).
  virtual size_t Read(void* pBuffer, size_t nCount) = 0;
  virtual bool HasError() const = 0;
  virtual bool AtEnd() const = 0;
};

// The host's side of movie streams: opens them by name, takes them back, and is told of the
// images and sounds of every movie the library prepares and frees.
class MovieStreamOwner {
public:
  virtual ~MovieStreamOwner() = default;
  // The stream of a movie name, or null.
  virtual MovieStream* OpenStream(const char* /*pName*/) { return nullptr; }
  // Takes back a stream when its loader goes away.
  virtual void ReleaseStream(MovieStream* pStream) = 0;
  // Starts a load into a sprite; the owner reports through the load object until it completes,
  // fails or is cancelled. False refuses the request.
  virtual bool RequestLoad(LoadEvent* /*pLoad*/) { return false; }
  // The load object goes away: the owner must not touch it after this.
  virtual void CancelLoad(Movie* /*pMovie*/, LoadEvent* /*pLoad*/) {}
  virtual void OnImagePrepared(Movie* /*pMovie*/, uint32_t /*nImageId*/, const char* /*pName*/) {}
  virtual void OnImageFreed(Movie* /*pMovie*/, uint32_t /*nImageId*/, const char* /*pName*/) {}
  virtual void OnSoundPrepared(Movie* /*pMovie*/, uint32_t /*nSoundId*/, const char* /*pName*/) {}
  virtual void OnSoundFreed(Movie* /*pMovie*/, uint32_t /*nSoundId*/, const char* /*pName*/) {}
};

class VxLoader {
public:
  virtual ~VxLoader() = default;
  // True once the whole movie has been parsed.
  virtual bool IsDone() const = 0;
  // Reads and parses what is available; false on failure.
  virtual bool Step() = 0;
};

// The largest chunk area a streamed movie may announce.
constexpr uint32_t kMaxStreamChunkArea = 64u << 20;

// A MovieData that is loading (or already loaded), or null.
MovieData* BeginStreamLoad(MovieStream* pStream, MemoryContext* pAllocator, MovieStreamOwner* pOwner);
enum StreamLoadState : int { kStreamLoaded = 0, kStreamFailed = 1, kStreamLoading = 2 };
int PollStreamLoad(MovieData* pMovie);

}  // namespace vexil
