/*
 * Checks the resource base object, the table that leads from a key back to its text, and the
 * functions that make keys. A key is the CRC-32 of a text, and some makers also record that text
 * for FindResourceName. The name table and the DPL list are shared by the whole process, so the
 * tests clear them before they rely on their contents.
 */
#include "file/resource/Resource.h"

#include <gtest/gtest.h>

#include <string>

#include "../DplTestPack.h"
#include "../MemoryFolderFile.h"
#include "file/ContentPack.h"
#include "file/dpl/DplList.h"

using namespace ORV;

namespace {

TEST(ResourceTest, FreshResourceAndReferenceCounting) {
  COrv7Resource r;
  EXPECT_EQ(r.GetKey(), 0u);
  EXPECT_EQ(r.GetKind(), kResourceKindNone);
  EXPECT_FALSE(r.IsLoaded());
  EXPECT_FALSE(r.IsLoadRequested());
  EXPECT_EQ(r.GetOwner(), nullptr);
  // The count does not stop at zero: it goes to -1, two AddRef calls bring it to 1, and the next
  // Release therefore returns 1.
  EXPECT_EQ(r.Release(), 0);  // the count before the decrement
  EXPECT_EQ(r.GetRefCount(), -1);
  r.AddRef();
  r.AddRef();
  EXPECT_EQ(r.Release(), 1);
  r.ResetRefCount();
  EXPECT_EQ(r.GetRefCount(), 0);
  r.MarkLoaded(0);  // the argument is ignored
  EXPECT_TRUE(r.IsLoaded());
  COrv7ResourceLoader l;
  EXPECT_EQ(l.Step(), kLoadBusy);
  EXPECT_EQ(l.Cancel(), 1);
}

TEST(ResourceTest, NameTableKeepsTheFirstTextAndCutsLongOnes) {
  ClearResourceNames();
  RecordResourceName(7, "first");
  RecordResourceName(7, "second");
  EXPECT_STREQ(FindResourceName(7), "first");
  RecordResourceName(0, "never");
  EXPECT_EQ(FindResourceName(0), nullptr);
  const std::string sLong(600, 'x');
  RecordResourceName(8, sLong.c_str());
  // 511 characters and the terminating zero make 512 bytes.
  EXPECT_EQ(std::string(FindResourceName(8)), sLong.substr(0, 511));
  EXPECT_EQ(FindResourceName(9), nullptr);
}

TEST(ResourceTest, TheEntryAfterTheLastOverwritesEntryZero) {
  ClearResourceNames();
  // Fills the table exactly, with key k in entry k - 1. The next two new keys therefore push out
  // keys 1 and 2, in that order.
  for (uint32_t k = 1; k <= kResourceNameEntries; ++k) RecordResourceName(k, std::to_string(k).c_str());
  EXPECT_STREQ(FindResourceName(1), "1");
  RecordResourceName(5000, "new");  // the 1025th
  EXPECT_EQ(FindResourceName(1), nullptr);
  EXPECT_STREQ(FindResourceName(5000), "new");
  EXPECT_STREQ(FindResourceName(2), "2");
  RecordResourceName(5001, "newer");
  EXPECT_EQ(FindResourceName(2), nullptr);
}

TEST(ResourceTest, KeysHashTheirTexts) {
  ClearResourceNames();
  // bRecorded tells whether the maker also stores its text; group and texture keys are only
  // hashed. The numbers look like printf's %#08x: the prefix counts towards the eight characters,
  // and zero gets no prefix.
  const struct {
    ResourceKey uKey;
    const char* pszText;
    bool bRecorded;
  } kCases[] = {
      {MakeGroupKey("Mission"), "ResourceManager::Mission", false},
      {MakeDplResourceKey(0x1234), "DPL::[0x001234]", true},
      {MakeDplResourceKey(0), "DPL::[00000000]", true},
      {MakeDplResourceKey(0x0AC178BD), "DPL::[0xac178bd]", true},
      {MakeDplTextResourceKey("common"), "DPL::[common]", true},
      {MakeTextureResourceKey(48), "qxTexture::[0x30]", false},
      {RegisterResourceName("sound bank"), "sound bank", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.uKey, CalcCrc32(c.pszText)) << c.pszText;
    const char* pszFound = FindResourceName(c.uKey);
    if (c.bRecorded) {
      ASSERT_NE(pszFound, nullptr) << c.pszText;
      EXPECT_STREQ(pszFound, c.pszText);
    } else {
      EXPECT_EQ(pszFound, nullptr) << c.pszText;
    }
  }
  EXPECT_EQ(MakeDplResourceKey(0x1234), MakeDplResourceKey(0x1234));
  EXPECT_EQ(MakeDplNameResourceKey("pkg"), MakeDplResourceKey(CalcCrc32N("pkg", 128)));
  // The length is given, so the zero byte inside the buffer is hashed too instead of ending the
  // text.
  EXPECT_EQ(HashResourceBuffer("a\0b", 3), CalcCrc32Buffer("a\0b", 3));
}

TEST(ResourceTest, ListKeysUseTheDplListsIdOfTheNumber) {
  GetDplList().Shutdown();
  ASSERT_TRUE(GetDplList().CreateFilePool());
  CFileDplSetup setup;
  CMemoryFolderFile file{kFileKindIO};
  file.files["pack"] = BuildDplIndex({Pkg(0x5000, 9, 0), Pkg(0x5001, 13, 0)});
  ASSERT_EQ(setup.MountFile(&file, 600, false), 0);
  EXPECT_EQ(MakeDplListResourceKey(9), MakeDplResourceKey(0x5000));
  EXPECT_EQ(MakeDplListResourceKey(13), MakeDplResourceKey(0x5001));
  EXPECT_EQ(MakeDplListResourceKey(14), MakeDplResourceKey(0));  // not listed
  // The file is a local object, so its entries and the list's hold on it go before it does.
  GetDplList().RemoveEntriesOfFile(&file);
  GetDplList().ReleaseFile(&file);
  GetDplList().Shutdown();
}

}  // namespace
