#include "save/ReplayViewerInfo.h"

#include "core/ProgramHeap.h"

COrv7ReplayViewerInfo::~COrv7ReplayViewerInfo() { ReleaseImage(); }

bool COrv7ReplayViewerInfo::Load(void* pImage, int32_t nSize) {
  if (pImage == nullptr || nSize < kMinImageSize) return false;
  // The replay settings and data readers are not built yet, so no image can be
  // checked and mapped: every image is refused and stays with the caller.
  return false;
}

void COrv7ReplayViewerInfo::ReleaseImage() {
  if (m_pImage != nullptr) GetProgramHeap().Free(m_pImage);
  m_pImage = nullptr;
  m_pDataImage = nullptr;
  m_nImageSize = 0;
  m_nDataImageSize = 0;
}

COrv7ReplayViewerInfo& GetReplayViewerInfo() {
  static COrv7ReplayViewerInfo s_info;
  return s_info;
}
