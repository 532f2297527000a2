// Short-lived directional weapon lights (six slots in a ring), each fading in and out, blended
// into one direction and colour for the objects drawn near them.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ArmsLightManager {
public:
  static constexpr int32_t kSlots = 6;
  struct SLight {
    zylib::Vector4 colour = {0.0f, 0.0f, 0.0f, 0.0f};
    zylib::Vector4 vector = {0.0f, 0.0f, 0.0f, 0.0f};
    float fTimer = -1.0f;  // negative: free
    float fDuration = 0.0f;
    float fFadeIn = 0.0f;
    float fWeight = 0.0f;
    int32_t nId = 0;
  };

  COrv7ArmsLightManager() { Reset(); }
  virtual ~COrv7ArmsLightManager() = default;

  void Reset();
  // Writes the slot at the ring index (the oldest light goes) and gives it a new id; true when
  // the ring index wrapped to 0.
  bool AddLight(int32_t* pnId, const zylib::Vector4& vector, const zylib::Vector4& colour, float fDuration,
                float fFadeIn);
  // Replaces the light's vector and colour; an expired light sets the id to 0 and answers false.
  bool UpdateLight(int32_t* pnId, const zylib::Vector4& vector, const zylib::Vector4& colour);
  // Frees every active slot of the id and sets the id to 0.
  void RemoveLight(int32_t* pnId);
  SLight* FindLight(int32_t nId);
  void Update(float fDelta);
  // The blend of the active lights, oldest first: direction towards the light (w 0) and colour
  // (w 0); false (outputs untouched) when none is active.
  bool GetBlend(zylib::Vector4* pDirection, zylib::Vector4* pColour) const;

  // The program-wide id counter's next id (never 0).
  static int32_t NextLightId();

  SLight m_aSlots[kSlots];
  uint32_t m_uRing = 0;
};

// Around one object model draw: while the map exists with its own slot-8 texture and the weapon
// manager exists, an active blend becomes scene light 3 (intensity 1); true when it did. The
// end clears light 3 (zero direction and colour).
bool BeginArmsObjectLight();
void EndArmsObjectLight();

}  // namespace ORV
