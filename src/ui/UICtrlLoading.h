// Controller 3, the loading screen: the loading movie, the status icon and up to three
// background images from the loading-image table, loaded on demand and cross-faded by the movie
// through texture replacement.
#pragma once
#include <cstdint>

#include "ui/UICtrl.h"
#include "ui/UITexture.h"
#include "ui/VexilRenderer.h"

namespace ORV {
class COrv7ResourceManager;
}

// The two images the loading movie shows, "img1" and "img2".
class COrv7VexilTexReplaceLoading : public COrv7VexilTexReplace {
public:
  struct SImage {
    int32_t anRect[4] = {};
    int32_t nTexture = -1;
  };
  // The named image's rectangle and texture; 1 when it has a texture.
  int32_t GetReplacement(const char* pszName, SOrv7VexilTexRef* pRef) override;
  void Clear();
  SImage m_aImage[2];
};

// The loading-image table as it lies in the common UI data: "LII", a zero byte, the count and
// 12-byte entries (category mask, image package, image value). The count is cut to what the
// item holds.
class COrv7LoadingImageTable {
public:
  struct SEntry {
    uint32_t uMask;
    uint32_t uPackage;
    int32_t nValue;
  };
  // False (and empty) when the bytes are no table.
  bool Attach(const void* pData, uint32_t uBytes);
  uint32_t GetCount() const { return m_uCount; }
  // Entry n; false outside the table.
  bool Get(uint32_t n, SEntry* pOut) const;
  bool IsAttached() const { return m_pData != nullptr; }

private:
  const uint8_t* m_pData = nullptr;
  uint32_t m_uCount = 0;
};

class COrv7UICtrlLoading : public COrv7UICtrl {
public:
  static constexpr int32_t kMovieDataId = 100300;
  static constexpr uint32_t kTableDpl = 0xDEC73B58u;
  static constexpr int32_t kSlots = 3;
  static constexpr int32_t kIcon = 2;
  static constexpr uint32_t kMaxCandidates = 1024;
  static constexpr int32_t kAircraftSelect = 0x10000;
  static constexpr int32_t kSequence = 0x20000;

  struct SSlot {
    int32_t nImage = -1;
    uint32_t uKey = 0;
    int32_t nValue = 0;
    COrv7UITexture texture;
    int32_t nCategory = 0;
    int32_t nPosition = 0;
  };

  COrv7UICtrlLoading() : COrv7UICtrl(3) {}
  ~COrv7UICtrlLoading() override;
  void SetCtrlId() override { m_nId = 3; }
  void OnMovieMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                      const SUIMovieValue* pArgs) override;
  void Close() override;
  void Update() override;
  void RequestClose() override;
  int32_t IsReleasable(int32_t nForce) override;

  int32_t Start(int32_t nKind, int32_t nParameter);
  void Finish() { RequestClose(); }
  // 0 when the images moved on, 1 when nothing changed.
  int32_t AdvanceImage();

  // The table bytes of tests and of the game's own look-up (null finds it in the common data).
  void SetImageTable(const void* pData, uint32_t uBytes);
  // Seconds the timers run on; null restores the global clock.
  using ClockFn = double (*)();
  static void SetClock(ClockFn pfn);
  // The program-wide positions of the five sequence categories: where the next screen starts.
  static int32_t GetSequencePosition(int32_t nCategory);
  static void ResetSequence();

  int32_t GetKind() const { return m_nKind; }
  int32_t GetStep() const { return m_nStep; }
  int32_t GetCurrentImage() const { return m_nCurrent; }
  const SSlot& GetSlot(int32_t n) const { return m_aSlot[n >= 0 && n < kSlots ? n : 0]; }
  uint32_t GetMovie() const { return m_uMovie; }
  COrv7VexilTexReplaceLoading& GetReplacement() { return m_replace; }

  // Fills the slots for the parameter (kind 4 requests no package); tests call it directly.
  void SelectImages(int32_t nParameter);

private:
  COrv7UIManager& Ui();
  bool FindTable();
  bool ShowMovie();
  void SetIcon(bool bShow);
  // The loader's and the closer's step sequences; true when done.
  bool RunLoader();
  bool RunCloser();
  // Steps 1 and 2 of both runs: waits out the frames, then drops the images; true at step 3.
  bool WaitThenUnload();
  // False while the group's loads cannot be cancelled yet.
  bool UnloadImages();
  void ReleaseSlots();
  void CreateTextures();
  ORV::COrv7ResourceManager* Group();
  bool FillSlot(SSlot& slot, uint32_t uEntry, bool bRequest);
  void TakeRect(const SSlot& slot, COrv7VexilTexReplaceLoading::SImage& image) const;
  double Now() const;
  void Report(const SSlot& slot);

  uint32_t m_uMovie = 0;
  SSlot m_aSlot[kSlots];
  COrv7LoadingImageTable m_table;
  int32_t m_nCurrent = -1;
  int32_t m_nHighest = -1;
  int32_t m_nKind = 0;
  int32_t m_nParameter = 0;
  int32_t m_nStep = 0;
  float m_fStart = 0.0f;
  COrv7VexilTexReplaceLoading m_replace;
  ORV::COrv7ResourceManager* m_pGroup = nullptr;
  uint8_t m_bTableGiven = 0;
};
