// Small services of the networking library: the pluggable allocator, the country-code table,
// the debug sink and its flag word, and the millisecond clocks.
#pragma once
#include <cstddef>
#include <cstdint>

// The seconds clock (32-bit tick count times 0.001) lives with the runtime clocks.
double GetTickSeconds();

namespace KELV {

class IAllocator {
public:
  virtual ~IAllocator() = default;
  virtual void* Allocate(size_t nBytes) = 0;
  virtual void Release(void* pBlock) = 0;
};

// Number of rows of the country table (row 0 is the empty key, "---").
constexpr int kCountryCount = 248;

}  // namespace KELV

// Installs the library's allocator (null removes it); answers the pointer. Not owned.
KELV::IAllocator* KelvSetAllocator(KELV::IAllocator* pAllocator);
KELV::IAllocator* KelvGetAllocator();
// Through the installed allocator; without one, the C heap.
void* KelvAlloc(size_t nBytes);
void KelvFree(void* pBlock);

// Row of the exact two-letter key (no case folding), 0 when none matches.
int KelvCountryIndex(const char* pszKey);
// The three-letter code of the row, "---" outside 0..247; nothing for a null buffer or capacity 0.
void KelvFormatCountry(int nIndex, char* pszBuffer, int nCapacity);

// The library's debug flag word of the current machine (0xFFFF at start).
uint32_t& KelvDebugFlagWord();
inline bool KelvDebugOn(uint32_t nBit) { return (KelvDebugFlagWord() & nBit) != 0; }
// The library's diagnostic sink: accepts every line and writes nothing. Inline, so that a line
// handed to it costs its caller no call and no argument set-up.
inline void KelvLog(const char* /*pszPrefix*/, const char* /*pszFormat*/, ...) {}
// Hands the line to the sink only while its bit is set.
#define KELV_LOG(bit, ...)                                   \
  do {                                                       \
    if (KelvDebugOn(bit)) KelvLog("[net]", __VA_ARGS__);     \
  } while (0)

// 64-bit monotonic milliseconds: what the library's timers and elapsed times read, so they never
// meet the 32-bit wrap. Tick values that go on the wire stay 32-bit (the low word).
uint64_t KelvTickMs64();
// Seconds since a KelvTickMs64 stamp; never negative.
double KelvElapsedSeconds(uint64_t nStartMs);
