// Converting a few hundred kilobytes of Japanese text to Shift-JIS: the engine's table converter
// against iconv's code page 932 converter, from big-endian UTF-16 (one call over the whole text)
// and from UTF-8 (one call a line, as text reaches the converter in practice).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/ShiftJisTable.h"
#include "engine/system/ShiftJisText.h"

namespace {

// The count is a whole multiple of the line length, 2500 lines of 60 units, which the splitting
// into UTF-8 lines relies on.
constexpr size_t kUnits = 150000;  // 300 KB of UTF-16
constexpr size_t kLineUnits = 60;

// The 15-bit linear congruential generator, so the text is the same on every run.
uint32_t g_uSeed = 12345;
// Returns bits 16 to 30 of the state, a value from 0 to 32767, because the low bits of such a
// generator repeat with short periods. The state carries on from call to call, so the order of the
// calls decides the text.
uint32_t Next15() {
  g_uSeed = g_uSeed * 214013u + 2531011u;
  return (g_uSeed >> 16) & 0x7FFF;
}

// Mixed text: ASCII, hiragana, katakana, half-width katakana and kanji from the code table.
std::vector<uint16_t> MakeText() {
  std::vector<uint16_t> kanji;
  // At least one table entry must fall in this range, because the size of the list is the divisor
  // when a kanji is picked below.
  for (const auto& pair : QX::System::g_aShiftJisTable) {
    if (pair.uUtf16 >= 0x4E00 && pair.uUtf16 < 0xA000) kanji.push_back(pair.uUtf16);
  }
  std::vector<uint16_t> text;
  text.reserve(kUnits);
  while (text.size() < kUnits) {
    const uint32_t r = Next15() % 100;
    // Units 59, 119 and so on become newlines, the last unit, 149999, among them. GetInputs stores
    // a line only when it meets a newline, so a tail without one would be missing from the UTF-8
    // input.
    if (text.size() % kLineUnits == kLineUnits - 1) {
      text.push_back('\n');
    } else if (r < 25) {
      text.push_back(static_cast<uint16_t>(0x20 + Next15() % 0x5F));
    } else if (r < 50) {
      // Offsets 0 to 82 give 0x3041 to 0x3093.
      text.push_back(static_cast<uint16_t>(0x3041 + Next15() % 83));
    } else if (r < 60) {
      text.push_back(static_cast<uint16_t>(0x30A1 + Next15() % 86));
    } else if (r < 65) {
      text.push_back(static_cast<uint16_t>(0xFF61 + Next15() % 63));
    } else {
      text.push_back(kanji[Next15() % kanji.size()]);
    }
  }
  return text;
}

struct Inputs {
  std::vector<uint8_t> utf16Be;
  std::vector<std::string> utf8Lines;
  size_t nUtf8Bytes = 0;
};

const Inputs& GetInputs() {
  // Built once, on the first call. The benchmarks call it ahead of their timed loops, so making
  // the text is not measured.
  static const Inputs inputs = [] {
    Inputs in;
    const std::vector<uint16_t> text = MakeText();
    std::string line;
    for (uint16_t u : text) {
      in.utf16Be.push_back(static_cast<uint8_t>(u >> 8));
      in.utf16Be.push_back(static_cast<uint8_t>(u));
      if (u < 0x80) {
        line += static_cast<char>(u);
      } else if (u < 0x800) {
        line += static_cast<char>(0xC0 | (u >> 6));
        line += static_cast<char>(0x80 | (u & 0x3F));
      } else {
        // Three bytes are the longest form needed, as MakeText yields no surrogates: 0x3041
        // becomes E3 81 81.
        line += static_cast<char>(0xE0 | (u >> 12));
        line += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        line += static_cast<char>(0x80 | (u & 0x3F));
      }
      if (u == '\n') {
        // The size has to be read before the move below empties the string of its known content.
        in.nUtf8Bytes += line.size();
        in.utf8Lines.push_back(std::move(line));
        // A moved-from string has an unspecified value, so it is cleared before the next line is
        // built in it.
        line.clear();
      }
    }
    return in;
  }();
  return inputs;
}

size_t IconvAll(iconv_t cd, const void* pIn, size_t nIn, char* pOut, size_t nOutSize) {
  // Null buffers put the descriptor back in its initial state, so nothing carries over from the
  // previous conversion.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* pSrc = const_cast<char*>(static_cast<const char*>(pIn));
  char* pDst = pOut;
  size_t nLeft = nOutSize;
  // iconv advances both pointers and lowers both counts. The bytes written are therefore the
  // distance pDst has moved, and an early stop shows only as a smaller result.
  iconv(cd, &pSrc, &nIn, &pDst, &nLeft);
  return static_cast<size_t>(pDst - pOut);
}

void BM_Utf16ToShiftJis_Table(benchmark::State& state) {
  const Inputs& in = GetInputs();
  // Shift-JIS takes at most two bytes for a UTF-16 unit, so a buffer as large as the input is
  // enough.
  std::vector<char> out(in.utf16Be.size() + 16);
  size_t n = 0;
  for (auto _ : state) {
    n = QxTextUtf16BigEndianToShiftJis(out.data(), out.size(),
                                       reinterpret_cast<const char16_t*>(in.utf16Be.data()), in.utf16Be.size());
    benchmark::DoNotOptimize(n);
  }
  // With 300,000 input bytes this trips when n is below 75,000.
  if (n * 2 < in.utf16Be.size() / 2) state.SkipWithError("conversion stopped early");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.utf16Be.size()));
}

void BM_Utf16ToShiftJis_Iconv(benchmark::State& state) {
  const Inputs& in = GetInputs();
  iconv_t cd = iconv_open("CP932", "UTF-16BE");
  // iconv_open reports failure as -1 cast to the handle type, not as null.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv has no CP932");
    return;
  }
  std::vector<char> out(in.utf16Be.size() + 16);
  for (auto _ : state) {
    benchmark::DoNotOptimize(IconvAll(cd, in.utf16Be.data(), in.utf16Be.size(), out.data(), out.size()));
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.utf16Be.size()));
}

void BM_Utf8LinesToShiftJis_Table(benchmark::State& state) {
  const Inputs& in = GetInputs();
  // A line has 60 units, so it needs at most 120 bytes of Shift-JIS.
  char out[512];
  for (auto _ : state) {
    for (const std::string& line : in.utf8Lines) {
      benchmark::DoNotOptimize(QxTextUtf8ToShiftJis(out, sizeof(out), line.data(), line.size()));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.nUtf8Bytes));
}

void BM_Utf8LinesToShiftJis_Iconv(benchmark::State& state) {
  const Inputs& in = GetInputs();
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv has no CP932");
    return;
  }
  char out[512];
  for (auto _ : state) {
    for (const std::string& line : in.utf8Lines) {
      benchmark::DoNotOptimize(IconvAll(cd, line.data(), line.size(), out, sizeof(out)));
    }
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.nUtf8Bytes));
}

}  // namespace

BENCHMARK(BM_Utf16ToShiftJis_Table)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Utf16ToShiftJis_Iconv)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Utf8LinesToShiftJis_Table)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Utf8LinesToShiftJis_Iconv)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
