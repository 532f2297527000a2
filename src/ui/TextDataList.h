// Text tables: "OVT" files of labelled entries with one UTF-16 text per language, looked up by
// label or by id (the label's name hash over 64 characters), and the list that tries the loaded
// tables in priority order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/UIData.h"

class COrv7TextDataList;

class COrv7TextData : public COrv7UIData {
public:
  static constexpr int32_t kType = 7;
  static constexpr uint32_t kHeaderSize = 36;
  static constexpr uint32_t kNoPriority = 0xFFFFFFFFu;

  COrv7TextData() = default;
  // An item the data manager lists: loaded at once when the bytes are a text table.
  COrv7TextData(const void* pPackage, const void* pData, uint32_t uSize, int32_t) {
    (void)pPackage;
    if (pData) Load(pData, uSize);
  }
  ~COrv7TextData() override { Release(); }
  COrv7TextData(const COrv7TextData&) = delete;
  COrv7TextData& operator=(const COrv7TextData&) = delete;

  // 0, or -1 for a null file, a file that is not "OVT", or a table, entry or index record past
  // the item.
  int32_t Load(const void* pFile, uint32_t uSize);
  int32_t GetType() const override { return kType; }
  // Removes the table from its list.
  void Release() override;

  void SetDefaultLanguage(const char* pszLanguage);
  uint32_t GetPriority() const;
  // The language's column, -1 when none; null takes the default language (column 0 without one).
  int32_t GetLanguageColumn(const char* pszLanguage) const;
  int32_t FindEntryByLabel(const char* pszLabel) const;
  int32_t FindEntryById(uint32_t uId) const;
  // The entry's label and its text in the language, each null when absent.
  void GetText(int32_t nEntry, const char* pszLanguage, const char** ppszLabel, const char16_t** ppszText) const;
  bool IsLoaded() const { return m_pFile != nullptr; }
  uint32_t GetEntryCount() const;

  COrv7TextDataList* m_pList = nullptr;

private:
  const char* LabelAt(uint32_t uOffset) const;
  const char16_t* TextAt(int32_t nOffset) const;
  int32_t LowerBound(uint32_t uKey) const;

  const uint8_t* m_pFile = nullptr;
  uint32_t m_uSize = 0;
  uint32_t m_uColumns = 0;
  char m_acDefault[3] = {};
};

// The kinds of text tables: movie texts, HUD texts and the end credits.
template <int32_t kKind>
class COrv7TextDataKind : public COrv7TextData {
public:
  using COrv7TextData::COrv7TextData;
  int32_t GetType() const override { return kKind; }
};
using COrv7TextDataVexil = COrv7TextDataKind<8>;
using COrv7TextDataHud = COrv7TextDataKind<9>;
using COrv7TextDataCredits = COrv7TextDataKind<11>;

class COrv7TextDataList {
public:
  static constexpr int32_t kCapacity = 16;
  struct SText {
    const char* pszLabel = nullptr;
    const char16_t* pszText = nullptr;
    const COrv7TextData* pTable = nullptr;  // the table that gave the text
  };

  COrv7TextDataList() = default;
  COrv7TextDataList(const COrv7TextDataList&) = delete;
  COrv7TextDataList& operator=(const COrv7TextDataList&) = delete;
  ~COrv7TextDataList() { Clear(); }

  // The UI's global text list.
  static COrv7TextDataList& GetGlobal();
  // Before the first table of greater or equal priority; false when the list is full or the
  // table is null.
  bool Add(COrv7TextData* pTable);
  void Remove(COrv7TextData* pTable);
  SText FindTextByName(const char* pszLabel, const char* pszLanguage) const;
  SText FindTextById(uint32_t uId, const char* pszLanguage) const;
  // The text of the id in the language (two letters), null when absent; *ppText (when given)
  // gets the table that gave it.
  const char16_t* FindTextById(const COrv7TextData** ppText, uint32_t uId, const char* pszLanguage) const;
  // A text under the id in the language, kept in a table of the list's own (tests and texts the
  // game makes).
  void Add(uint32_t uId, const char* pszLanguage, const std::u16string& text);
  // Removes every table (the list's own texts are dropped).
  void Clear();
  bool IsEmpty() const { return m_nCount == 0; }
  int32_t GetCount() const { return m_nCount; }
  COrv7TextData* GetAt(int32_t i) const { return i >= 0 && i < m_nCount ? m_ap[i] : nullptr; }

private:
  template <typename Find>
  SText Search(Find find, const char* pszLanguage) const;
  void RebuildOwn();

  COrv7TextData* m_ap[kCapacity] = {};
  int32_t m_nCount = 0;
  struct SOwnText {
    uint32_t uId;
    char acLanguage[3];
    std::u16string text;
  };
  std::vector<SOwnText> m_own;
  std::vector<uint8_t> m_ownFile;
  // The list's own table (owned; Clear deletes it).
  COrv7TextData* m_pOwn = nullptr;
};
