// Arbitrary bytes as received from a tool: framing, caps and the data-length
// checks must hold for any input. The listener reads every byte it is handed.
#include <cstddef>
#include <cstdint>

#include "app/debug/DataSwapperService.h"

namespace {

class Reader : public ORV::IDataSwapperListener {
public:
  void OnDataMessage(uint32_t, uint32_t, uint32_t, uint32_t, uint16_t, uint32_t, const void* p, uint32_t n) override {
    Touch(p, n);
  }
  void OnRawBlock(uint32_t, const void* p, uint32_t n) override { Touch(p, n); }
  void OnValues(uint32_t a, uint32_t b) override { m_uSum += a ^ b; }
  void OnConnect() override {}
  void OnDisconnect() override {}
  uint32_t m_uSum = 0;

private:
  void Touch(const void* p, uint32_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    uint32_t s = 0;
    for (uint32_t i = 0; i < n; ++i) s += b[i];
    m_uSum += s;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Reader s_reader;
  static ORV::CDataSwapperService* s_pService = [] {
    ORV::CDataSwapperService* p = ORV::CDataSwapperService::GetInstance();
    p->AddListener(&s_reader);
    return p;
  }();
  size_t n = 0;
  ORV::DataSwapParseHeader(data, size, &n);
  ptrdiff_t used = s_pService->ProcessReceived(data, size);
  if (used > static_cast<ptrdiff_t>(size)) __builtin_trap();
  return 0;
}
