// The texture set of a UI data item. No texture loader is built yet: a loaded set knows its
// package but no texture, so every lookup gives -1.
#pragma once
#include <cstdint>

class CDplPackage;

class COrv7UITexture {
public:
  // 1 when a package is given (kept), 0 otherwise.
  int32_t Load(const CDplPackage* pPackage, int32_t nArgument);
  // The handle of texture uIndex; 0xFFFFFFFF when unknown.
  uint32_t GetHandle(uint32_t uIndex) const;
  void Release();
  uint32_t GetId() const { return m_uId; }
  bool IsLoaded() const { return m_pPackage != nullptr; }

private:
  const CDplPackage* m_pPackage = nullptr;
  uint32_t m_uId = 0;
};
