/*
 * Builds small style files in memory, loads them through a data object into a style manager and
 * checks what the manager then holds and hands out. The fixture's Load keeps both the file bytes
 * and the data object, and a result of 0 means registered while -1 means refused. The tests cover
 * lookup by name and language, the capacity limit with its all-or-nothing load, and damaged files
 * that must leave the count unchanged. The UI heap has to be up before a load and is released only
 * after the data objects are gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIMemory.h"
#include "ui/UiTestPackages.h"
#include "ui/UiTestTexts.h"
#include "ui/text/TextStyle.h"

namespace {

struct Entry {
  std::string name;
  const char* pszRegion;
  int32_t nX;     // the value record's x, to tell records apart
  uint32_t uFont; // font name number
};

// An "OVS" file with fonts "Font0", "Font1"; every record has outline 1.
uitest::Bytes StyleFile(const std::vector<Entry>& entries) {
  std::vector<uitest::StyleEntry> out;
  for (const Entry& e : entries) {
    TextStyleValues v;
    v.nFontNameIndex = int32_t(e.uFont);
    v.nX = e.nX;
    v.nOutline = 1;
    out.push_back({e.name, e.pszRegion, v});
  }
  return uitest::StyleFile(out, {"Font0", "Font1"});
}

class TextStyleTest : public ::testing::Test {
protected:
  void SetUp() override { COrv7UIMemory::Initialize(); }
  void TearDown() override {
    // The data objects go first, while the manager and the UI heap still exist; the heap is
    // released last.
    items.clear();
    styles.Unregister(nullptr);
    COrv7UIMemory::Release();
  }
  int32_t Load(const uitest::Bytes& file) {
    // The bytes stay in files until the fixture itself is destroyed, so they outlive the data
    // objects that TearDown clears.
    files.push_back(file);
    items.push_back(std::make_unique<COrv7TextStyleData>());
    return items.back()->Load(&styles, files.back().data(), uint32_t(files.back().size()));
  }
  std::vector<uitest::Bytes> files;
  std::vector<std::unique_ptr<COrv7TextStyleData>> items;
  COrv7TextStyleManager styles;
};

TEST_F(TextStyleTest, LanguagesFallBackAndValuesAndFontAreCopied) {
  // With room reserved, push_back does not reallocate the outer vector and move the buffers
  // already loaded from.
  files.reserve(4);
  ASSERT_EQ(Load(StyleFile({{"Title", "US", 10, 1}, {"Title", "JP", 20, 0}, {"Title", "FR", 30, 0},
                            {"Body", "US", 40, 0}})), 0);
  EXPECT_EQ(styles.GetCount(), 4);
  struct Case {
    const char* pszLanguage;
    int32_t nX;
    const char* pszFont;
  };
  // PL has no record and gets the US one (x 10), CH gets the JP one (x 20). GE matches nothing, so
  // the -1 put in beforehand survives and the font name stays empty, although ApplyStyle still
  // returns 0.
  const Case cases[] = {{"US", 10, "Font1"}, {"PL", 10, "Font1"}, {"JP", 20, "Font0"},
                        {"CH", 20, "Font0"}, {"FR", 30, "Font0"}, {"GE", -1, ""}};
  for (const Case& k : cases) {
    COrv7TextStyle style;
    style.m_values.nX = -1;
    EXPECT_EQ(styles.ApplyStyle(&style, "Title", k.pszLanguage), 0);
    EXPECT_EQ(style.m_values.nX, k.nX) << k.pszLanguage;
    EXPECT_STREQ(style.m_acFontName, k.pszFont) << k.pszLanguage;
    if (k.nX >= 0) EXPECT_EQ(style.m_values.nOutline, 1);
  }
  COrv7TextStyle style;
  EXPECT_EQ(styles.ApplyStyle(&style, nullptr, "US"), -1);
  EXPECT_EQ(styles.ApplyStyle(&style, "Nobody", "US"), 0);
  EXPECT_EQ(style.m_values.uColour, 0xFFFFFFFFu);
  // Releasing the data object takes its four records out of the manager.
  items[0]->Release();
  EXPECT_EQ(styles.GetCount(), 0);
}

TEST_F(TextStyleTest, TwoThousandFortyNinthStyleIsRefusedAndChangesNothing) {
  files.reserve(4);
  std::vector<Entry> many;
  for (int i = 0; i < 2000; ++i) many.push_back({"S" + std::to_string(i), "US", i, 0});
  ASSERT_EQ(Load(StyleFile(many)), 0);
  std::vector<Entry> more;
  for (int i = 0; i < 49; ++i) more.push_back({"T" + std::to_string(i), "US", i, 0});
  // 2000 + 49 is one more than the capacity of 2048. The load is refused as a whole: the 48
  // records that would fit are not added either.
  EXPECT_EQ(Load(StyleFile(more)), -1);
  EXPECT_EQ(styles.GetCount(), 2000);
  more.pop_back();
  EXPECT_EQ(Load(StyleFile(more)), 0);
  EXPECT_EQ(styles.GetCount(), COrv7TextStyleManager::kCapacity);
  // Records of two files end up in one order by name hash. Equal neighbours are allowed, since
  // hashes may collide.
  for (int32_t i = 1; i < styles.GetCount(); ++i) EXPECT_LE(styles.GetAt(i - 1)->m_uNameHash, styles.GetAt(i)->m_uNameHash);
}

TEST_F(TextStyleTest, BadFilesRegisterNothing) {
  files.reserve(16);
  const uitest::Bytes good = StyleFile({{"A", "US", 1, 0}, {"B", "US", 2, 1}});
  auto put32 = [](uitest::Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  struct Case {
    const char* pszWhat;
    size_t uAt;
    uint32_t uValue;
  };
  // The entries start at offset 40 and the two of them take 24 bytes, so the value records begin
  // at 64.
  const uint32_t uValues = 40 + 24;
  const Case cases[] = {
      {"entry table past the item", 24, uint32_t(good.size())},
      {"value table offset 0", 28, 0},
      {"entry names no name", 40, 7},
      {"entry names no value record", 48, 9},
      {"value names no font", uValues + 44, 2},
  };
  for (const Case& k : cases) {
    // A fresh copy for each case keeps the damage to one field, so a refusal can be put down to
    // that field.
    uitest::Bytes bad = good;
    put32(bad, k.uAt, k.uValue);
    EXPECT_EQ(Load(bad), -1) << k.pszWhat;
    EXPECT_EQ(styles.GetCount(), 0) << k.pszWhat;
  }
  uitest::Bytes magic = good;
  magic[2] = 'X';
  EXPECT_EQ(Load(magic), -1);
  // 60 bytes end inside the entry table, which runs from 40 to 64.
  EXPECT_EQ(Load(uitest::Bytes(good.begin(), good.begin() + 60)), -1);
  COrv7TextStyleData none;
  EXPECT_EQ(none.Load(nullptr, good.data(), uint32_t(good.size())), -1);
  EXPECT_EQ(none.Load(&styles, nullptr, 0), -1);
  // The same manager still takes the undamaged file after all the refusals.
  EXPECT_EQ(Load(good), 0);
  EXPECT_EQ(styles.GetCount(), 2);
}

}  // namespace
