// The translucent model set: a fixed pool of sort points through which actors hand over model
// slots that must be drawn in depth order with the effects (blended models, ready-made draw
// requests). The object renderer clears it each frame; the effect library sorts and draws it.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "engine/vgpu/SortPoint.h"

namespace ORV {

class COrv7Actor;

class COrv7TranslucentModel : public Effector::CSortPoint {
public:
  enum : int32_t { kActorSlot = 0, kActorSlotAtMatrix = 1, kRequests = 2 };
  COrv7TranslucentModel();
  ~COrv7TranslucentModel() override = default;

  int32_t GetKind() const override { return 4; }
  // Attaches the item to the layered draw callback's sorted models.
  void Submit() override;
  // Sort position, view-space position, depth and enabled flag of the frame.
  void Draw() override;
  // bFlag: apply the light; nValue: 1 pushes a kind-2 item's second request, else its first.
  // Always 0.
  uint8_t Render(uint8_t bFlag, uint32_t nValue) override;

  zylib::Matrix44 m_mtx{};  // kind 1: rotation rows, translation in row 3
  int32_t m_nKind = 0;
  void* m_pFirst = nullptr;   // the actor, or the first draw request
  void* m_pSecond = nullptr;  // the slot index, or the second draw request
  float m_fDepth = 0.0f;      // kind 2
  int32_t m_nView = 0;        // camera index (0 to 4) when added

  COrv7Actor* GetActor() const { return static_cast<COrv7Actor*>(m_pFirst); }
  int32_t GetSlotIndex() const { return static_cast<int32_t>(reinterpret_cast<intptr_t>(m_pSecond)); }
};

// What the object renderer lends the items when they draw (all may be null).
struct STranslucentModelHooks {
  void (*pfnApplyLight)(int32_t nView) = nullptr;     // the light's parameters for the view
  void (*pfnLightSetup)() = nullptr;                  // the renderer's light set-up
  void (*pfnSelectLight)(COrv7Actor* pActor) = nullptr;  // the light state for an actor
};

class COrv7TranslucentModelSet {
public:
  static constexpr int32_t kCapacity = 400;
  explicit COrv7TranslucentModelSet(int32_t nCapacity);
  virtual ~COrv7TranslucentModelSet();
  COrv7TranslucentModelSet(const COrv7TranslucentModelSet&) = delete;
  COrv7TranslucentModelSet& operator=(const COrv7TranslucentModelSet&) = delete;

  // The global set (capacity 400), made once; null before Create.
  static void Create();
  static void Destroy();
  static COrv7TranslucentModelSet* GetInstance();
  static STranslucentModelHooks& Hooks();

  void Clear() { m_nCount = 0; }
  // Each add is dropped while disabled or when count + 1 is not below the capacity.
  void AddModel(COrv7Actor* pActor, int32_t nSlot);
  void AddModelAt(COrv7Actor* pActor, int32_t nSlot, const zylib::Matrix44& mtx);
  void AddRequests(void* pFirst, void* pSecond, float fDepth);

  int32_t GetCount() const { return m_nCount; }
  int32_t GetCapacity() const { return m_nCapacity; }
  COrv7TranslucentModel& GetItem(int32_t i) { return m_pItems[i]; }

  int32_t m_nDisabled = 0;
  int32_t m_nView = 0;

private:
  COrv7TranslucentModel* NextItem();

  COrv7TranslucentModel* m_pItems;
  int32_t m_nCapacity;
  int32_t m_nCount = 0;
};

}  // namespace ORV
