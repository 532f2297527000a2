// The marks weapons leave where they hit: up to ten decal definitions at a time, each with a ring
// of 100 marks in the record buffer, drawn every frame as instanced quads by the "Decal" callback.
// The generator factory hands it the decal definitions whose node is not fixed to the camera.
#pragma once
#include <cstddef>
#include <cstdint>

namespace Effector {

struct SBlockRecord;
struct SGeneratorRequest;

class CDecalSystem {
public:
  static constexpr int32_t kSlots = 10;
  static constexpr int32_t kMarks = 100;
  static constexpr int32_t kRecordsPerMark = 3;
  static constexpr int32_t kTargetMission = 8;

  // What the "Decal" callback reads (one per slot and frame half).
  struct SDrawBlock {
    float afZero[4];
    float afColour[4];  // bytes 68 to 70 / 255, 1
    float afWhite[3];
    int32_t nValue;  // the definition's 32-bit value at byte 72
    const uint8_t* pDefinition;
    const SBlockRecord* pMarks;
    int32_t nCount;
    float fTime;
    float afFade[2];
  };
  struct SSlot {
    const uint8_t* pDefinition = nullptr;
    SBlockRecord* pMarks = nullptr;
    int32_t nCount = 0;
    SDrawBlock aBlocks[2] = {};
    uint8_t bWrapped = 0;
  };

  // Takes the slots' mark blocks from the library's record buffer, once.
  CDecalSystem();
  virtual ~CDecalSystem() = default;
  CDecalSystem(const CDecalSystem&) = delete;
  CDecalSystem& operator=(const CDecalSystem&) = delete;

  // Every slot free and the time 0.
  void Reset();
  void Advance(float dt) { m_fTime += dt; }
  // Frees the slots whose definition lies in the block (a definition file that goes).
  void Forget(const uint8_t* pBlock, size_t nSize);
  // A type-30 definition away from the camera: a mark of the weapon the node follows.
  void AddDecal(const SGeneratorRequest& request);
  // One "Decal" draw in layer 1 for each slot with marks, for the current frame half.
  void QueueDraws();
  void QueueSlotDraw(int32_t nSlot, float fTime);
  static void Draw(void* pBlock);

  // The library's two fade values the shader shapes the marks with (0 and 0 until set).
  void SetFadeValues(float a, float b) {
    m_afFade[0] = a;
    m_afFade[1] = b;
  }
  float GetTime() const { return m_fTime; }
  const SSlot& GetSlot(int32_t i) const { return m_aSlots[i]; }
  // Mark i's three records (null without the slot's block).
  const float* GetMark(int32_t nSlot, int32_t nMark) const;

private:
  void AddMark(SSlot& slot, const void* pObject, const void* pNode, float fBirth);
  SSlot m_aSlots[kSlots];
  float m_fTime = 0.0f;
  float m_afFade[2] = {};
};

}  // namespace Effector
