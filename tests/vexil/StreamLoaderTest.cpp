/*
 * Feeds movie images to the streaming loader through a scripted stream and compares the outcome
 * with an in-memory load of the same bytes. Beginning a load reads what is ready, and polling
 * continues it until it is loaded or failed. The fixture owns the resulting movie data, a
 * recording owner notes which streams were given back, and a counting allocator shows leaks and
 * oversized requests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieDigest.h"
#include "vexil/StreamLoader.h"
#include "vexil/TestMovies.h"

using namespace vexil;
using vexil_test::Build;
using vexil_test::CountingAllocator;
using vexil_test::Fixture;

namespace {

// Hands the bytes out in pieces of the given sizes, in turn; a piece of 0 has nothing ready
// for that call.
class TestStream : public MovieStream {
public:
  TestStream(std::vector<uint8_t> data, std::vector<size_t> pieces)
      : m_data(std::move(data)), m_pieces(std::move(pieces)) {}
  // Gives the smallest of the room offered, the current piece and what is left. With pieces {7, 0,
  // 13} successive calls yield at most 7, 0 and 13 bytes, then start over. A zero before the end,
  // with no error set, means only that nothing is ready yet.
  size_t Read(void* pBuffer, size_t nCount) override {
    ++nReads;
    const size_t nPiece = m_pieces.empty() ? nCount : m_pieces[m_nNext++ % m_pieces.size()];
    const size_t n = std::min({nCount, nPiece, m_data.size() - m_nPos});
    std::memcpy(pBuffer, m_data.data() + m_nPos, n);
    m_nPos += n;
    return n;
  }
  bool HasError() const override { return bError; }
  bool AtEnd() const override { return m_nPos == m_data.size(); }

  bool bError = false;
  int nReads = 0;

private:
  std::vector<uint8_t> m_data;
  std::vector<size_t> m_pieces;
  size_t m_nPos = 0;
  size_t m_nNext = 0;
};

class CountingOwner : public MovieStreamOwner {
public:
  // Only records the pointer: the streams are locals of the tests and must not be deleted here.
  void ReleaseStream(MovieStream* p) override { released.push_back(p); }
  std::vector<MovieStream*> released;
};

class VexilStreamLoader : public ::testing::Test {
protected:
  // The movie data lives in blocks of the context, so it is destroyed and freed before the context
  // goes. Only then can the allocator be expected to hold nothing.
  void TearDown() override {
    for (MovieData* p : movies) {
      DestroyMovieData(p);
      Free(p);
    }
    ctx.reset();
    EXPECT_TRUE(backing.live.empty());
  }
  MovieData* Begin(TestStream& stream) {
    MovieData* p = BeginStreamLoad(&stream, ctx.get(), &owner);
    if (p) movies.push_back(p);
    return p;
  }
  // Polls until the load ends; its state.
  int Finish(MovieData* p) {
    int n = kStreamLoading;
    // The limit on polls turns a load that never ends into a failed expectation instead of a hang.
    for (int i = 0; i < 100000 && n == kStreamLoading; ++i) n = PollStreamLoad(p);
    return n;
  }
  std::string InMemoryDigest(std::vector<uint8_t>& image) {
    MovieData* p = LoadMovieData(ctx.get(), image.data(), image.size());
    EXPECT_NE(p, nullptr);
    if (!p) return {};
    // The digest takes the address just past the 64-byte header, which is what pImage is for a
    // streamed movie, so the two digests can be compared.
    std::string s = vexil_test::MovieDigest(*p, image.data() + 64);
    DestroyMovieData(p);
    Free(p);
    return s;
  }

  CountingAllocator backing;
  std::unique_ptr<MemoryContext> ctx = std::make_unique<MemoryContext>(&backing);
  CountingOwner owner;
  std::vector<MovieData*> movies;
};

}  // namespace

TEST_F(VexilStreamLoader, EverythingReadyLoadsInsideBegin) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  TestStream stream(image, {});
  MovieData* m = Begin(stream);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->bLoaded);
  EXPECT_EQ(m->pLoader, nullptr);
  EXPECT_EQ(owner.released, std::vector<MovieStream*>{&stream});
  EXPECT_EQ(m->nImageSize, image.size() - 64);
  EXPECT_EQ(vexil_test::MovieDigest(*m, m->pImage), InMemoryDigest(image));
  // Polling stays valid once the loader is gone and keeps answering the final state.
  EXPECT_EQ(PollStreamLoad(m), kStreamLoaded);
}

TEST_F(VexilStreamLoader, OneBytePerReadLoadsTheSameData) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  const std::string expected = InMemoryDigest(image);
  // One byte per call, and also one byte per poll.
  for (const std::vector<size_t>& pieces : {std::vector<size_t>{1}, std::vector<size_t>{1, 0}}) {
    TestStream stream(image, pieces);
    MovieData* m = Begin(stream);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Finish(m), kStreamLoaded);
    EXPECT_TRUE(m->bLoaded);
    EXPECT_EQ(vexil_test::MovieDigest(*m, m->pImage), expected);
  }
}

TEST_F(VexilStreamLoader, EndIsNotStoredInTheDataArea) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  // The chunk area announced without the End chunk's 8 bytes.
  const uint32_t nArea = uint32_t(image.size() - 64 - 8);
  // Overwrites the area size in the header. For a 1000-byte image this announces 928 instead of
  // 936, so the loader must accept the End chunk without storing it.
  std::memcpy(&image[28], &nArea, 4);
  TestStream stream(image, {7, 0, 13});
  MovieData* m = Begin(stream);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(Finish(m), kStreamLoaded);
}

TEST_F(VexilStreamLoader, StreamAtItsEndGivesNull) {
  TestStream stream({}, {});
  EXPECT_EQ(Begin(stream), nullptr);
  // A null stream is refused like an empty one.
  EXPECT_EQ(BeginStreamLoad(nullptr, ctx.get(), &owner), nullptr);
}

TEST_F(VexilStreamLoader, StreamEndingMidChunkFailsAtTheNextPoll) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  // Drops the 8 bytes of the End chunk and 12 more before it, so the data stops inside earlier
  // content.
  image.resize(image.size() - 20);
  // The first poll gets 100 bytes, then nothing is ready.
  std::vector<size_t> pieces{100, 0};
  // Large pieces follow the pause, so the next poll can run to the end of the data without meeting
  // the 0 again.
  for (int i = 0; i < 1000; ++i) pieces.push_back(image.size());
  TestStream stream(image, pieces);
  MovieData* m = Begin(stream);
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->bLoaded);
  EXPECT_EQ(PollStreamLoad(m), kStreamFailed);
  EXPECT_EQ(m->pLoader, nullptr);
  EXPECT_EQ(owner.released.size(), 1u);
  EXPECT_EQ(PollStreamLoad(m), kStreamFailed);
}

TEST_F(VexilStreamLoader, StreamErrorFails) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  TestStream stream(image, {100, 0});
  MovieData* m = Begin(stream);
  ASSERT_NE(m, nullptr);
  // Set only after Begin has taken 100 bytes and paused, so the failure must be noticed by a poll.
  stream.bError = true;
  EXPECT_EQ(PollStreamLoad(m), kStreamFailed);
}

TEST_F(VexilStreamLoader, RefusedMoviesGiveNull) {
  std::string big = Fixture("full.txt");
  big.replace(big.find("header"), 6, "header be");
  struct Case {
    const char* pszWhat;
    std::string text;
  } const kCases[] = {
      {"big-endian", big},
      {"bad magic", "header magic=VXC\nchunk End\n"},
      {"old version", "header version=0x10010100\nchunk End\n"},
      {"bad flags", "header flags=0x202\nchunk End\n"},
      {"unknown tag", "header\nchunk 0x1234\n u32 0\nchunk End\n"},
      {"capacity above the cap", "header area=0x7FFFFFFF\nchunk End\n"},
      {"chunk beyond the capacity", "header area=8\nchunk ColorTable\n u32 0\nchunk End\n"},
      {"huge chunk length", "header\nchunk ColorTable len=0xFFFFFFFF\n u32 0\nchunk End\n"},
      {"End with parsers open",
       "header\nchunk StringTable\n u32 1\n str \"a\"\nchunk ContentBegin\n u32 0\nchunk End\n"},
      {"bad index", "header\nchunk SoundTable\n u32 1\n u32 1 0\nchunk End\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    TestStream stream(Build(c.text), {});
    EXPECT_EQ(Begin(stream), nullptr);
  }
  // A length taken from the file, such as 0xFFFFFFFF, must be refused before it becomes an
  // allocation size.
  for (size_t n : backing.requests) EXPECT_LE(n, kMaxStreamChunkArea + 64) << "no huge reservation";
  // The stream is given back once per refused movie even though the caller got null, so the caller
  // must not release it again.
  EXPECT_EQ(owner.released.size(), std::size(kCases));
}

TEST_F(VexilStreamLoader, DestroyingTheMovieMidLoadReleasesTheStream) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  TestStream stream(image, {50, 0});
  // Bypasses the fixture's Begin, which would list the movie for TearDown and have it destroyed a
  // second time.
  MovieData* m = BeginStreamLoad(&stream, ctx.get(), &owner);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(m->pLoader, nullptr);
  DestroyMovieData(m);
  Free(m);
  EXPECT_EQ(owner.released, std::vector<MovieStream*>{&stream});
}
