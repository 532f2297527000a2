// Import of an older local save file: the input becomes Documents\VESKO\DRVT\savedata under a
// scratch home folder and is imported into the stand-in's remote storage. The first byte's
// bit 0 lays the rest over a written record, its surplus as the achievement block behind the
// sub-records, and fixes the CRC so the sub-record and block readers run; otherwise the rest
// is the file as it is.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "save/SaveData.h"
#include "save/SaveProperty.h"
#include "steam/sim.h"
#include "steam/sim_storage.h"

namespace {
constexpr uint32_t kBodyEnd = COrv7SaveProperty::kHeaderSize + COrv7SaveProperty::kBodySize;

struct Scratch {
  std::filesystem::path root;
  std::filesystem::path local;
  Scratch() {
    char szTemplate[] = "/tmp/fuzz_import_XXXXXX";
    root = mkdtemp(szTemplate);
    local = root / "Documents" / "VESKO" / "DRVT";
    setenv("HOME", root.c_str(), 1);
    steamsim::SetUserId(0x0110000100000123ull);
    steamsim::SetRemoteRoot((root / "remote").c_str());
    steamsim::SetRemoteQuota(1u << 20);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

const std::vector<uint8_t>& WrittenRecord() {
  static const std::vector<uint8_t> s_written = [] {
    std::vector<uint8_t> v(COrv7SaveProperty::kRecordSize);
    COrv7SaveProperty* pRecord = new COrv7SaveProperty();
    uint32_t u = 0;
    pRecord->Write(v.data(), &u);
    delete pRecord;
    v.resize(kBodyEnd);
    return v;
  }();
  return s_written;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static Scratch s_scratch;
  std::vector<uint8_t> file;
  if (nSize > 0 && (pData[0] & 1) != 0) {
    file = WrittenRecord();
    const size_t nRest = nSize - 1;
    const size_t nOver = nRest < kBodyEnd - 20 ? nRest : kBodyEnd - 20;
    std::memcpy(file.data() + 20, pData + 1, nOver);
    file.insert(file.end(), pData + 1 + nOver, pData + nSize);
    file.resize(file.size() + 4);
    const uint32_t uCrc = CalcCrc32Buffer(file.data(), static_cast<uint32_t>(file.size() - 4));
    std::memcpy(file.data() + file.size() - 4, &uCrc, 4);
  } else if (nSize > 0) {
    file.assign(pData + 1, pData + nSize);
  }
  std::error_code ec;
  std::filesystem::remove_all(s_scratch.local, ec);
  std::filesystem::create_directories(s_scratch.local, ec);
  {
    std::ofstream out(s_scratch.local / "savedata", std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  ORV::ImportLocalSave();
  steamsim::ResetRemoteStorage();
  return 0;
}
