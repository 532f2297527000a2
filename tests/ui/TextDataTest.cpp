// Text tables and the list that searches them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "ui/TextDataList.h"
#include "ui/UiTestTexts.h"

namespace {

using Entry = uitest::TextEntry;

std::vector<uint8_t> MakeTable(uint32_t uPriority, const std::vector<std::string>& languages,
                               const std::vector<Entry>& entries) {
  return uitest::TextTable(uPriority, languages, entries);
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
