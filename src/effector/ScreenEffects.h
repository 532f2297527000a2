// Full-screen effects driven by generator definitions: the radial blur (kind 25), whose centre and
// strength go to the render passes, and the tone-correction bridge (kind 32), whose three colour
// tables and weight go to the post-processing's tone correction.
#pragma once
#include <cstdint>

namespace Effector {

class CNode;
struct SGeneratorRequest;

class CFullSceneRadialBlur {
public:
  CFullSceneRadialBlur() { Reset(); }
  virtual ~CFullSceneRadialBlur() = default;

  // Ignored while active; a definition whose duration is not above 0 ends at once.
  void Start(const SGeneratorRequest& r);
  void Advance(float fDelta);
  void Reset();
  // While active: this half's record (centre, strength by curve, scale and distance fade from the
  // eye) and the "FullSceneRadialBlur" callback on layer 4.
  void Submit(const float afEye[3]);
  static void Draw(void* pRecord);

  bool IsActive() const { return m_bActive != 0; }
  const float* GetRecord(uint32_t nHalf) const { return m_aafRecord[nHalf & 1]; }
  float GetTime() const { return m_fTime; }

private:
  float m_afCentre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // x, y, z, strength, then the definition's address in the last two words.
  float m_aafRecord[2][6] = {};
  const uint8_t* m_pDefinition = nullptr;
  float m_fDuration = 0.0f;
  float m_fTime = 0.0f;
  float m_fFade = 1.0f;
  uint8_t m_bActive = 0;
};

class CToneCorrectionBridge {
public:
  static constexpr int32_t kEntries = 256;
  struct SSlot {
    float afPosition[4];
    const CNode* pNode;
    const uint8_t* pDefinition;
    float fTime;
    float fDuration;
  };

  CToneCorrectionBridge() { Clear(); }
  virtual ~CToneCorrectionBridge() = default;

  // Slot 1 for a request with the generator flag, else slot 0, when free; then the tables from
  // that slot's definition. A duration that is not above 0 takes no slot.
  void Start(const SGeneratorRequest& r);
  void BuildTables(int32_t nSlot);
  void Advance(float fDelta);
  // The tables and the first active slot's weight to the post-processing, once a frame.
  void Apply(const float afEye[3]);
  float Weight(int32_t nSlot, const float afEye[3]) const;
  void Clear();

  const SSlot& GetSlot(int32_t i) const { return m_aSlots[i & 1]; }
  const uint8_t* GetTables() const { return m_aabTables[0]; }

  // Where Apply hands the tables (red, green, blue runs) and weight: the post-processing unless a
  // test installs its own.
  using BlendFn = void (*)(const uint8_t* pTables, float fWeight);
  static void SetBlendFunction(BlendFn pfn);

private:
  void AdvanceSlot(SSlot& s, float fDelta);
  uint8_t m_aabTables[3][kEntries];
  SSlot m_aSlots[2];
};

}  // namespace Effector
