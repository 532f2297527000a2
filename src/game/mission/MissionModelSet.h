// The mission's own model instances (three of item 13 of the mission data package), placed each
// frame from their locators and drawn by the object renderer's passes; the same entries serve the
// destruction physics' pools of randomly varied slots. The object library installs the instance
// maker; without one the entries hold no instance.
#pragma once
#include <cstdint>
#include <vector>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"

namespace ORV {

// A model instance as the set drives it.
class IOrv7MissionModelInstance {
public:
  virtual ~IOrv7MissionModelInstance() = default;
  // Rows 0..2 rotation, row 3 position.
  virtual void SetPose(const zylib::Matrix44& m) = 0;
  virtual void SetMotionFrame(uint32_t uFrame) = 0;
  virtual void UpdateMatrices() = 0;
  virtual void Draw() = 0;
  virtual void PassVector(const zylib::Vector4& v) = 0;
  virtual void SetDrawMode(int32_t nMode) = 0;
  virtual void PassParameter(int32_t nParameter, int32_t nValue) = 0;
};

struct SOrv7MissionModelEntry {
  IOrv7MissionModelInstance* pInstance = nullptr;
  const zylib::Matrix44* pLocator = nullptr;  // rows 0..2 rotation, row 3 position
  uint32_t uWord = 0;                          // the pool index in the physics pools
  uint16_t uActive = 0;
  uint16_t uValue = 0;                         // motion frame, or the variant in the pools
};

class COrv7MissionModelSet {
public:
  static constexpr int32_t kEntries = 3;
  static constexpr uint32_t kModelItem = 13;
  static constexpr uint32_t kCreateFlags = 152;
  static constexpr uint32_t kMotionFlag = 0xC000;

  // The instance of an item of a package with creation flags (null when none is made).
  using Maker = IOrv7MissionModelInstance* (*)(const void* pPackage, uint32_t uItem, uint32_t uFlags);
  static void SetMaker(Maker pfn);

  static COrv7MissionModelSet* GetInstance();
  ~COrv7MissionModelSet();

  void Load(const void* pPackage);
  void Release();
  bool IsLoaded() const { return m_bLoaded; }
  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  SOrv7MissionModelEntry* GetEntry(int32_t n) { return n >= 0 && n < GetCount() ? &m_entries[n] : nullptr; }
  void UpdateAll();
  // Pass 1 stores the camera position as the eye vector, draws and passes the negated eye;
  // pass 2 passes the eye; pass 3 draws in mode 3 with the parameter; pass 4 passes the parameter
  // with -1.
  void DrawPass1(const zylib::Vector4& camera);
  void DrawPass2();
  void DrawPass3(int32_t nParameter);
  void DrawPass4(int32_t nParameter);
  const zylib::Vector4& GetEye() const { return m_vEye; }

  // The physics pools: a pool of a number of entries (made inactive, without instances).
  void SetPool(int32_t nPool, int32_t nEntries);
  void ReleasePools();
  // The first inactive entry of the pool becomes active with a variant; null when all are.
  SOrv7MissionModelEntry* TakeVariantSlot(int32_t nPool);
  void ReturnSlot(SOrv7MissionModelEntry* pEntry);
  // The variant of a random number 0..32767.
  static uint16_t VariantOf(int32_t nRandom);

  // The object renderer's calls (counted): the move to the view is pass 1 with the camera
  // position, the way back pass 2, the shadow pass pass 3 with the view index, the draw pass 4.
  void Translate(const zylib::Vector4& camera) {
    ++m_nTranslations;
    DrawPass1(camera);
  }
  void TranslateBack() {
    ++m_nTranslationsBack;
    DrawPass2();
  }
  void DrawShadow(int32_t nView) {
    ++m_nShadowDraws;
    DrawPass3(nView);
  }
  void Draw() {
    ++m_nDraws;
    DrawPass4(0);
  }

  int32_t GetModelCount() const { return GetCount(); }
  int32_t m_nDraws = 0;
  int32_t m_nShadowDraws = 0;
  int32_t m_nTranslations = 0;
  int32_t m_nTranslationsBack = 0;

private:
  template <class F>
  void ForActive(F f) {
    if (!m_bLoaded) return;
    for (SOrv7MissionModelEntry& e : m_entries)
      if (e.uActive && e.pInstance) f(*e.pInstance, e);
  }

  std::vector<SOrv7MissionModelEntry> m_entries;
  zylib::Vector4 m_vEye{0.0f, 0.0f, 0.0f, 1.0f};
  bool m_bLoaded = false;
  std::vector<std::vector<SOrv7MissionModelEntry>> m_pools;
};

}  // namespace ORV
