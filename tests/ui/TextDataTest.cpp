// Text tables and the list that searches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "ui/TextDataList.h"

namespace {

struct Entry {
  std::string label;
  std::vector<std::u16string> texts;  // one per column, empty = no text in that column
};

// Writes a table: header, language records, label strings, entry offsets, id index (sorted) and
// entry records with their texts.
std::vector<uint8_t> MakeTable(uint32_t uPriority, const std::vector<std::string>& languages,
                               const std::vector<Entry>& entries) {
  std::vector<uint8_t> f(COrv7TextData::kHeaderSize, 0);
  auto put32 = [&f](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
  std::memcpy(f.data(), "OVT", 4);
  put32(8, uPriority);
  f[13] = uint8_t(languages.size());
  put32(16, uint32_t(entries.size()));
  put32(20, uint32_t(entries.size()));
  put32(24, uint32_t(f.size()));
  for (size_t i = 0; i < languages.size(); ++i) {
    f.push_back(uint8_t(languages[i][0]));
    f.push_back(uint8_t(languages[i][1]));
    f.push_back(0);
    f.push_back(uint8_t(i));
  }
  std::vector<uint32_t> labelAt;
  for (const Entry& e : entries) {
    labelAt.push_back(uint32_t(f.size()));
    f.insert(f.end(), e.label.begin(), e.label.end());
    f.push_back(0);
  }
  while (f.size() % 4) f.push_back(0);
  const size_t uEntries = f.size();
  put32(28, uint32_t(uEntries));
  f.resize(f.size() + 4 * entries.size());
  const size_t uIndex = f.size();
  put32(32, uint32_t(uIndex));
  f.resize(f.size() + 12 * entries.size());
  std::vector<std::pair<uint32_t, uint32_t>> index;
  for (size_t i = 0; i < entries.size(); ++i) index.emplace_back(CalcCrc32N(entries[i].label.c_str(), 64), uint32_t(i));
  std::sort(index.begin(), index.end());
  for (size_t i = 0; i < index.size(); ++i) {
    put32(uIndex + 12 * i, index[i].first);
    put32(uIndex + 12 * i + 4, labelAt[index[i].second]);
    put32(uIndex + 12 * i + 8, index[i].second);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    put32(uEntries + 4 * i, uint32_t(f.size()));
    const size_t uEntry = f.size();
    f.resize(f.size() + 4 + 4 * languages.size());
    put32(uEntry, labelAt[i]);
    for (size_t c = 0; c < languages.size(); ++c) {
      if (c >= entries[i].texts.size() || entries[i].texts[c].empty()) continue;
      put32(uEntry + 4 + 4 * c, uint32_t(f.size()));
      for (char16_t ch : entries[i].texts[c]) {
        f.push_back(uint8_t(ch));
        f.push_back(uint8_t(ch >> 8));
      }
      f.push_back(0);
      f.push_back(0);
    }
  }
  return f;
}

}  // namespace

TEST(TextData, LooksUpByLabelAndByIdAlike) {
  const auto f = MakeTable(5, {"US", "JP"}, {{"TITLE", {u"Title", u"Taitoru"}}, {"QUIT", {u"Quit", u"Owari"}}});
  COrv7TextData t;
  ASSERT_EQ(t.Load(f.data(), uint32_t(f.size())), 0);
  EXPECT_EQ(t.GetPriority(), 5u);
  EXPECT_EQ(t.GetEntryCount(), 2u);
  EXPECT_EQ(t.GetLanguageColumn("JP"), 1);
  EXPECT_EQ(t.GetLanguageColumn("FR"), -1);
  const int32_t n = t.FindEntryByLabel("QUIT");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(t.FindEntryById(CalcCrc32N("QUIT", 64)), n);
  EXPECT_EQ(t.FindEntryByLabel("NONE"), -1);
  const char* pszLabel = nullptr;
  const char16_t* pszText = nullptr;
  t.GetText(n, "JP", &pszLabel, &pszText);
  ASSERT_NE(pszLabel, nullptr);
  EXPECT_STREQ(pszLabel, "QUIT");
  ASSERT_NE(pszText, nullptr);
  EXPECT_EQ(std::u16string(pszText), u"Owari");
  // Null takes the default language, column 0 without one.
  t.GetText(n, nullptr, nullptr, &pszText);
  EXPECT_EQ(std::u16string(pszText), u"Quit");
  t.SetDefaultLanguage("JP");
  t.GetText(n, nullptr, nullptr, &pszText);
  EXPECT_EQ(std::u16string(pszText), u"Owari");
}

TEST(TextData, ListPassesOverATableWithoutTheLanguage) {
  const auto a = MakeTable(1, {"US"}, {{"HELLO", {u"Hello"}}});
  const auto b = MakeTable(2, {"US", "FR"}, {{"HELLO", {u"Hi", u"Salut"}}});
  COrv7TextData ta, tb;
  ASSERT_EQ(ta.Load(a.data(), uint32_t(a.size())), 0);
  ASSERT_EQ(tb.Load(b.data(), uint32_t(b.size())), 0);
  COrv7TextDataList list;
  ASSERT_TRUE(list.Add(&tb));
  ASSERT_TRUE(list.Add(&ta));
  // Lower priority numbers come first.
  EXPECT_EQ(list.GetAt(0), &ta);
  EXPECT_EQ(list.GetAt(1), &tb);
  auto r = list.FindTextByName("HELLO", "US");
  EXPECT_EQ(r.pTable, &ta);
  EXPECT_EQ(std::u16string(r.pszText), u"Hello");
  r = list.FindTextByName("HELLO", "FR");
  EXPECT_EQ(r.pTable, &tb);
  EXPECT_EQ(std::u16string(r.pszText), u"Salut");
  const auto byId = list.FindTextById(CalcCrc32N("HELLO", 64), "FR");
  EXPECT_EQ(byId.pszText, r.pszText);
  // A language no table has: the label is still found, the text is not.
  r = list.FindTextByName("HELLO", "DE");
  EXPECT_EQ(r.pszText, nullptr);
  ASSERT_NE(r.pszLabel, nullptr);
  EXPECT_STREQ(r.pszLabel, "HELLO");
}

TEST(TextData, ReleaseTakesTheTableOutOfItsList) {
  const auto a = MakeTable(1, {"US"}, {{"A", {u"a"}}});
  COrv7TextDataList list;
  {
    COrv7TextData t;
    ASSERT_EQ(t.Load(a.data(), uint32_t(a.size())), 0);
    list.Add(&t);
    EXPECT_EQ(list.GetCount(), 1);
  }
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.FindTextByName("A", "US").pszText, nullptr);
}

TEST(TextData, ListHoldsSixteenTables) {
  const auto a = MakeTable(1, {"US"}, {{"A", {u"a"}}});
  std::vector<COrv7TextData> tables(17);
  COrv7TextDataList list;
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(tables[i].Load(a.data(), uint32_t(a.size())), 0);
    EXPECT_TRUE(list.Add(&tables[i]));
  }
  EXPECT_FALSE(list.Add(&tables[16]));
  EXPECT_FALSE(list.Add(nullptr));
  EXPECT_EQ(list.GetCount(), 16);
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(tables[0].m_pList, nullptr);
}

TEST(TextData, OwnTextsComeAfterLoadedTables) {
  const auto a = MakeTable(3, {"US"}, {{"A", {u"loaded"}}});
  COrv7TextData t;
  ASSERT_EQ(t.Load(a.data(), uint32_t(a.size())), 0);
  COrv7TextDataList list;
  const uint32_t uId = CalcCrc32N("A", 64);
  list.Add(uId, "US", u"own");
  list.Add(77, "JP", u"seven");
  const COrv7TextData* pFrom = nullptr;
  EXPECT_EQ(std::u16string(list.FindTextById(&pFrom, uId, "US")), u"own");
  list.Add(&t);
  EXPECT_EQ(std::u16string(list.FindTextById(&pFrom, uId, "US")), u"loaded");
  EXPECT_EQ(pFrom, &t);
  EXPECT_EQ(std::u16string(list.FindTextById(nullptr, 77, "JP")), u"seven");
  EXPECT_EQ(list.FindTextById(nullptr, 77, "US"), nullptr);
}

TEST(TextData, BadFilesLoadNothing) {
  auto f = MakeTable(1, {"US"}, {{"A", {u"a"}}, {"B", {u"b"}}});
  COrv7TextData t;
  EXPECT_EQ(t.Load(nullptr, 100), -1);
  EXPECT_EQ(t.Load(f.data(), 20), -1);
  auto bad = f;
  bad[0] = 'X';
  EXPECT_EQ(t.Load(bad.data(), uint32_t(bad.size())), -1);
  // An entry record past the file.
  bad = f;
  const uint32_t uEntries = uint32_t(bad[28]) | uint32_t(bad[29]) << 8;
  const uint32_t uPast = uint32_t(bad.size()) - 2;
  std::memcpy(&bad[uEntries], &uPast, 4);
  EXPECT_EQ(t.Load(bad.data(), uint32_t(bad.size())), -1);
  // An index record naming an entry past the count.
  bad = f;
  const uint32_t uIndex = uint32_t(bad[32]) | uint32_t(bad[33]) << 8;
  const uint32_t uNine = 9;
  std::memcpy(&bad[uIndex + 8], &uNine, 4);
  EXPECT_EQ(t.Load(bad.data(), uint32_t(bad.size())), -1);
  EXPECT_FALSE(t.IsLoaded());
  EXPECT_EQ(t.Load(f.data(), uint32_t(f.size())), 0);
  EXPECT_TRUE(t.IsLoaded());
}

TEST(TextData, KindsKeepTheirTypeNumbers) {
  EXPECT_EQ(COrv7TextData().GetType(), 7);
  EXPECT_EQ(COrv7TextDataVexil().GetType(), 8);
  EXPECT_EQ(COrv7TextDataHud().GetType(), 9);
  EXPECT_EQ(COrv7TextDataCredits().GetType(), 11);
}
