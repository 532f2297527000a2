// The camera tuning values: a 904-byte parameter record (item 5 of the start-up data) and a
// 108-byte look block (game resource item 14), with their defaults. Focal lengths and degrees in
// the record are converted once when it is loaded.
#pragma once
#include <cstddef>
#include <cstdint>

class COrv7CameraParameter {
public:
  static constexpr size_t kRecordSize = 904;
  static constexpr size_t kLookBlockSize = 108;
  static constexpr int32_t kCameraTypeSetting = 110;

  // Creates the singleton with the defaults (nothing when it exists) and returns it.
  static COrv7CameraParameter* Create();
  static COrv7CameraParameter* GetInstance();
  static void Destroy();

  virtual ~COrv7CameraParameter() = default;

  // Copies a whole record and converts its units; a null or short record keeps what is held.
  void Load(const void* pRecord, size_t uSize);
  // Copies a whole look block, sets its last two floats to 0.5 and converts its focal length; a
  // null or short block keeps what is held.
  void LoadLookBlock(const void* pBlock, size_t uSize);

  // Look-rate block of a kind 1 to 11 (four floats), null for any other kind.
  const float* GetLookBlock(int32_t nKind) const;
  // The six floats of the current camera type: record offset 516 when setting 110 is 0, else 540.
  const float* GetCameraTypeBlock() const;
  // The record's float at a byte offset (multiple of 4, inside the record), 0 otherwise.
  float GetFloat(size_t uOffset) const;
  int32_t GetInt(size_t uOffset) const;
  const float* GetLook() const { return m_afLook; }

  float m_fPlayerValue = 0.4f;
  float m_fRelayTravelTime = 2.0f;
  // The current frame word: the chase view's zoom time at 30 a second.
  int32_t m_nFrameWord = 0;
  // The bail-out's drag and ejection speed (nothing loads them yet).
  float m_fBailoutDrag = 0.0f;
  float m_fBailoutEjectionSpeed = 0.0f;

private:
  COrv7CameraParameter();

  float m_afRecord[kRecordSize / 4];  // ints kept as their bytes
  uint32_t m_auReserved[2] = {};
  float m_afLook[kLookBlockSize / 4];
};
