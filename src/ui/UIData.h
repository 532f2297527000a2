// The user interface's data items, made from the tagged items of UI resource packages, and the
// data manager that walks a package, lists its items in the UI heap by group and releases them.
#pragma once
#include <cstdint>

class CDplPackage;
class COrv7UIManager;
class COrv7UIRenderManager;
class COrv7FontManager;
class COrv7TextStyleManager;

class COrv7UIData {
public:
  virtual ~COrv7UIData() = default;
  // The item the game resource loader reads (item 4's state word; 2 selects the third hangar
  // package), null while it does not exist.
  static COrv7UIData* Find(int32_t nItem);
  virtual int32_t GetType() const { return 0; }
  virtual int32_t GetId() const { return m_nId; }
  virtual int32_t GetGroup() const { return m_nGroup; }
  virtual void SetGroup(int32_t nGroup) { m_nGroup = nGroup; }
  virtual int32_t GetTextureId() const { return -1; }
  virtual void Release() {}
  int32_t m_nState = 0;
  int32_t m_nId = 0;
  int32_t m_nGroup = 0;
};

// Items whose loaders are not built yet: they keep what they were made from and the texture
// group (when they are drawn with textures).
template <int32_t kType, bool kTextured>
class COrv7UIDataItem : public COrv7UIData {
public:
  COrv7UIDataItem(const CDplPackage* pPackage, const void* pData, uint32_t uSize, int32_t nTextureGroup)
      : m_pPackage(pPackage), m_pData(pData), m_uSize(uSize), m_nTextureGroup(nTextureGroup) {}
  int32_t GetType() const override { return kType; }
  int32_t GetTextureId() const override { return kTextured ? m_nTextureGroup : -1; }
  void Release() override { m_pPackage = nullptr, m_pData = nullptr; }
  const CDplPackage* m_pPackage;
  const void* m_pData;
  uint32_t m_uSize;
  int32_t m_nTextureGroup;
};
using COrv7EndCreditsData = COrv7UIDataItem<12, false>;

// A render-target block ("RTP "): its targets are registered with the render manager while the
// item is listed.
class COrv7UIRenderTargetParamData : public COrv7UIData {
public:
  static constexpr int32_t kType = 3;
  COrv7UIRenderTargetParamData(COrv7UIRenderManager* pRender, const void* pBlock)
      : m_pRender(pRender), m_pBlock(pBlock) {}
  int32_t GetType() const override { return kType; }
  void Release() override;
  COrv7UIRenderManager* m_pRender;
  const void* m_pBlock;
};

class COrv7UIDataManager {
public:
  static constexpr uint32_t kCapacity = 1024;
  static constexpr uint32_t kMaxDepth = 16;

  ~COrv7UIDataManager() { ReleaseAll(); }
  int32_t SetOwner(COrv7UIManager* pOwner) {
    m_pOwner = pOwner;
    return 0;
  }
  void SetRenderManager(COrv7UIRenderManager* pRender) { m_pRender = pRender; }
  // Where the font and style items register when they load (none: they are only listed).
  void SetTextRegistries(COrv7FontManager* pFonts, COrv7TextStyleManager* pStyles) {
    m_pFonts = pFonts;
    m_pStyles = pStyles;
  }
  // 1 when every recognised item loaded, else 0 (the walk goes on after a failure); 0 for a
  // null package. A negative texture group takes the group's, or a new one.
  int32_t LoadPackage(const CDplPackage* pPackage, int32_t nGroup, int32_t nTextureGroup);
  COrv7UIData* FindItem(int32_t nType, int32_t nId) const;
  int32_t GetGroupTextureId(int32_t nGroup) const;
  void ReleaseGroup(bool bAll, int32_t nGroup);
  void ReleaseAll() { ReleaseGroup(true, 0); }
  void Finalize() {
    ReleaseAll();
    m_pOwner = nullptr;
  }
  uint32_t GetCount() const { return m_uCount; }
  COrv7UIData* GetAt(uint32_t u) const { return u < m_uCount ? m_apItem[u] : nullptr; }
  // Items that were bad or could not be made, since construction.
  uint32_t GetFailureCount() const { return m_uFailures; }
  COrv7UIData* GetEndCreditsData() const { return m_pEndCredits; }
  COrv7UIData* GetEndCreditsText() const { return m_pCreditsText; }

private:
  int32_t LoadLevel(const CDplPackage* pPackage, int32_t nGroup, int32_t nTextureGroup, uint32_t uDepth);
  bool List(COrv7UIData* pItem, int32_t nGroup);
  bool Fail() {
    ++m_uFailures;
    return false;
  }

  COrv7UIManager* m_pOwner = nullptr;
  COrv7UIRenderManager* m_pRender = nullptr;
  COrv7FontManager* m_pFonts = nullptr;
  COrv7TextStyleManager* m_pStyles = nullptr;
  COrv7UIData* m_apItem[kCapacity] = {};
  uint32_t m_uCount = 0;
  uint32_t m_uFailures = 0;
  COrv7UIData* m_pEndCredits = nullptr;
  COrv7UIData* m_pCreditsText = nullptr;
};
