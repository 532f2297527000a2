// Input: 2 bytes of output size (1 to 131072), then the compressed segment.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "file/dpl/Decompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 3) return 0;
  const uint32_t uOut = 1 + ((pData[0] | (pData[1] << 8)) * 2u);
  const uint8_t* pIn = pData + 2;
  const uint32_t uIn = static_cast<uint32_t>(uSize - 2);
  static ORV::COrv7Decompress dec;
  std::vector<uint8_t> out(uOut);
  // An exact-size buffer lets the sanitizer see any write past the output.
  std::vector<uint8_t> in(pIn, pIn + uIn);
  const bool bOk = ORV::COrv7Decompress::DecodeAll(dec, out.data(), uOut, in.data(), uIn, ORV_FUZZ_TYPE);
  if (dec.GetOutputPosition() > uOut || dec.GetInputPosition() > uIn) std::abort();
#if ORV_FUZZ_TYPE == 1
  // Whatever zlib decodes completely into the same output size must decode the same here.
  std::vector<uint8_t> ref(uOut);
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return 0;
  z.next_in = in.data();
  z.avail_in = uIn;
  z.next_out = ref.data();
  z.avail_out = uOut;
  const int r = inflate(&z, Z_FINISH);
  const bool bRef = r == Z_STREAM_END && z.total_out == uOut;
  inflateEnd(&z);
  if (bRef && (!bOk || std::memcmp(ref.data(), out.data(), uOut) != 0)) std::abort();
  // The same bytes handed over one at a time (every symbol then takes the byte-at-a-time path)
  // give the same verdict and the same output.
  static ORV::COrv7Decompress slow;
  std::vector<uint8_t> out2(uOut);
  if (!slow.InitDecoder(out2.data(), in.data(), uIn, uOut, 1, ORV_FUZZ_TYPE, 0)) std::abort();
  uint32_t uGiven = 1;
  int32_t rStep = slow.DecodeStep(0);
  while (rStep == 1 || (rStep == 2 && uGiven < uIn)) {
    const uint32_t uMore = rStep == 2 ? 1 : 0;
    uGiven += uMore;
    rStep = slow.DecodeStep(uMore);
  }
  const bool bSlowOk = rStep == 0 && slow.GetOutputPosition() == uOut;
  if (bSlowOk != bOk || (bOk && std::memcmp(out.data(), out2.data(), uOut) != 0)) std::abort();
#else
  (void)bOk;
#endif
  return 0;
}
