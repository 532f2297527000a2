/*
 * Keeps one checked replay image for the process, owning its heap block until the next successful
 * Load, ReleaseImage or destruction.
 */
#include "save/ReplayViewerInfo.h"

#include "core/ProgramHeap.h"

namespace {
COrv7ReplayViewerInfo::ImageCheck g_pfnCheck = nullptr;
}

void COrv7ReplayViewerInfo::SetImageCheck(ImageCheck pfn) { g_pfnCheck = pfn; }

COrv7ReplayViewerInfo::~COrv7ReplayViewerInfo() { ReleaseImage(); }

bool COrv7ReplayViewerInfo::Load(void* pImage, int32_t nSize) {
  if (pImage == nullptr || nSize < kMinImageSize) return false;
  // Without the replay's reader no image can be checked: it is refused.
  if (g_pfnCheck == nullptr || !g_pfnCheck(pImage, nSize)) return false;
  // Comes after both checks, so a refused image leaves the held one in place.
  ReleaseImage();
  m_pImage = static_cast<uint8_t*>(pImage);
  m_nImageSize = nSize;
  m_pDataImage = m_pImage + kSettingsSize;
  // The smallest image, 688 bytes, leaves 336 here.
  m_nDataImageSize = nSize - kSettingsSize;
  return true;
}

void COrv7ReplayViewerInfo::ReleaseImage() {
  if (m_pImage != nullptr) GetProgramHeap().Free(m_pImage);
  m_pImage = nullptr;
  m_pDataImage = nullptr;
  m_nImageSize = 0;
  m_nDataImageSize = 0;
}

COrv7ReplayViewerInfo& GetReplayViewerInfo() {
  // Built on the first call; its destructor frees an image still held at exit.
  static COrv7ReplayViewerInfo s_info;
  return s_info;
}
