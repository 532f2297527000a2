#include "ui/UITexture.h"

int32_t COrv7UITexture::Load(const CDplPackage* pPackage, int32_t) {
  m_pPackage = pPackage;
  return pPackage ? 1 : 0;
}

uint32_t COrv7UITexture::GetHandle(uint32_t) const { return 0xFFFFFFFFu; }

void COrv7UITexture::Release() { m_pPackage = nullptr; }
