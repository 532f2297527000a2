// The debris physics manager as the Init worker creates it. No debris body exists yet; the
// manager keeps the debris package it was given.
#pragma once

class COrv7DebrisManager {
public:
  // Creates the manager once; the instance, null before.
  static COrv7DebrisManager* Create();
  static COrv7DebrisManager* GetInstance();
  void SetPackage(const void* pPackage) { m_pPackage = pPackage; }
  const void* GetPackage() const { return m_pPackage; }
  void Setup() {}
  void Reset() {}
  void Release() {}

private:
  const void* m_pPackage = nullptr;
};
