// The save and replay files as the storage requests read them from the remote storage stand-in.
// Byte 0 picks the file: bit 0 clear, the save file, made of a written record with the rest of
// the input laid over it from byte 20 (bit 1 set: the CRC then fixed, so the sub-record readers
// run); bit 0 set, a replay file of the rest of the input. The request's result is one the
// storage code gives, the running record's own reader agrees with the save load, and no
// program-heap block outlives the request (a taken replay once the viewer lets it go).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppFuzzFolder.h"
#include "core/NameHash.h"
#include "core/ProgramHeap.h"
#include "save/Property.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveData.h"
#include "save/SaveProperty.h"
#include "steam/remote_storage.h"
#include "steam/sim.h"
#include "steam/sim_storage.h"

namespace {

constexpr uint64_t kUserId = 0x0110000100000123ull;

const std::vector<uint8_t>& Template() {
  static const std::vector<uint8_t> s_v = [] {
    std::vector<uint8_t> v(COrv7SaveProperty::kRecordSize);
    COrv7SaveProperty record;
    uint32_t u = 0;
    record.Write(v.data(), &u);
    return v;
  }();
  return s_v;
}

void Run(const uint8_t* pData, size_t nSize, bool bCheckHeap);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  appfuzz::MakeHome();
  steamsim::SetUserId(kUserId);
  steamsim::SetRemoteRoot((appfuzz::Home() + "/remote").c_str());
  steamsim::SetRemoteQuota(1u << 24);
  // Once through both files: what the first use of the save record sets up stays.
  const uint8_t abSave[] = {2}, abReplay[] = {1, 0};
  Run(abSave, sizeof(abSave), false);
  Run(abReplay, sizeof(abReplay), false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1 || nSize > (1u << 18)) return 0;
  Run(pData, nSize, true);
  return 0;
}

namespace {

void Run(const uint8_t* pData, size_t nSize, bool bCheckHeap) {
  const uint8_t mode = pData[0];
  ORV::CFileSaveData file;
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  const int32_t nHeapBefore = GetProgramHeap().GetBytesInUse();
  if ((mode & 1) == 0) {
    std::vector<uint8_t> v = Template();
    const size_t n = nSize - 1 < v.size() - 20 ? nSize - 1 : v.size() - 20;
    std::memcpy(v.data() + 20, pData + 1, n);
    if (mode & 2) {
      const uint32_t uCrc = CalcCrc32Buffer(v.data(), static_cast<uint32_t>(v.size() - 4));
      std::memcpy(v.data() + v.size() - 4, &uCrc, 4);
    }
    const std::string name = "savedata_" + std::to_string(kUserId);
    if (!pStorage->FileWrite(name.c_str(), v.data(), static_cast<int32_t>(v.size()))) std::abort();
    GetSaveRecord().Reset();
    const ORV::FileResult r = file.LoadSave(0, 400, false);
    if (r != 0 && r != ORV::kFileCorrupt) std::abort();
    GetSaveRecord().Reset();
    COrv7Property property;
    const bool bRead = property.ReadSaveData(v.data(), static_cast<uint32_t>(v.size()));
    if (bRead != (r == 0)) std::abort();
    GetSaveRecord().Reset();
  } else {
    const std::vector<uint8_t> replay(pData + 1, pData + nSize);
    if (!pStorage->FileWrite("Rdata", replay.data(), static_cast<int32_t>(replay.size()))) std::abort();
    const ORV::FileResult r = file.LoadReplay(0, "Rdata", 400, false);
    if (r != 0 && r != ORV::kFileCorrupt && r != ORV::kFileFailure) std::abort();
    if (r == 0 && GetReplayViewerInfo().GetImageSize() != static_cast<int32_t>(replay.size())) std::abort();
    GetReplayViewerInfo().ReleaseImage();
  }
  if (bCheckHeap && GetProgramHeap().GetBytesInUse() != nHeapBefore) std::abort();
}

}  // namespace
