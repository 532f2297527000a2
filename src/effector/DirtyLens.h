// The dirty lens: up to ten emitters, started by type-40 definitions, that spawn particles in
// screen space (-1 to 1 on both axes) from the screen edges: lens dirt (first pass) or water drops
// running down the lens (second pass).
#pragma once
#include <cstdint>

namespace Effector {

class CHeap;
struct SBlockRecord;

// What the visibility of a water-drop emitter that follows a weather object reads of the frame.
struct SLensView {
  float fCameraHeight = 0.0f;
  float fObjectCloudHeight = 0.0f;  // cloud parameter word 14
  bool bWeatherObject = false;      // the followed object is a weather object (kind 34)
  bool bViewKindOne = false;        // the camera's view kind is 1 (or the online rule's flag)
  float fIntensity = 0.0f;          // the weather object's intensity
  float fLayerHeight = 0.0f;        // height of the cloud layer the drops fall from
};

// What the lens passes read of the frame; the bridge fills it.
struct SLensFrame {
  float afCamera[3] = {0.0f, 0.0f, 0.0f};  // the camera eye
  float fAspect = 1.0f;                     // the camera set's aspect ratio
  bool bDirtAllowed = true;                 // screen effects allowed and the director's mode not 1
  bool bWaterAllowed = true;                // the director's mode not 1
  bool bViewKindOne = false;                // the camera's view kind is 1 (or the online rule's flag)
  // True with the intensity when the object is a weather object (kind 34).
  bool (*pfnWeatherIntensity)(const void* pObject, float* pIntensity) = nullptr;
};

class CDirtyLens {
public:
  static constexpr int32_t kEmitters = 10;
  static constexpr int32_t kParticleFloats = 8;

  struct SDrawRecord {
    const uint8_t* pDefinition;
    float* pVertices;
    int32_t nCount;
    float fAspect;
  };
  // The draw side of one record (the render thread).
  static void Draw(const SDrawRecord* pRecord);
  struct SEmitter {
    SDrawRecord aDraw[2];
    float afPosition[4];
    const void* pFollow;
    const uint8_t* pDefinition;
    SBlockRecord* pBlock;
    float fElapsed;
    float fDelay;
    int32_t nCapacity;
    int32_t nSpawns;
    int32_t nNext;
    uint8_t bWrapped;
    uint8_t bActive;
  };

  // Particle blocks come from the given heap, or the library's effect heap when null.
  explicit CDirtyLens(CHeap* pHeap = nullptr);
  virtual ~CDirtyLens();
  CDirtyLens(const CDirtyLens&) = delete;
  CDirtyLens& operator=(const CDirtyLens&) = delete;

  // Takes the first free emitter (none free: nothing). pPosition is the started object's position
  // (null without an object); pFollow is kept when the definition's follow flag is above 0.
  // Answers the emitter index or -1.
  int32_t StartEmitter(const uint8_t* pDefinition, const float* pPosition, const void* pFollow, float fDelay);
  void Update(float fDelta);
  // The current frame half's vertices of the active dirt (water-drop flag 0) or water-drop
  // emitters, and their "DirtyLens" or "WaterDrop" draws queued.
  void QueueDirtDraws(const SLensFrame& frame) { QueuePass(false, frame); }
  void QueueWaterDropDraws(const SLensFrame& frame) { QueuePass(true, frame); }
  void ResetAll();
  // Only the emitters that follow no object.
  void ResetUnattached();

  // Vertices of one emitter (x, y, size, rotation, r, g, b, alpha per particle younger than its
  // life) into pOut (room for capacity x 8 floats) with visibility v and distance fade d.
  int32_t FillVertices(const SEmitter& e, float fVisibility, float fFade, float* pOut) const;
  // The visibility factor of an emitter's definition.
  static float Visibility(const uint8_t* pDefinition, bool bFollows, const SLensView& view);

  const SEmitter& GetEmitter(int32_t i) const { return m_aEmitters[i]; }
  const float* GetParticles(const SEmitter& e) const;

private:
  void QueuePass(bool bWater, const SLensFrame& frame);
  void Clear(SEmitter& e);
  void Spawn(SEmitter& e, float* p);
  CHeap* Heap() const;
  CHeap* m_pHeap;
  SEmitter m_aEmitters[kEmitters];
};

}  // namespace Effector
