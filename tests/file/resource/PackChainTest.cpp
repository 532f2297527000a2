// Packages built the way the demo data build builds them (kdfpack --dpl of a folder tree, the
// pack stored as "datapack.bin" in the split archive "datafile.kdf") and loaded through the
// main-pack mount, the DPL package file, the extractor and a resource group, with no fakes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../FileTestUtil.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/SplitArchive.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"

using namespace ORV;
using namespace filetest;

namespace {

using Bytes = std::vector<uint8_t>;

// Sound-like bytes that the LZ coder cannot shrink, so every full segment is stored.
Bytes Noise(size_t n, uint32_t seed) { return Pattern(n, seed); }

Bytes Text(size_t n) {
  Bytes v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>('a' + (i / 3) % 11);
  return v;
}

class PackChainTest : public ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    SplitArchiveClose();
    GetDplList().Shutdown();
  }
  void TearDown() override {
    if (m_pGroup != nullptr) m_pGroup->ClearGroup(false);
    COrv7ResourceManager::GetRoot().ClearGroup(false);
    FileSystemStop();
    ScratchDir::TearDown();
  }
  // Writes the package folder pkg/ with the items (files 00, 01, ...), packs it as the demo
  // build does, starts the file system (which opens the archive of the current folder) and
  // mounts the archive's pack.
  void BuildAndMount(uint32_t uId, const std::vector<Bytes>& items, const std::string& options = "") {
    for (size_t i = 0; i < items.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "pkg/%02zu", i);
      WriteBytes(name, items[i]);
    }
    char line[128];
    std::snprintf(line, sizeof(line), "packed 0x%08X 19 pkg %s\n", uId, options.c_str());
    WriteBytes("datapack.txt", Bytes(line, line + std::strlen(line)));
    ASSERT_TRUE(Pack("--dpl datapack.bin datapack.txt"));
    ASSERT_TRUE(Pack("datafile.kdf datapack.bin=datapack.bin"));
    FileSystemStart();
    ASSERT_EQ(m_setup.MountMainPack(600, false), 0);
    ASSERT_TRUE(GetDplList().ContainsDpl(uId));
  }
  // Loads the package through a resource group: 1 loaded, -1 failed, 0 still loading (bounded).
  int32_t Load(uint32_t uId) {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    m_pGroup = static_cast<COrv7ResourceManager*>(root.FindResource(root.MakeGroup("PackChain"), false));
    if (m_pGroup == nullptr) return -1;
    m_uKey = m_pGroup->RequestDpl(uId);
    if (m_uKey == 0) return -1;
    m_pGroup->BeginLoad();
    int32_t rc = 0;
    for (int i = 0; i < 20000 && (rc = m_pGroup->UpdateLoad()) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return rc;
  }
  Bytes Item(uint32_t uIndex) const {
    COrv7Resource* r = m_pGroup->FindResource(m_uKey, false);
    if (r == nullptr || !r->IsLoaded()) return {};
    CDplPackage* p = static_cast<COrv7ResourceDpl*>(r)->GetPackage();
    const uint8_t* d = static_cast<const uint8_t*>(p->GetItemData(uIndex));
    return d != nullptr ? Bytes(d, d + p->GetItemSize(uIndex)) : Bytes();
  }

  CFileDplSetup m_setup;
  COrv7ResourceManager* m_pGroup = nullptr;
  ResourceKey m_uKey = 0;
};

}  // namespace

// Items of every size, alone and behind others: stored full segments of the pack writer fall
// across the reader's 512 KiB chunk ends wherever the sizes put them.
TEST_F(PackChainTest, ItemsOfAnySizeLoadWhole) {
  struct Case {
    const char* name;
    std::vector<Bytes> items;
    const char* options;
  };
  const Case cases[] = {
      {"a 398 KB sound bank", {Noise(397618, 1)}, ""},
      {"a 564 KB sound bank", {Noise(564000, 2)}, ""},
      {"a 1 MiB bank, about two reads", {Noise(0x100000 - 64, 3)}, ""},
      {"a 3 MiB bank behind a text item", {Text(70000), Noise(3u << 20, 4)}, ""},
      {"banks between text items, scrambled", {Text(1000), Noise(700000, 5), Text(300000), Noise(900001, 6)}, "key=7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildAndMount(0x5C000019, c.items, c.options);
    ASSERT_EQ(Load(0x5C000019), 1);
    for (uint32_t i = 0; i < c.items.size(); ++i) EXPECT_TRUE(Item(i) == c.items[i]) << "item " << i;
    m_pGroup->ClearGroup(false);
    m_pGroup = nullptr;
    FileSystemStop();
    std::filesystem::remove_all("pkg");
  }
}
