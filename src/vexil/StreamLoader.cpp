/*
 * Builds a movie from a stream in steps that stop as soon as the stream has no bytes ready.
 * BeginStreamLoad makes the MovieData and its loader and polls once; PollStreamLoad must then be
 * called until it stops answering kStreamLoading. A step reads the movie header, allocates the
 * chunk area it announces, then reads chunk after chunk and feeds each to the parser stack. The
 * read position and state live in the loader, so a read cut short goes on at the next step. An
 * empty parser stack ends the load.
 */
#include "vexil/StreamLoader.h"

#include <cstring>
#include <new>

#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vexil/MovieParsers.h"

namespace vexil {
namespace load_impl {

class StreamLoader : public VxLoader {
public:
  StreamLoader(MovieStreamOwner* pOwner, MovieData* pMovie, MovieStream* pStream)
      : m_pOwner(pOwner), m_pStream(pStream), m_pMovie(pMovie) {}
  // With a null owner the stream stays with whoever passed it in. The chunk area is not freed
  // here, because the MovieData holds it as pImage.
  ~StreamLoader() override {
    if (m_pOwner) m_pOwner->ReleaseStream(m_pStream);
    if (m_pParsers) {
      m_pParsers->~ParserStack();
      Free(m_pParsers);
    }
  }
  bool IsDone() const override { return m_bDone; }
  bool Step() override;

private:
  enum ReadState { kWaitHeader = 0, kHeaderComplete = 1, kPayload = 2 };

  // Continues the read in progress; true when it is complete.
  bool ContinueRead();
  void StartRead(uint8_t* pTo, size_t nCount) {
    m_pReadStart = m_pReadEnd = pTo;
    m_nMissing = nCount;
    m_bReading = true;
  }
  // Reads on towards the next chunk; true when one is complete (m_pChunk). False with
  // m_bBad set when a chunk cannot be taken.
  bool ReadChunk();
  bool ReadHeader();

  MovieStreamOwner* m_pOwner;
  MovieStream* m_pStream;
  MovieData* m_pMovie;
  ParserStack* m_pParsers = nullptr;

  uint8_t m_buffer[256];
  const uint8_t* m_pChunk = nullptr;
  uint8_t* m_pReadStart = nullptr;
  uint8_t* m_pReadEnd = nullptr;
  size_t m_nMissing = 0;
  bool m_bReading = false;
  int m_nState = kWaitHeader;

  uint8_t* m_pArea = nullptr;  // the MovieData's image
  size_t m_nCapacity = 0;
  size_t m_nUsed = 0;

  bool m_bDone = false;
  bool m_bHeaderRead = false;
  bool m_bHeaderStarted = false;
  bool m_bBad = false;
};

// One Read may deliver only part of the request: if 3 of 8 bytes come now, the next call asks for
// 5 at m_pReadEnd. A count of zero leaves m_bReading set, which tells ReadChunk to resume this
// read first.
bool StreamLoader::ContinueRead() {
  while (m_nMissing > 0) {
    const size_t n = m_pStream->Read(m_pReadEnd, m_nMissing);
    if (n == 0) return false;
    if (n > m_nMissing) {  // a stream that claims more than it was asked for
      m_bBad = true;
      return false;
    }
    m_pReadEnd += n;
    m_nMissing -= n;
  }
  m_bReading = false;
  return true;
}

bool StreamLoader::ReadHeader() {
  if (!m_bHeaderStarted) {
    m_bHeaderStarted = true;
    StartRead(m_buffer, kMovieHeaderSize);
  }
  if (!ContinueRead()) return false;
  const uint8_t* h = m_buffer;
  const uint32_t nFlags = ReadU32(h, 16);
  // Comparing 4 bytes takes in the literal's terminating zero, so the fourth byte of the stream
  // must be 0.
  if (std::memcmp(h, "VXB", 4) != 0 || ReadU32(h, 8) != kMovieVersionWord || (nFlags & 0xF) != 2 ||
      (nFlags & 0xFF00) != 0) {
    m_bBad = true;
    return false;
  }
  const uint32_t nArea = ReadU32(h, 28);
  if (nArea > kMaxStreamChunkArea) {
    m_bBad = true;
    return false;
  }
  MemoryContext* pAllocator = m_pMovie->pAllocator;
  m_pArea = static_cast<uint8_t*>(Allocate(pAllocator, nArea));
  if (!m_pArea) {
    m_bBad = true;
    return false;
  }
  m_nCapacity = nArea;
  m_nUsed = 0;
  // From here the area belongs to the MovieData, so the failures below return without freeing it.
  m_pMovie->pImage = m_pArea;
  m_pMovie->nImageSize = nArea;
  m_pMovie->pChunkEnd = m_pArea + nArea;
  void* p = Allocate(pAllocator, sizeof(ParserStack));
  if (!p) {
    m_bBad = true;
    return false;
  }
  m_pParsers = new (p) ParserStack(m_pMovie, m_pArea + nArea);
  if (!m_pParsers->PushTopLevel()) {
    m_bBad = true;
    return false;
  }
  m_bHeaderRead = true;
  return true;
}

bool StreamLoader::ReadChunk() {
  if (m_bReading && !ContinueRead()) return false;
  for (;;) {
    // Each case advances the state before it starts a read. If the read falls short, the next call
    // finishes it above and enters the switch at the step that follows.
    switch (m_nState) {
      case kWaitHeader:
        m_nState = kHeaderComplete;
        StartRead(m_buffer, kChunkHeaderSize);
        if (!ContinueRead()) return false;
        break;
      case kPayload:
        m_nState = kWaitHeader;
        return true;
      case kHeaderComplete: {
        m_nState = kPayload;
        const uint32_t nTag = ReadU32(m_buffer, 0);
        const uint32_t nLength = ReadU32(m_buffer, 4);
        if (!IsKnownTag(nTag)) {
          m_bBad = true;
          return false;
        }
        // End takes no room in the area: its chunk stays in m_buffer, valid until the next chunk
        // header overwrites it.
        if (nTag == uint32_t(ChunkTag::End)) {
          m_pChunk = m_buffer;
          m_nState = kWaitHeader;
          return true;
        }
        const uint64_t nSize = ChunkBytes(nLength);
        // With a capacity of 100 and 80 used, a chunk of 24 bytes is refused before anything is
        // copied. m_nUsed never passes m_nCapacity, so the subtraction cannot wrap.
        if (nSize > m_nCapacity - m_nUsed) {
          m_bBad = true;
          return false;
        }
        uint8_t* pChunk = m_pArea + m_nUsed;
        m_nUsed += size_t(nSize);
        std::memcpy(pChunk, m_buffer, kChunkHeaderSize);
        m_pChunk = pChunk;
        StartRead(pChunk + kChunkHeaderSize, size_t(nSize) - kChunkHeaderSize);
        if (!ContinueRead()) return false;
        m_nState = kWaitHeader;
        return true;
      }
    }
  }
}

bool StreamLoader::Step() {
  if (m_bDone) return true;
  for (;;) {
    const bool bComplete = m_bHeaderRead ? ReadChunk() : ReadHeader();
    if (m_bBad) return false;
    if (!bComplete) break;
    if (!m_bHeaderRead) continue;
    if (m_pChunk == nullptr) continue;  // the header just completed
    const uint8_t* pChunk = m_pChunk;
    m_pChunk = nullptr;
    const auto result = m_pParsers->Feed(pChunk);
    if (result == ParserStack::kFailed) return false;
    const bool bEnd = ReadU32(pChunk, 0) == uint32_t(ChunkTag::End);
    if (result == ParserStack::kEmpty) {
      m_bDone = true;
      return true;
    }
    // End with parsers still open: the counts promised more chunks than came.
    if (bEnd) return false;
  }
  // No more bytes were ready. That is normal while the stream is open, but at its end the movie is
  // cut short, since a complete one has returned above.
  if (m_pStream->HasError()) return false;
  return !m_pStream->AtEnd();
}

}  // namespace load_impl

MovieData* BeginStreamLoad(MovieStream* pStream, MemoryContext* pAllocator, MovieStreamOwner* pOwner) {
  auto* pMovie = static_cast<MovieData*>(AllocateZeroed(pAllocator, sizeof(MovieData)));
  if (!pMovie) return nullptr;
  pMovie->pAllocator = pAllocator;
  if (!pStream || pStream->AtEnd()) {
    DestroyMovieData(pMovie);
    Free(pMovie);
    return nullptr;
  }
  void* p = Allocate(pAllocator, sizeof(load_impl::StreamLoader));
  if (!p) {
    Free(pMovie);
    return nullptr;
  }
  pMovie->pLoader = new (p) load_impl::StreamLoader(pOwner, pMovie, pStream);
  pMovie->bLoaded = false;
  // The first poll may already finish the load. If it fails, it has destroyed the loader too, so
  // only the MovieData is left to free.
  if (PollStreamLoad(pMovie) == kStreamFailed) {
    DestroyMovieData(pMovie);
    Free(pMovie);
    return nullptr;
  }
  return pMovie;
}

int PollStreamLoad(MovieData* pMovie) {
  if (pMovie->bLoaded) return kStreamLoaded;
  // A failed load has neither bLoaded nor a loader, so later polls keep answering kStreamFailed.
  if (!pMovie->pLoader) return kStreamFailed;
  VxLoader* pLoader = pMovie->pLoader;
  const bool bOk = pLoader->Step();
  if (!bOk || pLoader->IsDone()) {
    pMovie->pLoader = nullptr;
    pLoader->~VxLoader();
    Free(pLoader);
    if (!bOk) return kStreamFailed;
    pMovie->bLoaded = true;
    return kStreamLoaded;
  }
  return kStreamLoading;
}

}  // namespace vexil
