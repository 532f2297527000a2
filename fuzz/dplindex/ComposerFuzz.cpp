// Composer readers. ORV_FUZZ_READER 0: the input is a text index (which may
// list itself and a few fixed files); 1: a DFHM file table; 2: a raw FHM
// package; 3: a texture pack. The package is composed, its blocks composed,
// and then loaded through the package file (which walks the files again).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzLoad.h"
#include "MemoryFolderFile.h"
#include "file/dpl/Composer.h"
#include "file/dpl/DplList.h"

#ifndef ORV_FUZZ_READER
#define ORV_FUZZ_READER 0
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static ORV::COrv7FileDpl* s_pDpl = new ORV::COrv7FileDpl;
  static const char* const kMagic[] = {"", "DFHM", "FHM", "QTXR"};
  CMemoryFolderFile files(2);
  std::vector<uint8_t> input(pData, pData + uSize);
  const size_t m = std::strlen(kMagic[ORV_FUZZ_READER]);
  if (m > 0) {
    if (input.size() < m) input.resize(m, 0);
    std::memcpy(input.data(), kMagic[ORV_FUZZ_READER], m);
  }
  files.files["target/in.bin"] = input;
  files.files["target/a.bin"] = std::vector<uint8_t>(100, 1);
  files.files["target/b.txt"] = {'a', '.', 'b', 'i', 'n', '\n', 'i', 'n', '.', 'b', 'i', 'n', ' ', 'L', '\n'};
  std::string text;
  if (ORV_FUZZ_READER == 0) {
    text.assign(input.begin(), input.end());
  } else {
    text = "a.bin\nin.bin 16 Vt\n";
  }
  {
    ORV::CDplIndexComposer c(&files);
    ORV::ComposedIndex r;
    if (c.ParseIndex(text.data(), static_cast<uint32_t>(text.size()), &r) == 0) {
      DplFhmHeader h{};
      std::unique_ptr<ORV::DplBlockWork> work(new ORV::DplBlockWork);
      work->Init();
      c.ComposeBlocks(&h, work.get(), &r);
    }
  }
  ORV::GetDplList().AddFile(&files, nullptr);
  s_pDpl->Reset();
  CDplPackage node{};
  DplFhmHeader h{};
  if (s_pDpl->OpenByPath("root.txt", text.data(), static_cast<uint32_t>(text.size()), nullptr, &node, &h, 2, 600,
                         false) == 0) {
    FuzzLoadInto(*s_pDpl);
  }
  s_pDpl->Close(false);
  s_pDpl->Reset();
  ORV::GetDplList().ReleaseFile(&files);
  return 0;
}
