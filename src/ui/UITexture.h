// UI texture sets: the engine texture packs of a resource package, loaded under ids taken from
// the program-wide UI texture id manager, and rectangle look-ups into them.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>

class CDplPackage;

class COrv7UITextureIDManager {
public:
  static constexpr int32_t kFirstGroupId = 224;
  static constexpr uint32_t kGroupCapacity = 16;
  static constexpr uint32_t kFirstTextureId = 0x0E000000u;
  static constexpr uint32_t kTextureCapacity = 2048;

  COrv7UITextureIDManager() { Reset(); }
  virtual ~COrv7UITextureIDManager() = default;
  static COrv7UITextureIDManager& Get();

  int32_t AllocGroupId();
  void FreeGroupId(int32_t nGroup);
  int32_t AllocTextureId();
  void FreeTextureId(int32_t nId);
  void Reset();
  uint32_t GetFreeGroupCount();
  uint32_t GetFreeTextureCount();

private:
  std::mutex m_lock;
  std::deque<int32_t> m_groups;
  std::deque<int32_t> m_textures;
};

struct SUIRect {
  uint16_t x, y, w, h;
  uint32_t uTextureId;
};

class COrv7UITexture {
public:
  static constexpr uint32_t kSlots = 512;
  static constexpr uint32_t kEntrySize = 12;

  COrv7UITexture();
  virtual ~COrv7UITexture();
  // 0 when the set was read; 1 for a null package or an unknown or damaged header. A negative
  // group takes a new group id.
  int32_t Load(const CDplPackage* pPackage, int32_t nGroup);
  // Rectangle nIndex; the output is untouched when there is none.
  void GetRect(uint32_t uIndex, SUIRect* pOut) const;
  // The texture id in slot uIndex; 0xFFFFFFFF when none.
  uint32_t GetHandle(uint32_t uIndex) const;
  // The size in texels of the page in slot uIndex, as its pack gives it; false when the slot has
  // no page.
  bool GetPageSize(uint32_t uIndex, uint32_t* pWidth, uint32_t* pHeight) const;
  void Release(bool bReleaseGroup = true);
  // The texture group id; 0 when none.
  uint32_t GetId() const { return m_nGroup < 0 ? 0 : static_cast<uint32_t>(m_nGroup); }
  int32_t GetGroup() const { return m_nGroup; }
  int32_t GetHighestSlot() const { return m_nHighest; }
  uint32_t GetRectCount() const { return m_uRectCount; }
  bool IsLoaded() const { return m_pPackage != nullptr; }

private:
  void CreateTexture(uint32_t uSlot, void* pPack, uint32_t uPackSize, void* pData, uint32_t uDataSize);
  void FreeSlots();

  uint32_t m_auId[kSlots] = {};
  uint16_t m_auWidth[kSlots] = {};
  uint16_t m_auHeight[kSlots] = {};
  int32_t m_nGroup = -1;
  int32_t m_nHighest = -1;
  const CDplPackage* m_pPackage = nullptr;
  const uint8_t* m_pHeader = nullptr;
  const uint8_t* m_pRects = nullptr;
  uint32_t m_uRectCount = 0;
};
