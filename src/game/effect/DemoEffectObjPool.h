// The demo effect object pool: 2048 placeholder objects that effects placed in the map data and
// effects of cut-scene objects follow where no game object exists. The Init worker creates it
// right after the effect bridge; it lives until the process ends.
#pragma once
#include <cstdint>

#include "game/object/core/ObjBase.h"

namespace zylib {
struct Matrix34;
}

class COrv7DemoEffectObjPool {
public:
  static constexpr int32_t kEntries = 2048;

  struct SEntry {
    ORV::COrv7Obj obj;  // object kind 33; the effect node follows its current locator
    int32_t nActive = 0;
    int32_t nKey = 0;
    uint8_t bInUse = 0;
  };

  static void Create();
  static void Destroy();
  static COrv7DemoEffectObjPool* GetInstance();

  virtual ~COrv7DemoEffectObjPool();
  COrv7DemoEffectObjPool(const COrv7DemoEffectObjPool&) = delete;
  COrv7DemoEffectObjPool& operator=(const COrv7DemoEffectObjPool&) = delete;

  // A map effect on the first free entry; nothing when every entry is in use.
  void StartEffect(int32_t nNumber, float x, float y, float z, const zylib::Matrix34& rotation, float fStartTime);
  // A cinema effect on the first free entry: its index, or -1.
  int32_t StartKeyed(uint32_t uKey, int32_t nHoldKey, const zylib::Vector4& position, const zylib::Matrix34& rotation,
                     int32_t nSourceKind, float fStartTime);
  bool StartKeyedAt(int32_t nIndex, uint32_t uKey, int32_t nHoldKey, const zylib::Vector4& position,
                    const zylib::Matrix34& rotation, int32_t nSourceKind, float fStartTime);
  void Move(int32_t nIndex, const zylib::Vector4& position, const zylib::Matrix34& rotation);
  int32_t FindByKey(int32_t nKey) const;
  void Deactivate(int32_t nIndex);
  bool IsInUse(int32_t nIndex) const;
  void Release(int32_t nIndex);
  // Every entry, or with bKeepKeyed only those without a key, back to free.
  void ResetAll(bool bKeepKeyed);

  const SEntry* GetEntry(int32_t nIndex) const { return Valid(nIndex) ? &m_pEntries[nIndex] : nullptr; }
  int32_t GetEntryCount() const { return m_nEntries; }

private:
  COrv7DemoEffectObjPool();
  static bool Valid(int32_t n) { return n >= 0 && n < kEntries; }
  int32_t FirstFree() const;
  static void ResetEntry(SEntry& e);
  SEntry* m_pEntries = nullptr;
  int32_t m_nEntries = 0;
};
