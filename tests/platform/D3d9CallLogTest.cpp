// The Direct3D stand-in's call log keeps formats and arguments and writes each line when it is
// read: the lines are those vsnprintf writes into the 512-byte line buffer, and the oldest half
// goes when the log is full.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "d3d9/call_log.h"

namespace {

using d3d9sim_detail::CallLog;

// Writes through the same 512-byte buffer size as the log, so a longer text is cut here to 511
// characters plus the terminator as well.
std::string Printed(const char* pszFormat, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, pszFormat);
  std::vsnprintf(buf, sizeof buf, pszFormat, ap);
  va_end(ap);
  return buf;
}

// CallLog::Add takes a va_list, which ends here on return, so the log must have fetched its
// arguments by then.
void Add(CallLog& log, const char* pszFormat, ...) {
  va_list ap;
  va_start(ap, pszFormat);
  log.Add(pszFormat, ap);
  va_end(ap);
}

TEST(D3d9CallLog, LinesAreWhatThePrintfFamilyWrites) {
  CallLog log(100);
  std::vector<std::string> expected;
  const std::string longText(600, 'x');
  std::string temporary = "Marker name";
// The arguments are expanded twice, once for the log and once for the expected text, so a row must
// not have side effects in them.
#define ROW(...)                              \
  do {                                        \
    Add(log, __VA_ARGS__);                    \
    expected.push_back(Printed(__VA_ARGS__)); \
  } while (0)
  ROW("BeginScene");
  ROW("SetRenderState %u 0x%08X", 16u, 0xDEADBEEFu);
  ROW("DrawIndexedPrimitive %u %d %u %u %u %u", 4u, -7, 0u, 4u, 0u, 2u);
  ROW("SetViewport %u %u %u %u %g %g", 0u, 0u, 1280u, 720u, 0.0, 1.0);
  ROW("Clear flags=%u color=0x%08X z=%g stencil=%u", 7u, 0xFF000000u, 0.25, 0u);
  ROW("Present source=%s dest=%s window=%p dirty=%s", "null", "rect", static_cast<void*>(&log), "null");
  ROW("CreateVertexShader %zu", static_cast<size_t>(123456789012ull));
  ROW("%s 0x%08X %s", "D3DPERF_SetMarker", 0x12345678u, temporary.c_str());
  ROW("wide %ld %lld %lu %llx %5.2f %-6d| %+d %% %c", -5l, -6ll, 7ul, 0xABCull, 3.14159, 42, 9, 'Q');
  ROW("%s", static_cast<const char*>(nullptr));
  ROW("star %*d", 6, 12);  // kept as text
  // "long " and 600 x's already pass 511 characters, so the cut falls among the x's and the tail
  // is lost.
  ROW("long %s tail %u", longText.c_str(), 5u);
#undef ROW
  // Changed before the first read: a log that had kept only the pointer from c_str() could not
  // still give "Marker name".
  temporary.assign("overwritten afterwards");
  EXPECT_EQ(log.Lines(), expected);
  EXPECT_EQ(log.Lines()[11].size(), 511u);
  // The space after 16 ends the number, so 160 would not match.
  EXPECT_EQ(log.CountPrefix("SetRenderState 16 "), 1u);
  EXPECT_EQ(log.CountPrefix("SetRenderState 17"), 0u);
  EXPECT_EQ(log.CountPrefix("D3DPERF_SetMarker 0x1234"), 1u);
  // SetRenderState and SetViewport match; D3DPERF_SetMarker holds "Set" but does not begin with
  // it.
  EXPECT_EQ(log.CountPrefix("Set"), 2u);
  EXPECT_EQ(log.CountPrefix(""), expected.size());
}

TEST(D3d9CallLog, AFullLogDropsItsOldestHalf) {
  CallLog log(10);
  for (unsigned i = 0; i < 10; ++i) Add(log, "call %u %s", i, i % 2 ? "odd" : "even");
  // The eleventh call finds ten lines kept: calls 0 to 4 go, 5 to 9 stay, and the new one makes
  // six.
  Add(log, "call %u %s", 10u, "even");
  std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "call 5 odd");
  EXPECT_EQ(lines.back(), "call 10 even");
  log.clear();
  EXPECT_EQ(log.size(), 0u);
  Add(log, "again");
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"again"});
}

}  // namespace
