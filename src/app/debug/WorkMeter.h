// Frame-time work meters for development. Marks are recorded but nothing is
// drawn: the drawing hooks are empty and no game code calls the marking.
#pragma once
#include <cstdint>

namespace zylib {

class CZyDebugWorkMeter {
public:
  static constexpr int kMaxMarks = 64;
  static constexpr int kNameSize = 32;
  static constexpr float kDefaultFrameTime = 1.0f / 60.0f;

  CZyDebugWorkMeter();
  virtual ~CZyDebugWorkMeter() = default;
  // Starts a frame with the name as mark 0; -1 when the name has 32 characters or more.
  virtual int32_t BeginFrame(const char* pszName);
  virtual void BeginMeasure() {}
  virtual void EndMeasure() {}
  virtual void Draw(void* /*pContext*/) {}
  // Seconds: the base reports the target frame time.
  virtual float GetTime();

  void Init(float fTargetFrameTime);
  // Returns the new mark count, -1 when 63 marks exist or the name is too long.
  int32_t Mark(const char* pszName);
  // As Mark without a name, up to 64 marks.
  int32_t MarkUnnamed();
  float GetMarkTime(int32_t nIndex) const;
  const char* GetMarkName(int32_t nIndex) const;
  uint32_t GetMarkColour(int32_t nIndex) const;
  int32_t GetMarkCount() const { return m_nMarkCount; }
  uint32_t GetFrameCount() const { return m_uFrameCount; }
  float GetLastFrameTime() const { return m_fLastFrameTime; }
  float GetAccumulated() const { return m_fAccumulated; }

protected:
  uint32_t m_uFrameCount;
  float m_fTargetFrameTime;
  float m_fAccumulated;
  float m_fLastFrameTime;
  float m_afMarkTime[kMaxMarks];
  char m_aszMarkName[kMaxMarks][kNameSize];
  uint32_t m_auMarkColour[kMaxMarks];  // ARGB
  int32_t m_nMarkCount;
};

}  // namespace zylib

namespace ORV {

class COrv6DebugWorkMeter : public zylib::CZyDebugWorkMeter {
public:
  COrv6DebugWorkMeter();
  float GetTime() override { return 0.0f; }
  // The global clock, in seconds.
  virtual float ReadClock();

  uint32_t m_auReserved[4];
  int32_t m_nWidth;
};

class COrv6DebugWorkMeterManager {
public:
  COrv6DebugWorkMeterManager();
  virtual ~COrv6DebugWorkMeterManager() = default;
  virtual int32_t AddMeter(void* /*pMeter*/, int32_t /*nSlot*/) { return 0; }
  virtual int32_t RemoveMeter(void* /*pMeter*/, int32_t /*nSlot*/) { return 0; }
  virtual void SetVisible(bool /*bVisible*/) {}
  virtual void Update() {}
  virtual void Draw() {}
  virtual float GetScale() { return m_fScale; }

private:
  void* m_apMeters[4];
  float m_fScale;
};

}  // namespace ORV
