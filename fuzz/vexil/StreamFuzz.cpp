// The incremental loader under arbitrary chunkings. Input: byte 0 gives the number k (0-15) of
// piece sizes, bytes 1..k the sizes (0: nothing ready for that read), the rest is the movie.
// The movie streamed all at once and streamed in those pieces must give the same outcome and
// the same data, and when the in-memory loader also loads it, the same data as that.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../tests/vexil/MovieDigest.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieTouch.h"
#include "vexil/StreamLoader.h"

namespace {

class PieceStream : public vexil::MovieStream {
public:
  PieceStream(const uint8_t* pData, size_t nSize, std::vector<size_t> pieces)
      : m_pData(pData), m_nSize(nSize), m_pieces(std::move(pieces)) {}
  size_t Read(void* pBuffer, size_t nCount) override {
    const size_t nPiece = m_pieces.empty() ? nCount : m_pieces[m_nNext++ % m_pieces.size()];
    const size_t n = std::min({nCount, nPiece, m_nSize - m_nPos});
    std::memcpy(pBuffer, m_pData + m_nPos, n);
    m_nPos += n;
    return n;
  }
  bool HasError() const override { return false; }
  bool AtEnd() const override { return m_nPos == m_nSize; }

private:
  const uint8_t* m_pData;
  size_t m_nSize;
  std::vector<size_t> m_pieces;
  size_t m_nPos = 0;
  size_t m_nNext = 0;
};

// The digest of the streamed movie, or "failed".
std::string Stream(vexil::MemoryContext* pCtx, const uint8_t* pData, size_t nSize, std::vector<size_t> pieces) {
  const size_t nPolls = (nSize + 2) * (pieces.size() + 1) + 4;
  PieceStream stream(pData, nSize, std::move(pieces));
  vexil::MovieData* pMovie = vexil::BeginStreamLoad(&stream, pCtx, nullptr);
  if (!pMovie) return "failed";
  int nState = vexil::PollStreamLoad(pMovie);
  for (size_t i = 0; i < nPolls && nState == vexil::kStreamLoading; ++i) nState = vexil::PollStreamLoad(pMovie);
  if (nState == vexil::kStreamLoading) std::abort();  // the stream ran dry without an outcome
  std::string digest = "failed";
  if (nState == vexil::kStreamLoaded) {
    volatile uint32_t sink = vexil_fuzz::TouchMovie(*pMovie);
    (void)sink;
    digest = vexil_test::MovieDigest(*pMovie, pMovie->pImage);
  }
  vexil::DestroyMovieData(pMovie);
  vexil::Free(pMovie);
  return digest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const size_t k = pData[0] & 15;
  if (nSize < 1 + k) return 0;
  std::vector<size_t> pieces(pData + 1, pData + 1 + k);
  if (!pieces.empty() && std::all_of(pieces.begin(), pieces.end(), [](size_t n) { return n == 0; }))
    pieces.back() = 1;
  // The movie in a buffer of its exact size.
  std::vector<uint8_t> movie(pData + 1 + k, pData + nSize);

  vexil::MemoryFunctions functions;
  vexil::DefaultMemoryFunctions(&functions);
  vexil::AllocWrapper allocator(functions);
  vexil::MemoryContext ctx(&allocator);

  const std::string whole = Stream(&ctx, movie.data(), movie.size(), {});
  const std::string pieced = Stream(&ctx, movie.data(), movie.size(), pieces);
  if (whole != pieced) std::abort();
  if (whole == "failed") return 0;
  if (vexil::MovieData* pMemory = vexil::LoadMovieData(&ctx, movie.data(), movie.size())) {
    const std::string inMemory = vexil_test::MovieDigest(*pMemory, movie.data() + 64);
    vexil::DestroyMovieData(pMemory);
    vexil::Free(pMemory);
    if (inMemory != whole) std::abort();
  }
  return 0;
}
