// The statistics report built from mutated save records: the input is laid over a written
// record (the CRC fixed so the sub-record readers run) and the report of kind input[0] % 4 is
// built from what was read. Kinds 0 to 2 must parse as JSON with the eleven sections and the
// statistics kinds in their order; kind 3 must be "{}".
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/NameHash.h"
#include "save/SaveProperty.h"
#include "save/platform/StatsReport.h"
#include "save/progression/SavePropertyStats.h"

namespace {
const char* const kSections[] = {"campaign",        "setting",       "aircraft", "skill",          "call-sign",
                                 "unlock",          "stats-kind",    "result-details", "result-airframe",
                                 "result-online",   "session"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::vector<uint8_t> s_written = [] {
    COrv7SaveProperty record;
    std::vector<uint8_t> v(COrv7SaveProperty::kRecordSize);
    uint32_t u = 0;
    record.Write(v.data(), &u);
    return v;
  }();
  std::vector<uint8_t> v = s_written;
  const uint32_t uKind = nSize > 0 ? pData[0] % 4 : 0;
  if (nSize > 1) std::memcpy(v.data() + 20, pData + 1, std::min(nSize - 1, v.size() - 24));
  const uint32_t uCrc = CalcCrc32Buffer(v.data(), static_cast<uint32_t>(v.size() - 4));
  std::memcpy(v.data() + v.size() - 4, &uCrc, 4);
  auto record = std::make_unique<COrv7SaveProperty>();
  uint32_t uOffset = 0;
  record->ReadRecord(v.data(), &uOffset, static_cast<uint32_t>(v.size()), COrv7SaveProperty::kVersion, 1);
  const std::string s = ORV::StatsReport::Build(uKind, *record);
  if (uKind == 3) {
    if (s != "{}") std::abort();
    return 0;
  }
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(s, nullptr, false);
  if (j.is_discarded() || !j.is_object() || j.size() != 11) std::abort();
  size_t i = 0;
  for (auto it = j.begin(); it != j.end(); ++it, ++i)
    if (it.key() != kSections[i]) std::abort();
  const auto& kinds = j["stats-kind"];
  const COrv7SavePropertyStats::KindName* pNames = COrv7SavePropertyStats::GetKindNames();
  i = 0;
  for (auto it = kinds.begin(); it != kinds.end() && i < 47; ++it, ++i)
    if (it.key() != pNames[i].pszName || !it.value().is_number_integer()) std::abort();
  if (i != 47 || kinds.size() != 49) std::abort();
  if (j["result-details"].size() != 36 || j["session"].size() != 19) std::abort();
  return 0;
}
