// Input: a flags byte, then item 0 (a 16-bit length and its bytes), item 1 likewise, and with
// flag bit 0 a nested package at index 2 whose item 0 is the rest. The package is loaded as a
// UI movie data item; one that loads is checked against its item and played by a movie list
// for two steps.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/UIMemory.h"
#include "ui/UITexture.h"
#include "ui/VexilAlloc.h"
#include "ui/VexilData.h"
#include "ui/VexilMovie.h"
#include "ui/VexilMovieMovie.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  std::vector<uint8_t> Take(size_t k) {
    if (k > n) k = n;
    std::vector<uint8_t> v(p, p + k);
    p += k;
    n -= k;
    return v;
  }
  size_t Length() {
    if (n < 2) return n;
    const size_t k = size_t(p[0]) | size_t(p[1]) << 8;
    p += 2;
    n -= 2;
    return k;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bInit = [] {
    COrv7UIMemory::Initialize();
    return true;
  }();
  (void)s_bInit;
  if (uSize < 1) return 0;
  Reader r{pData + 1, uSize - 1};
  const uint8_t uFlags = pData[0];
  ORV::DplBuildItem root;
  root.bPackage = true;
  std::vector<uint8_t> header = r.Take(r.Length());
  // Flag bit 1 plays the test movie as item 1.
  std::vector<uint8_t> movie = (uFlags & 2) ? vexilfuzz::MovieBytes() : r.Take(r.Length());
  root.children.push_back(vexilfuzz::DataItem(header));
  root.children.push_back(vexilfuzz::DataItem(movie));
  if (uFlags & 1) {
    ORV::DplBuildItem sub;
    sub.bPackage = true;
    sub.children.push_back(vexilfuzz::DataItem(r.Take(r.n)));
    root.children.push_back(sub);
  }
  vexilfuzz::LoadedPackage pkg(root);
  if (!pkg.ok) return 0;
  const CDplPackage& node = pkg.node;

  COrv7UITextureIDManager::Get().Reset();
  COrv7UIMemory::Reset();
  {
    COrv7VexilData data;
    const int32_t nResult = data.Load(&node, -1);
    if (nResult != 0 && nResult != 1) std::abort();
    const bool bTagged = header.size() >= COrv7VexilData::kHeaderSize && std::memcmp(header.data(), "VXR ", 4) == 0;
    if (nResult == 0) {
      if (!bTagged) std::abort();
      uint32_t uItem = 0;
      std::memcpy(&uItem, header.data() + 16, 4);
      const uint8_t* pItem = static_cast<const uint8_t*>(node.GetItemData(uItem));
      if (!pItem || data.GetMovieBytes() != pItem || data.GetMovieSize() != node.GetItemSize(uItem)) std::abort();
      COrv7VexilMovieList list(GetUIMemoryBinding());
      const int32_t nId = list.Create(&data, 1, 0, nullptr);
      list.StepAll();
      list.ForceCloseAll(3);
      list.Close(nId);
      list.StepAll();
      if (list.GetCount() != 0) std::abort();
    } else if (data.GetMovieBytes()) {
      std::abort();
    }
    data.Release();
  }
  if (COrv7UITextureIDManager::Get().GetFreeTextureCount() != COrv7UITextureIDManager::kTextureCapacity) std::abort();
  return 0;
}
