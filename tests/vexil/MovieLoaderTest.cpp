/*
 * Checks loading a movie from a memory image: a text description is built into bytes,
 * LoadMovieData turns them into a MovieData, and the tests read its tables, dictionary and
 * entries. The movie's pointers lead into the image, so the image has to live as long as the
 * movie. The fixture keeps the loaded movies and destroys them after each test, then checks that
 * the backing allocator has no live block, which also covers loads that were refused. The depth
 * tests go around LoadMovieData and feed a ParserStack one chunk at a time to see when parsers
 * open and close.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vexil/MovieParsers.h"
#include "vexil/TestMovies.h"

using namespace vexil;
using vexil_test::Build;
using vexil_test::CountingAllocator;
using vexil_test::Fixture;

namespace {

// A movie with one string, colour, rect and action block, the given highest id and counts, and
// the given definition chunks.
std::string Mini(const std::string& defs, const std::string& counts = "0 0 0 0 0",
                 const std::string& highest = "4") {
  // The first four numbers in counts stand for shapes, buttons, sprites and texts, in that order,
  // so "0 0 1 0 0" announces one sprite. Since each table has one entry, index 0 is valid and
  // index 1 is already out of range, which the refusal cases build on.
  return "header\n"
         "chunk StringTable\n u32 1\n str \"a\"\n"
         "chunk ColorTable\n u32 1\n i16 1 2 3 4\n"
         "chunk RectTable\n u32 1\n f32 0 0 1 1\n"
         "chunk ActionTable\n u32 1\n block 00\n"
         "chunk ContentBegin\n u32 0\n"
         "chunk MovieProperties\n u32 0 0 0 1 0 " + highest + "\n u16 0 0\n f32 30 0 0 1 1\n"
         "chunk DefinitionCounts\n u32 " + counts + " 0 0 0\n" + defs + "chunk End\n";
}

// Id 1, no labels, one frame and no key frames. The sprite is therefore incomplete until one
// ShowFrame chunk follows it.
const char* kSprite1 = "chunk DefineSprite\n u32 1 0 0 0 1 0\n u16 1 0\n";

// Base of the loader tests. A test calls Load with an image it keeps itself, or LoadText with a
// description whose image the fixture keeps.
class VexilLoader : public ::testing::Test {
protected:
  // The order matters: movies are destroyed while their context still exists, the context then
  // gives its memory back, and only after that can the list of live blocks be expected to be
  // empty.
  void TearDown() override {
    for (MovieData* p : movies) {
      // DestroyMovieData releases what the movie holds but not the MovieData block itself, which
      // Free returns afterwards.
      DestroyMovieData(p);
      Free(p);
    }
    movies.clear();
    ctx.reset();
    EXPECT_TRUE(backing.live.empty()) << "a load left blocks behind";
  }
  // The image must outlive the test body's use of the movie, since nothing is copied out of it
  // here. A refused load is not recorded; what it may have left behind shows up in TearDown.
  MovieData* Load(std::vector<uint8_t>& image) {
    MovieData* p = LoadMovieData(ctx.get(), image.data(), image.size());
    if (p) movies.push_back(p);
    return p;
  }
  MovieData* LoadText(const std::string& text) {
    // Growing the outer vector moves the inner ones, and a moved vector keeps its buffer, so
    // movies loaded earlier still point at valid bytes after another image is added.
    images.push_back(Build(text));
    return Load(images.back());
  }

  // Declared before ctx so that it is destroyed after it; the context keeps a pointer to this
  // allocator.
  CountingAllocator backing;
  std::unique_ptr<MemoryContext> ctx = std::make_unique<MemoryContext>(&backing);
  std::vector<std::vector<uint8_t>> images;
  std::vector<MovieData*> movies;
};

}  // namespace

// Goes through one entry of each kind and checks that indices in the file have become direct
// pointers, and that raw fields can still be read from the chunks in the image.
TEST_F(VexilLoader, FullMovieLoadsInPlace) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  MovieData* m = Load(image);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->bLoaded);
  const uint8_t* base = image.data();
  EXPECT_EQ(m->nStrings, 8u);
  EXPECT_STREQ(m->pStrings[1].pText, "root");
  EXPECT_EQ(m->nColors, 2u);
  EXPECT_EQ(m->nTranslations, 3u);
  EXPECT_EQ(m->nActions, 2u);
  EXPECT_EQ(m->pActions[1].nLength, 5u);
  EXPECT_EQ(m->pActions[1].pCode[0], 0x96);
  EXPECT_EQ(m->nDictionarySize, 7u);
  EXPECT_EQ(ReadU32(m->pProperties, 20), 5u);
  EXPECT_FLOAT_EQ(ReadF32(m->pProperties, 36), 30.0f);

  const MovieData::ShapeEntry* shape = m->ShapeOf(1);
  ASSERT_NE(shape, nullptr);
  ASSERT_NE(shape->pFirstQuad, nullptr);
  EXPECT_EQ(ReadU32(shape->pFirstQuad, 0), uint32_t(ChunkTag::ShapeQuad));
  // A mesh chunk has 20 bytes before its vertices. A vertex is four floats, 16 bytes, so three
  // vertices take 48 bytes and the 16-bit indices start at 20 + 48 = 68. Byte 4 of the indices is
  // the third one.
  EXPECT_EQ(shape->pMeshes[0].pVertices, shape->pMeshes[0].pChunk + 20);
  EXPECT_EQ(shape->pMeshes[0].pIndices, shape->pMeshes[0].pChunk + 20 + 48);
  EXPECT_EQ(ReadU16(shape->pMeshes[0].pIndices, 4), 2u);

  const MovieData::TextEntry* text = m->TextOf(2);
  ASSERT_NE(text, nullptr);
  // The run holds the same pointers that the movie's accessors return, so drawing code can use a
  // run without looking up any index.
  EXPECT_EQ(text->pRuns[0].pTextString, m->TextString(0));
  EXPECT_EQ(text->pRuns[0].pFont, m->Font(0));
  EXPECT_EQ(text->pRuns[0].pColor, m->Color(1));
  EXPECT_FLOAT_EQ(text->pRuns[0].fHeight, 12.0f);
  EXPECT_FLOAT_EQ(text->pRuns[0].fY, 2.0f);

  ASSERT_NE(m->EditTextOf(3), nullptr);
  EXPECT_EQ(ReadU32(m->EditTextOf(3), 0), uint32_t(ChunkTag::DefineEditText));
  const MovieData::ButtonEntry* button = m->ButtonOf(4);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(ReadU32(button->pFirstRecord, 0), uint32_t(ChunkTag::ButtonRecord));
  EXPECT_EQ(ReadU16(button->pFirstAction, 12), 0x200u);
  const MovieData::SpriteEntry* sprite = m->SpriteOf(5);
  ASSERT_NE(sprite, nullptr);
  // Chunks begin with eight bytes of tag and length, so byte 12 is the second word of the content.
  // In a ShowFrame chunk that word is the number of control chunks belonging to the frame.
  EXPECT_EQ(ReadU32(sprite->ppLabels[0], 12), 1u);
  EXPECT_EQ(ReadU32(sprite->ppFrames[0], 12), 3u);
  EXPECT_EQ(ReadU32(sprite->ppFrames[1], 12), 2u);
  EXPECT_EQ(ReadU32(sprite->ppKeyFrames[0], 12), 1u);
  EXPECT_GT(sprite->ppFrames[0], base);
  // Kinds are told apart, and ids no definition uses are zero.
  EXPECT_EQ(m->SpriteOf(1), nullptr);
  // Seven dictionary slots cover ids 0 to 6. Id 7 is the first one beyond them and must give 0
  // rather than read past the array.
  EXPECT_EQ(m->DictionaryTag(0), 0u);
  EXPECT_EQ(m->DictionaryTag(6), 0u);
  EXPECT_EQ(m->pDictionary[6].nIndex, 0u);
  EXPECT_EQ(m->DictionaryTag(7), 0u);
}

TEST_F(VexilLoader, MatrixIndexWithBit31IsATranslation) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  MovieData* m = Load(image);
  ASSERT_NE(m, nullptr);
  float f[6];
  // With bit 31 set, the remaining bits index the translation table: 0x80000002 is translation 2,
  // widened to a matrix with identity scale and offset 5, 6. Without the bit, the number indexes
  // the full matrices, as in the next call.
  ASSERT_TRUE(ResolveMatrix(m, 0x80000002, f));
  EXPECT_EQ(std::vector<float>(f, f + 6), (std::vector<float>{1, 0, 0, 1, 5, 6}));
  ASSERT_TRUE(ResolveMatrix(m, 0, f));
  EXPECT_EQ(std::vector<float>(f, f + 6), (std::vector<float>{2, 0, 0, 2, 10, 20}));
  EXPECT_FALSE(ResolveMatrix(m, 0xFFFFFFFF, f)) << "-1 is no matrix, not a translation";
  // The movie has three translations, so 2 is the last valid index and 3 the first refused one.
  EXPECT_FALSE(ResolveMatrix(m, 0x80000003, f));
  EXPECT_FALSE(ResolveMatrix(m, 1, f));
}

// Checks the distance between neighbouring entries, where a rounding mistake would shift
// everything after it.
TEST_F(VexilLoader, StringAndBlockSteps) {
  MovieData* m = LoadText(
      "header\n"
      "chunk StringTable\n u32 4\n str \"\"\n str \"abc\"\n str \"abcd\"\n str \"z\"\n"
      "chunk ActionTable\n u32 3\n block\n block 01 02 03 04 05\n block 07\n"
      "chunk End\n");
  ASSERT_NE(m, nullptr);
  // From one text to the next lie the text, its zero, padding to a multiple of four and the next
  // length word. Length 3 gives 3 + 1 + 4 = 8; length 4 gives 5, padded to 8, plus 4 = 12.
  const auto step = [&](uint32_t i) { return m->pStrings[i + 1].pText - m->pStrings[i].pText; };
  EXPECT_EQ(step(0), 8);   // L 0
  EXPECT_EQ(step(1), 8);   // L 3
  EXPECT_EQ(step(2), 12);  // L 4
  EXPECT_STREQ(m->pStrings[3].pText, "z");
  // Blocks carry no closing zero, so an empty one takes only the next length word, 4 bytes. Five
  // bytes are padded to 8, plus 4 = 12.
  EXPECT_EQ(m->pActions[1].pCode - m->pActions[0].pCode, 4);   // L 0
  EXPECT_EQ(m->pActions[2].pCode - m->pActions[1].pCode, 12);  // L 5
  EXPECT_EQ(m->pActions[2].pCode[0], 7);
}

TEST_F(VexilLoader, SmallestImages) {
  std::vector<uint8_t> image = Build("header\nchunk End\n");
  // The file header is 64 bytes and the End chunk starts right after it, so this copy has a full
  // header and no chunk.
  std::vector<uint8_t> header(image.begin(), image.begin() + 64);
  EXPECT_EQ(Load(header), nullptr) << "no chunk header fits";
  MovieData* m = Load(image);
  // End alone is a complete movie: the load succeeds, the counts are zero and the pointers of
  // absent parts stay null.
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->bLoaded);
  EXPECT_EQ(m->nStrings, 0u);
  EXPECT_EQ(m->pDictionary, nullptr);
  EXPECT_EQ(m->pProperties, nullptr);
}

TEST_F(VexilLoader, UnknownTagsAndEmptyTextsAreSkipped) {
  MovieData* m = LoadText(Mini(std::string("chunk 0x1234\n u32 1 2 3\n") +
                               "chunk DefineText\n u32 1 0 0x80000000 0 0\n" + kSprite1 +
                               "chunk ShowFrame\n u32 0 0\n",
                               "0 0 1 1 0"));
  EXPECT_EQ(m, nullptr) << "the text refers to a translation the movie does not have";
  // The table has to come before the text that refers to translation 0. Mini starts with its own
  // "header" line, seven characters with the line break, which substr(7) removes so that the image
  // has just one.
  m = LoadText("header\nchunk TranslateTable\n u32 1\n f32 0 0\n" +
               Mini(std::string("chunk 0x1234\n u32 1 2 3\n") +
                        "chunk DefineText\n u32 2 0 0x80000000 0 0\n" + kSprite1 +
                        "chunk ShowFrame\n u32 0 0\n",
                        "0 0 1 1 0")
                   .substr(7));
  ASSERT_NE(m, nullptr);
  // A text with zero runs is still registered under its id, but gets no run array, so readers must
  // go by the count and not expect a pointer.
  EXPECT_EQ(m->TextOf(2)->pRuns, nullptr);
  EXPECT_NE(m->SpriteOf(1), nullptr);
}

// Feeds a movie chunk by chunk and records the parser depth after each feed.
static std::vector<int> Depths(std::vector<uint8_t> image, MemoryContext* pCtx) {
  // This movie lives on the stack, so at the end only DestroyMovieData is called on it and no
  // Free. It is zeroed and given an allocator by hand, as LoadMovieData is not involved.
  MovieData movie{};
  movie.pAllocator = pCtx;
  std::vector<int> depths;
  {
    // The inner block ends the parser stack before the movie it points to is destroyed. The second
    // argument is the end of the image.
    load_impl::ParserStack stack(&movie, image.data() + image.size());
    ChunkIterator it;
    it.pImage = image.data();
    it.nImageSize = image.size();
    EXPECT_TRUE(BeginChunks(it));
    // The top-level parser must be on the stack before the first feed; it accounts for the depth
    // of 1 seen while tables are read.
    EXPECT_TRUE(stack.PushTopLevel());
    for (;;) {
      EXPECT_NE(stack.Feed(it), load_impl::ParserStack::kFailed);
      depths.push_back(stack.Depth());
      // The depth after End is recorded before leaving, and the iterator is not advanced, because
      // no chunk has to follow End.
      if (it.nTag == uint32_t(ChunkTag::End)) break;
      NextChunk(it);
    }
  }
  DestroyMovieData(&movie);
  return depths;
}

// The four tables leave the depth at 1, ContentBegin raises it to 2 and MovieProperties to 3.
// DefinitionCounts announces nothing, so the parsers above the top level finish within that same
// feed, back to 1, and End closes the last one.
TEST_F(VexilLoader, ZeroCountsPopEveryParserInOneFeed) {
  // Tables (4), ContentBegin, MovieProperties, DefinitionCounts, End.
  EXPECT_EQ(Depths(Build(Mini("")), ctx.get()), (std::vector<int>{1, 1, 1, 1, 2, 3, 1, 0}));
}

TEST_F(VexilLoader, SetTabIndexDelaysFrameCompletionByOneChunk) {
  // The frame announces one control chunk. The counts chunk brings the depth to 4, the sprite to 5
  // and the frame to 6; DoAction then completes frame, sprite and content together, down to 1. In
  // the second movie SetTabIndex does not use up the announced chunk, so the depth stays at 6
  // until DoAction.
  const std::string sprite =
      "chunk DefineSprite\n u32 1 0 0 0 1 0\n u16 1 0\n"
      "chunk ShowFrame\n u32 0 1\n";
  // Sprite, frame, DoAction closes everything.
  EXPECT_EQ(Depths(Build(Mini(sprite + "chunk DoAction\n u32 0\n u8 0\n", "0 0 1 0 0")), ctx.get()),
            (std::vector<int>{1, 1, 1, 1, 2, 3, 4, 5, 6, 1, 0}));
  // With SetTabIndex first, the frame stays open one chunk longer.
  EXPECT_EQ(Depths(Build(Mini(sprite + "chunk SetTabIndex\n u16 0 0\nchunk DoAction\n u32 0\n u8 0\n",
                              "0 0 1 0 0")),
                   ctx.get()),
            (std::vector<int>{1, 1, 1, 1, 2, 3, 4, 5, 6, 6, 1, 0}));
}

// Movies the loader refuses: each gives null and leaves nothing allocated.
TEST_F(VexilLoader, BadMoviesFailWithNull) {
  // Made a std::string so that the cases can join it to literals with +, which two character
  // pointers do not allow.
  const std::string sprite = kSprite1;
  const std::string frame = "chunk ShowFrame\n u32 0 0\n";
  // Many cases sit just past a limit. With one string, string index 1 is refused; a mesh of two
  // vertices allows indices 0 and 1, so 2 is refused; the End chunk at byte 64 needs eight bytes,
  // so an image cut to 68 is refused.
  struct Case {
    const char* pszWhat;
    // For "second content" the last ten characters of Mini, the line "chunk End" with its break,
    // are cut off so that a second ContentBegin can follow before the movie ends.
    std::string text;
  } const kCases[] = {
      {"short fixed chunk", Mini("chunk DefineSprite\n u32 1 0 0 0 1\n" + frame, "0 0 1 0 0")},
      {"short ShowFrame", Mini(sprite + "chunk ShowFrame\n u32 0\n", "0 0 1 0 0")},
      {"long ButtonRecord", Mini("chunk DefineButton\n u32 1 0 -1 -1\n u8 0 0\n u16 1\n u32 1 0\n"
                                 "chunk ButtonRecord\n u32 1 -1 -1 -1\n u16 1 0 8 0\n u32 0\n",
                                 "0 1 0 0 0")},
      {"duplicate id", Mini(sprite + frame + sprite + frame, "0 0 2 0 0")},
      {"id above the highest", Mini("chunk DefineSprite\n u32 5 0 0 0 1 0\n u16 1 0\n" + frame, "0 0 1 0 0")},
      {"more sprites than counted while texts are open",
       Mini(sprite + frame + "chunk DefineSprite\n u32 2 0 0 0 0 0\n u16 1 0\n", "0 0 1 1 0")},
      {"End with parsers open", Mini(sprite, "0 0 1 0 0")},
      {"End with definitions missing", Mini(sprite + frame, "0 0 2 0 0")},
      {"highest id 65535", Mini("", "0 0 0 0 0", "65535")},
      {"counts beyond the dictionary", Mini("", "5 0 0 0 0")},
      {"string index", Mini("chunk DefineSprite\n u32 1 0 1 0 1 0\n u16 1 0\n" + frame, "0 0 1 0 0")},
      {"frame label of a missing frame", Mini(sprite + "chunk FrameLabel\n u32 0 1\n u16 0 0\n" + frame,
                                              "0 0 1 0 0")},
      {"action index", Mini(sprite + "chunk ShowFrame\n u32 0 1\nchunk DoAction\n u32 1\n u8 0\n", "0 0 1 0 0")},
      {"placed id above the highest",
       Mini(sprite + "chunk ShowFrame\n u32 0 1\nchunk PlaceObject\n u32 9 0 0 -1\n u16 1 0 1 0 0\n u8 0 0\n"
                     " u32 -1 -1 -1 0 0\n",
            "0 0 1 0 0")},
      {"matrix index", Mini(sprite + "chunk ShowFrame\n u32 0 1\nchunk ModifyObject\n u32 3 -1 -1\n u16 1\n",
                            "0 0 1 0 0")},
      {"clip actions not in one run",
       Mini(sprite + "chunk ShowFrame\n u32 0 1\nchunk PlaceObject\n u32 1 0 0 -1\n u16 1 0 1 0 0\n u8 0 0\n"
                     " u32 -1 -1 -1 0 2\nchunk ClipAction\n u32 0\n u16 0 0\nchunk SetTabIndex\n u16 0 0\n"
                     "chunk ClipAction\n u32 0\n u16 0 0\n",
            "0 0 1 0 0")},
      {"mesh index past its vertices", Mini("chunk DefineShape\n u32 1 0 0 0 1\nchunk ShapeMesh\n u32 0\n u16 0 2\n"
                                            " u32 2\n f32 0 0 0 0 1 1 1 1\n u16 0 2\n",
                                            "1 0 0 0 0")},
      {"mesh longer than its chunk", Mini("chunk DefineShape\n u32 1 0 0 0 1\nchunk ShapeMesh\n u32 0\n u16 0 2\n"
                                          " u32 0\n f32 0 0 0 0\n",
                                          "1 0 0 0 0")},
      {"mesh colour index", Mini("chunk DefineShape\n u32 1 0 0 0 1\nchunk ShapeMesh\n u32 1\n u16 0 0\n u32 0\n",
                                 "1 0 0 0 0")},
      {"text record font", Mini("chunk DefineText\n u32 1 0 0x80000000 0 1\nchunk TextRecord\n u32 0 0\n"
                                " f32 1 1 1\n u32 0\n",
                                "0 0 0 1 0")},
      {"duplicate table", "header\nchunk ColorTable\n u32 0\nchunk ColorTable\n u32 0\nchunk End\n"},
      {"table count past its chunk", "header\nchunk RectTable\n u32 2\n f32 0 0 1 1\nchunk End\n"},
      {"string past its chunk", "header\nchunk StringTable\n u32 1\n u32 9\n bytes 61 62 63 00\nchunk End\n"},
      {"string without its zero", "header\nchunk StringTable\n u32 1\n u32 3\n bytes 61 62 63 64\nchunk End\n"},
      {"block past its chunk", "header\nchunk ActionTable\n u32 2\n block 01\nchunk End\n"},
      {"sound name index", "header\nchunk SoundTable\n u32 1\n u32 1 0\nchunk End\n"},
      {"chunk past the image", "header\nchunk ColorTable len=9\n u32 0\nchunk End\n"},
      {"huge chunk length", "header\nchunk ColorTable len=0xFFFFFFFF\n u32 0\nchunk End\n"},
      {"no End", "header\nchunk ColorTable\n u32 0\n"},
      {"cut inside End", "header\nchunk End\ntruncate 68\n"},
      {"second content", Mini("") .substr(0, Mini("").size() - 10) +
                             "chunk ContentBegin\n u32 0\nchunk MovieProperties\n u32 0 0 0 1 0 4\n u16 0 0\n"
                             " f32 30 0 0 1 1\nchunk End\n"},
      {"sprite counts past the image", Mini("chunk DefineSprite\n u32 1 0 0 0 0x10000000 0\n u16 1 0\n",
                                            "0 0 1 0 0")},
  };
  for (const Case& c : kCases) {
    // The checks do not stop at a failure, so the trace is what tells which description was
    // accepted. A movie loaded against expectation is still recorded and destroyed by the fixture.
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(LoadText(c.text), nullptr);
  }
  // Without this load, a mistake in Mini or in the shared sprite and frame text would let the
  // cases built on them pass for the wrong reason.
  EXPECT_NE(LoadText(Mini(sprite + frame, "0 0 1 0 0")), nullptr) << "the cases' base movie loads";
}

TEST_F(VexilLoader, FindSoundByNameComparesInternedStrings) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  MovieData* m = Load(image);
  ASSERT_NE(m, nullptr);
  // Eight slots, one for each string of this movie; the loop below writes one name per string and
  // must not run past them.
  const InternedName* names[8];
  // Each name is just the address of its own array slot: distinct, but not a real InternedName.
  // The lookup can therefore only succeed by comparing pointers, and nothing here may read through
  // these names.
  for (int i = 0; i < 8; ++i) names[i] = reinterpret_cast<const InternedName*>(&names[i]);
  for (uint32_t i = 0; i < m->nStrings; ++i) m->ppInternedStrings[i] = names[i];
  // The sound is found through the name at the index of its string, which is 4 here. String 3
  // names no sound, and a null name matches nothing.
  EXPECT_EQ(FindSoundByName(m, names[4]), m->Sound(0));
  EXPECT_EQ(FindSoundByName(m, names[3]), nullptr);
  EXPECT_EQ(FindSoundByName(m, nullptr), nullptr);
}

TEST_F(VexilLoader, FailingAllocatorGivesNull) {
  std::vector<uint8_t> image = Build(Fixture("full.txt"));
  // The context was already made with the fixture, so the failure is met during the load itself.
  // TearDown then checks that the abandoned load kept nothing.
  backing.bFail = true;
  EXPECT_EQ(Load(image), nullptr);
}
