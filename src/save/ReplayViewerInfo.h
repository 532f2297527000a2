// Holds the image of a saved replay between its load and the end of the replay
// mission.
#pragma once
#include <cstdint>

class COrv7ReplayViewerInfo {
public:
  // Smallest image: the 352-byte settings block and the data header.
  static constexpr int32_t kMinImageSize = 688;
  static constexpr int32_t kSettingsSize = 352;
  // Checks a whole image (settings block and data image) and, when it is sound, applies its
  // settings; false leaves every setting as it was. The replay installs it.
  using ImageCheck = bool (*)(const void* pImage, int32_t nSize);
  static void SetImageCheck(ImageCheck pfn);

  virtual ~COrv7ReplayViewerInfo();

  // Takes a whole replay file read into a program-heap block. True: the
  // instance now owns the block. False: the block stays with the caller.
  bool Load(void* pImage, int32_t nSize);
  // Frees a held image and clears the four fields; a second call does nothing.
  void ReleaseImage();

  const void* GetImage() const { return m_pImage; }
  int32_t GetImageSize() const { return m_nImageSize; }
  const void* GetDataImage() const { return m_pDataImage; }
  int32_t GetDataImageSize() const { return m_nDataImageSize; }

private:
  uint8_t* m_pImage = nullptr;
  uint8_t* m_pDataImage = nullptr;
  int32_t m_nImageSize = 0;
  int32_t m_nDataImageSize = 0;
};

COrv7ReplayViewerInfo& GetReplayViewerInfo();
