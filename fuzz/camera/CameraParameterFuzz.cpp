// The camera parameter record (item 5) and the look block (item 14) of any size and content:
// loaded, then every value and block read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/camera/CameraParameter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  const std::vector<uint8_t> item(pData, pData + nSize);  // exact size: reads past it are caught
  const void* p = item.empty() ? nullptr : item.data();
  COrv7CameraParameter* parameter = COrv7CameraParameter::Create();
  parameter->Load(p, nSize);
  parameter->LoadLookBlock(p, nSize);
  float f = 0.0f;
  for (size_t o = 0; o < COrv7CameraParameter::kRecordSize; o += 4) f += parameter->GetFloat(o);
  for (int32_t k = 0; k <= 12; ++k) {
    if (const float* b = parameter->GetLookBlock(k)) f += b[0] + b[1] + b[2] + b[3];
  }
  const float* c = parameter->GetCameraTypeBlock();
  for (int32_t n = 0; n < 6; ++n) f += c[n];
  for (size_t n = 0; n < COrv7CameraParameter::kLookBlockSize / 4; ++n) f += parameter->GetLook()[n];
  volatile float fSink = f;
  (void)fSink;
  COrv7CameraParameter::Destroy();
  return 0;
}
