// The stream spool over a byte stream cut into arbitrary chunks: the first byte of the input
// seeds the chunk sizes, the rest is the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzTouch.h"
#include "net/KelvNetNode.h"
#include "net/KelvNetSocket.h"
#include "net/KelvNetTCPSpool.h"

namespace {
class ChunkSocket : public KELV::CKelvNetSocket {
public:
  const uint8_t* p = nullptr;
  size_t n = 0;
  uint32_t nSeed = 1;
  int32_t Recv(void* pOut, int32_t nWant) override {
    if (n == 0) return 0;
    nSeed = nSeed * 1103515245u + 12345u;
    const size_t nChunk = std::min<size_t>({n, size_t(nWant), size_t((nSeed >> 16) % 37 + 1)});
    std::memcpy(pOut, p, nChunk);
    p += nChunk;
    n -= nChunk;
    return int32_t(nChunk);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  ChunkSocket sock;
  sock.nSeed = pData[0];
  const int32_t nCapacity = int32_t(pData[1]) * 8;
  sock.p = pData + 2;
  sock.n = nSize - 2;
  KELV::CKelvNetNode node(&sock);
  KELV::CKelvNetTCPSpool spool;
  uint8_t out[2000];
  volatile uint32_t s = 0;
  for (int i = 0; i < 10000; ++i) {
    const int32_t r = spool.Recv(&node, out, nCapacity);
    if (r < 0) break;
    if (r > 0) s = s + FuzzTouch(out, size_t(r));
    if (r == 0 && sock.n == 0) break;
  }
  (void)s;
  return 0;
}
