#include "game/object/ObjMissionModels.h"

#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "file/dpl/DplPackage.h"
#include "game/mission/MissionModelSet.h"

namespace ORV {
namespace {

constexpr uint32_t kFrameBits = 0x3FFFu;
constexpr uint32_t kTrackBits = 0xC000u;

class CActorInstance final : public IOrv7MissionModelInstance {
public:
  explicit CActorInstance(COrv7Actor* pActor) : m_pActor(pActor) {}
  ~CActorInstance() override { delete m_pActor; }
  CActorInstance(const CActorInstance&) = delete;
  CActorInstance& operator=(const CActorInstance&) = delete;

  void SetPose(const zylib::Matrix44& m) override {
    for (int i = 0; i < 3; ++i) m_pActor->m_mtxRotation.row[i] = m.row[i];
    m_pActor->m_vPosition = m.row[3];
  }
  // The frame in the low bits, the part-animation tracks it sets in the two high ones.
  void SetMotionFrame(uint32_t uFrame) override {
    m_pActor->SetAllTrackFrames(static_cast<float>(uFrame & kFrameBits), uFrame & kTrackBits, -1);
  }
  void UpdateMatrices() override { m_pActor->UpdateMatricesNow(-1); }
  // The actor draws in the renderer's draw pass (the value -1 below), not while it is moved.
  void Draw() override {}
  void PassVector(const zylib::Vector4& v) override { m_pActor->Translate(v); }
  void SetDrawMode(int32_t nMode) override { m_pActor->m_nRenderPassKind = nMode; }
  // -1: the drawn main slots; anything else: the shadow caster pass.
  void PassParameter(int32_t /*nParameter*/, int32_t nValue) override {
    if (nValue == -1) m_pActor->Draw(-1);
    else m_pActor->DrawShadow();
  }

  COrv7Actor* GetActor() const { return m_pActor; }

private:
  COrv7Actor* m_pActor;
};

IOrv7MissionModelInstance* MakeInstance(const void* pPackage, uint32_t uItem, uint32_t uFlags) {
  CDplPackage* pSet =
      pPackage ? static_cast<const CDplPackage*>(pPackage)->GetSubPackage(uItem) : nullptr;
  // An empty item makes no model (an actor without slots would be drawn as nothing).
  if (!pSet || pSet->GetItemCount() == 0) return nullptr;
  COrv7Actor* pActor = nullptr;
  COrv7ActorBuilder::GetInstance().CreateActorFromModelSets(&pActor, pSet, nullptr, nullptr,
                                                            static_cast<int32_t>(uFlags));
  return pActor ? new CActorInstance(pActor) : nullptr;
}

}  // namespace

COrv7Actor* COrv7ObjMissionModels::GetActor(IOrv7MissionModelInstance* pInstance) {
  auto* p = dynamic_cast<CActorInstance*>(pInstance);
  return p ? p->GetActor() : nullptr;
}

void COrv7ObjMissionModels::Install(bool bOn) { COrv7MissionModelSet::SetMaker(bOn ? &MakeInstance : nullptr); }

}  // namespace ORV
