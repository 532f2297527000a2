// Text styles: the style value of a text, "OVS" style files of named styles per region, and
// the sorted registry that applies a style by name and language.
#pragma once
#include <cstdint>

#include "ui/UIData.h"

#pragma pack(push, 1)
// The 44 bytes of a style file's value record, in the order a style holds them.
struct TextStyleValues {
  int32_t nFontNameIndex = 0;
  uint32_t uColour = 0xFFFFFFFFu;  // ARGB
  int32_t nX = 0, nY = 0, nWidth = 0, nHeight = 0;
  int8_t nAnchor = 0;       // column anchor / 3, row anchor % 3
  int8_t nHAlign = 0;       // 0 none, 1 centre block, 2 right block, 3 centre lines, 4 right lines
  int8_t nVAlign = 0;       // 0 top, 1 middle, 2 bottom
  uint8_t uWordWrap = 0;
  int32_t nLetterSpacing = 0;
  int32_t nLineSpacing = 0;
  int32_t nOutline = 0;
  uint8_t uRevealKind = 0;  // 0 none, 1 in order, 2 random
  int8_t nRevealSpeed = 0;
  uint8_t auUnused[2] = {};
};
#pragma pack(pop)
static_assert(sizeof(TextStyleValues) == 44);

class COrv7TextStyle {
public:
  virtual ~COrv7TextStyle() = default;
  TextStyleValues m_values;
  char m_acFontName[32] = {};
};

class COrv7TextStyleManager;

class COrv7TextStyleData : public COrv7UIData {
public:
  static constexpr int32_t kType = 6;
  static constexpr uint32_t kHeaderSize = 40;

  COrv7TextStyleData() = default;
  // An item the data manager lists (not loaded).
  COrv7TextStyleData(const void* pPackage, const void* pData, uint32_t uSize, int32_t)
      : m_pItem(pData), m_uItemSize(uSize) {
    (void)pPackage;
  }
  ~COrv7TextStyleData() override { Release(); }
  COrv7TextStyleData(const COrv7TextStyleData&) = delete;
  COrv7TextStyleData& operator=(const COrv7TextStyleData&) = delete;

  // 0, or -1 for a null manager or file, a file that is not "OVS", a table past the item, an
  // entry naming a record or name past its table, or a registry that cannot take every entry;
  // nothing is registered then.
  int32_t Load(COrv7TextStyleManager* pManager, const void* pFile, uint32_t uSize);
  int32_t GetType() const override { return kType; }
  void Release() override;
  const uint8_t* GetFile() const { return m_pFile; }
  uint32_t GetEntryCount() const;
  static bool Validate(const uint8_t* p, uint32_t uSize);

private:
  COrv7TextStyleManager* m_pManager = nullptr;
  const void* m_pItem = nullptr;
  uint32_t m_uItemSize = 0;
  const uint8_t* m_pFile = nullptr;
  uint32_t m_uFileSize = 0;
};

class COrv7TextStyleParam {
public:
  virtual ~COrv7TextStyleParam() = default;
  // 0, or -1 when entry j of the file is not whole.
  int32_t Init(const COrv7TextStyleData* pData, uint32_t j);

  const COrv7TextStyleData* m_pData = nullptr;
  const TextStyleValues* m_pValues = nullptr;
  const char* m_pszName = nullptr;  // 32 characters, not always terminated
  uint32_t m_uNameHash = 0;
  char m_acRegion[4] = {};
  const char* m_pszFont = nullptr;  // 32 characters, not always terminated
};

class COrv7TextStyleManager {
public:
  static constexpr int32_t kCapacity = 2048;
  COrv7TextStyleManager() = default;
  COrv7TextStyleManager(const COrv7TextStyleManager&) = delete;
  COrv7TextStyleManager& operator=(const COrv7TextStyleManager&) = delete;
  virtual ~COrv7TextStyleManager() { Unregister(nullptr); }

  // 0, or -1 when the entries do not all fit or one cannot be allocated or read: then nothing of
  // the file is registered.
  int32_t Register(const COrv7TextStyleData* pData);
  int32_t Unregister(const COrv7TextStyleData* pData);
  // 0, or -1 for a null name; "PL" reads the "US" styles and "CH" the "JP" ones. Every entry of
  // the name and region applies in turn; nothing matching leaves the style as it was.
  int32_t ApplyStyle(COrv7TextStyle* pStyle, const char* pszName, const char* pszLanguage) const;
  int32_t GetCount() const { return m_nCount; }
  const COrv7TextStyleParam* GetAt(int32_t i) const { return i >= 0 && i < m_nCount ? m_ap[i] : nullptr; }

private:
  void Sort();
  COrv7TextStyleParam* m_ap[kCapacity] = {};
  int32_t m_nCount = 0;
};
