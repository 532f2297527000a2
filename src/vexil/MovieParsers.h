// The chunk parsers of the movie loaders: a stack of parser holders, each knowing one level of
// the file's nesting. Both the in-memory and the incremental loader feed chunks through it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

struct ChunkIterator;
struct MovieData;

namespace load_impl {

class ParserStack;

struct LoadContext {
  MovieData* pMovie;
  ParserStack* pStack;
};

class ChunkParser {
public:
  struct parser_holder {
    virtual ~parser_holder() = default;
    // A chunk delivered whole (tag, length and payload readable).
    virtual void OnStreamChunk(const uint8_t* pChunk) = 0;
    virtual void OnChunk(const ChunkIterator& it) = 0;
    virtual bool IsComplete() const = 0;
    virtual size_t GetSize() const = 0;

    parser_holder* pBelow = nullptr;
  };
  template <class P>
  struct parser_holder_impl;
};

class ParserStack {
public:
  enum FeedResult { kOpen, kEmpty, kFailed };

  // pMovie's allocator gives the holders; chunks lie below pLimit, which bounds the counts of
  // chunks that a chunk says follow it.
  ParserStack(MovieData* pMovie, const uint8_t* pLimit);
  ~ParserStack();
  ParserStack(const ParserStack&) = delete;
  ParserStack& operator=(const ParserStack&) = delete;

  bool PushTopLevel();
  // Hands the chunk to the top parser, then pops every complete parser from the top.
  FeedResult Feed(const uint8_t* pChunk);
  FeedResult Feed(const ChunkIterator& it);
  int Depth() const;
  bool Failed() const { return m_bFailed; }

  // For the parsers.
  template <class P, class... A>
  bool Push(A&&... args);
  void Fail() { m_bFailed = true; }
  // Whether n chunks of at least nMinBytes each fit behind the chunk being fed.
  bool CountFits(uint64_t nCount, uint32_t nMinBytes = 8) const;
  MovieData* Movie() const { return m_pMovie; }

private:
  FeedResult AfterFeed();
  bool PushHolder(ChunkParser::parser_holder* pHolder);
  void Pop();

  MovieData* m_pMovie;
  const uint8_t* m_pLimit;
  const uint8_t* m_pChunkEnd = nullptr;
  ChunkParser::parser_holder* m_pTop = nullptr;
  bool m_bFailed = false;
};

}  // namespace load_impl
}  // namespace vexil
