// Input: a content pack (DPL index and package data). Mounts it, asks the list
// for every entry and loads the first packages through the package file.
#include <cstdint>
#include <memory>

#include "FuzzLoad.h"
#include "MemoryFolderFile.h"
#include "file/ContentPack.h"
#include "file/dpl/DplList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static ORV::CFileDplSetup* s_pSetup = new ORV::CFileDplSetup;
  static ORV::COrv7FileDpl* s_pDpl = new ORV::COrv7FileDpl;
  ORV::COrv7DplListManager& list = ORV::GetDplList();
  CMemoryFolderFile file(2);
  file.files["pack"].assign(pData, pData + uSize);
  // Loose-file packages list files that are served from the same bytes.
  file.files["target/a.bin"].assign(pData, pData + (uSize < 256 ? uSize : 256));
  if (s_pSetup->MountFile(&file, 600, false) == 0) {
    uint32_t ids[4];
    uint32_t n = 0;
    for (uint32_t k = 0; k < 64 && n < 4; ++k) {
      const uint32_t id = list.GetDplIdByNumber(k);
      if (id != 0) ids[n++] = id;
    }
    for (uint32_t i = 0; i < n; ++i) {
      list.ContainsDpl(ids[i]);
      list.IsDplBusy(ids[i]);
      s_pDpl->Reset();
      CDplPackage node{};
      if (s_pDpl->OpenById(ids[i], &node, 600, false) == 0) FuzzLoadInto(*s_pDpl);
      s_pDpl->Close(false);
    }
  }
  s_pDpl->Reset();
  list.RemoveEntriesOfFile(&file);
  list.ReleaseFile(&file);
  return 0;
}
