// Input: a cut file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/cinematics/CutReader.h"

namespace ic = QX::FW::IngameCinematics;

namespace {
// Volatile, so the compiler must keep the reads that feed it.
volatile uint8_t g_uSink;

void Touch(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) g_uSink = g_uSink ^ p[i];
}
void TouchName(const char* p) {
  if (p) Touch(reinterpret_cast<const uint8_t*>(p), std::strlen(p));
}
void TouchNames(const std::vector<ic::NameEntry>& table) {
  for (const ic::NameEntry& e : table) TouchName(e.Name);
}
// Walks the list by its count, not until Step fails, so a count larger than the reachable records
// aborts. With Count 3, Step may return false only at i == 2. Rewinding at both ends makes the
// walk independent of where the cursor stood and leaves it at the start.
void TouchList(ic::RecordCursor& c) {
  c.Rewind();
  for (uint32_t i = 0; i < c.Count; ++i) {
    if (!c.Current) std::abort();
    Touch(c.Payload(), c.Size());
    const bool bStepped = c.Step();
    if (!bStepped && i + 1 < c.Count) std::abort();  // counted, yet unreachable
  }
  c.Rewind();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  ic::CutReader r;
  if (r.Read(pData, nSize)) {
    TouchName(r.CutName);
    TouchNames(r.InstanceNames);
    TouchNames(r.InstanceKindNames);
    TouchNames(r.ParameterNames);
    TouchNames(r.ObjectNames);
    TouchList(r.Instances);
    TouchList(r.Parameters);
    TouchList(r.Records);
  }
  ic::CutPreRead pre;
  // Runs whether or not Read took the file, since the two entry points parse the same bytes
  // separately.
  if (ic::PreReadCut(pData, nSize, true, &pre))
    for (const std::string& s : pre.InstanceNames) TouchName(s.c_str());
  return 0;
}
