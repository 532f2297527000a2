// The offline result mode's ReadStatsSwitch on the statistics switch's first item, handed over in
// a buffer of exactly its size (an empty input stands for a package without items): the digit
// '1' or '2' queues network error 84 or 85 and waits for its dialog (step 16), anything else
// allows the upload (step 10); the error queue never holds more than the one code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/modes/ModeOfflineResult.h"
#include "online/NetworkError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::unique_ptr<uint8_t[]> item(nSize ? new uint8_t[nSize] : nullptr);
  if (nSize) std::memcpy(item.get(), pData, nSize);
  auto mode = std::make_unique<COrv7ModeOfflineResult>();
  mode->m_bUploadAllowed = 0;
  mode->m_nStatsStep = 0;
  COrv7NetworkError::Destroy();
  mode->ReadStatsSwitch(item.get(), static_cast<uint32_t>(nSize));
  const bool bRefused = nSize && (pData[0] == '1' || pData[0] == '2');
  const COrv7NetworkError* pErrors = COrv7NetworkError::GetInstance();
  if (bRefused) {
    if (mode->m_nStatsStep != 16 || mode->m_bUploadAllowed != 0) std::abort();
    if (!pErrors || pErrors->GetQueuedCount() != 1 || !pErrors->IsQueued(pData[0] == '1' ? 84 : 85)) std::abort();
  } else {
    if (mode->m_nStatsStep != 10 || mode->m_bUploadAllowed != 1) std::abort();
    if (pErrors && pErrors->GetQueuedCount() != 0) std::abort();
  }
  COrv7NetworkError::Destroy();
  return 0;
}
