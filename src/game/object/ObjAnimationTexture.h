// The cockpit's attitude indicator: a source texture drawn as one sprite, turned by the bank and
// shifted by the pitch, into a 128 x 128 render target that replaces a texture of the actor's
// slot 1. Told of device resets, it puts the replacement back and draws again.
#pragma once
#include <cstdint>

#include "engine/draw/DeviceLostAware.h"

namespace zylib {
struct Matrix34;
}

namespace ORV {

class COrv7Actor;

class COrv7ObjAnimationTexture : public QX::System::DeviceLostAware {
public:
  struct TextureSet {
    uint32_t uModelTexture;  // the id the render target replaces
    uint32_t uSource;
    uint32_t uThird;
    uint32_t uTarget;  // the render target
  };
  // The attitude indicator's set, then two for other users.
  static const TextureSet kSets[3];
  static constexpr uint32_t kBound = 0x1, kSized = 0x2;
  static constexpr float kTargetSize = 128.0f;

  COrv7ObjAnimationTexture() = default;
  virtual ~COrv7ObjAnimationTexture();
  COrv7ObjAnimationTexture(const COrv7ObjAnimationTexture&) = delete;
  COrv7ObjAnimationTexture& operator=(const COrv7ObjAnimationTexture&) = delete;

  void OnDeviceLost() override {}
  void OnDeviceReset() override;
  // Another actor (or none) must be bound again.
  virtual void SetActor(COrv7Actor* pActor) {
    if (pActor != m_pActor) m_uFlags &= ~kBound;
    m_pActor = pActor;
  }
  virtual void OnHook() {}
  virtual const TextureSet& GetTextureSet() const { return kSets[0]; }

  // Slot 1's texture replaced by the render target (once an actor), the source's size read (once).
  void Bind();
  // The indicator for the locator's rotation (null: level); nothing unless bound and sized. Whether
  // the render target took the draw.
  bool Draw(const zylib::Matrix34* pRotation);

  // Pitch -asin(forward y), bank atan2(right y, up y) (0 when both are below 2^-16), the bank in
  // 1/65536 turns and the vertical shift of the sprite.
  struct Placement {
    float fPitch;
    float fBank;
    int32_t nTurn;
    float fShift;
  };
  Placement Place(const zylib::Matrix34* pRotation) const;

  COrv7Actor* m_pActor = nullptr;
  uint32_t m_uFlags = 0;
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  int32_t m_nDraws = 0;  // draws the render target took

private:
  bool DrawPlacement(const Placement& p);
  Placement m_last = {};
};

}  // namespace ORV
