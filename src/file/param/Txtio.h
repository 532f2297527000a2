// Txtio: the pool-dialect Txtio store. Like COrv6Txtio, but "str" values live
// in a pool of 256-byte slots ("stringNum" declares how many a block needs),
// refused requests and failed look-ups print a message (while the process-wide
// message switch is on), entries can be changed in place by name, and the
// packed writer can write big-endian and shared child references. Every text
// and buffer comes with its size.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

class Txtio {
public:
  struct Entry {
    char szName[64];
    int32_t nState;   // bit 31: free
    int32_t nType;    // 0..9, -1 none
    int32_t nLength;  // str: declared bytes; uni: declared characters
    union {
      int32_t n;
      uint32_t u;
      float f;
      char* pStr;  // str: the entry's string-pool slot, null without text
    } value;
  };
  struct Comment {
    char szText[64];  // "# %s\n"
    int32_t nAnchor;  // entry count when added, -1 free
  };
  struct Child {
    char szName[64];
    Txtio* pStore;
    // Shared child: bit 31 set, bits 0-30 the shared node's offset from the
    // tree base (the first further word given to setChild).
    uint32_t uShared;
    // The two further words given to setChild: the shared node's offset from
    // the tree base, and a word kept for the tool that placed the node.
    uint32_t auWord[2];
  };
  // Copies values in the byte order writeBin writes.
  class ByteOrder {
  public:
    explicit ByteOrder(bool bBigEndian) : m_bSwap(bBigEndian) {}
    // A 1-, 2- or 4-byte value; other widths are refused.
    bool Copy(void* pDest, const void* pSrc, uint32_t uWidth) const;
    void CopyWord(void* pDest, uint32_t uWord) const { Copy(pDest, &uWord, 4); }
    bool IsSwapping() const { return m_bSwap; }

  private:
    bool m_bSwap;
  };

  static constexpr int32_t kStateFree = static_cast<int32_t>(0x80000000u);
  static constexpr uint32_t kStringSlot = 256;

  Txtio();
  Txtio(const Txtio&) = delete;
  Txtio& operator=(const Txtio&) = delete;

  // The message switch (process-wide, on at start).
  static void setMessage(bool bOn);
  static bool getMessage();

  const void* get(const char* pszName, char16_t* pDest, size_t nDestBytes);  // copies nothing
  const void* get(const char* pszName, char* pDest, size_t nDestSize);
  float get(const char* pszName, float fDefault);
  uint32_t get(const char* pszName, uint32_t uDefault);
  int32_t get(const char* pszName, int32_t nDefault);
  uint16_t get(const char* pszName, uint16_t uDefault);
  int16_t get(const char* pszName, int16_t nDefault);
  uint8_t get(const char* pszName, uint8_t uDefault);
  int8_t get(const char* pszName, int8_t nDefault);
  Txtio* getChild(const char* pszName);
  Entry* findEntry(const char* pszName, int32_t nType, int32_t nType2);

  uint32_t getLoadSize(const char* pText, uint32_t uSize);
  uint32_t getBuffSize(const char* pText, uint32_t uSize, uint32_t uPos);
  int64_t getBinLoadSize(const void* pImage, uint32_t uSize, uint32_t uOffset);

  float parseFloat(const char* pszToken);
  uint32_t parseU32(const char* pszToken, int32_t nKind);
  int32_t parseS32(const char* pszToken);

  void set(const char* pszName, const char16_t* pText, int32_t nCount);
  void set(const char* pszName, const char* pszText, int32_t nLength);
  void set(const char* pszName, float fValue);
  void set(const char* pszName, uint32_t uValue, int32_t nKind);
  void set(const char* pszName, int32_t nValue);
  void set(const char* pszName, uint32_t uValue);
  void set(const char* pszName, uint16_t uValue);
  void set(const char* pszName, int16_t nValue);
  void set(const char* pszName, uint8_t uValue);
  void set(const char* pszName, int8_t nValue);

  // In-place changes of the first entry of that name (in use or free); false when none has it.
  bool change(const char* pszName, const char16_t* pText, int32_t nCount);
  bool change(const char* pszName, const char* pszText, int32_t nLength);
  bool change(const char* pszName, float fValue);
  bool change(const char* pszName, uint32_t uValue, int32_t nKind);
  bool change(const char* pszName, int32_t nValue);
  bool change(const char* pszName, uint16_t uValue);
  bool change(const char* pszName, int16_t nValue);
  bool change(const char* pszName, uint8_t uValue);
  bool change(const char* pszName, int8_t nValue);

  // uWord0/uWord1 non-zero mark the child as shared (see Child).
  void setChild(const char* pszName, Txtio* pChild, uint32_t uWord0 = 0, uint32_t uWord1 = 0);
  void setComment(const char* pszText);
  // A string capacity of -1 means the entry capacity.
  void setCapacity(int32_t nEntries, int32_t nComments, int32_t nChildren, int32_t nStrings = -1);
  uint32_t getMemSize();
  void attachBuffer(void* pMemory);
  // Entry and child counts set to their capacities, here and in every child store.
  bool markLoaded();

  uint32_t load(const char* pText, uint32_t uSize, void* pMemory, uint32_t uMemSize, int32_t* pnCode = nullptr);
  uint32_t loadText(const char* pText, uint32_t uSize, uint8_t*& pCursor, uint8_t* pMemEnd,
                    int32_t* pnCode = nullptr);
  int32_t parseLine(const char* pText, uint32_t uSize, uint32_t& uPos, Entry* pEntry, char* pszChildName);

  uint32_t getWriteSize(bool bPacked);
  uint32_t getTextSize(int32_t nDepth);
  uint32_t getBinSize(int32_t nDepth, bool bShared = false);
  uint32_t write(void* pBuffer, uint32_t uBufSize, bool bPacked, bool bBigEndian = false);
  bool writeText(char* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth);
  bool writeBin(void* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth, bool bBigEndian = false,
                bool bShared = false);
  bool setError(const char* pszName);
  bool changeNum2Str(char* pszDest, size_t nSize, uint32_t uValue, int32_t nKind);

  int32_t getEntryCapacity() const { return m_nEntryCapacity; }
  int32_t getChildCapacity() const { return m_nChildCapacity; }
  int32_t getEntryCount() const { return m_nEntryCount; }
  int32_t getChildCount() const { return m_nChildCount; }
  int32_t getStringCount() const { return m_nStringCount; }
  int32_t getStringCapacity() const { return m_nStringCapacity; }
  const Entry* getEntries() const { return m_pEntries; }
  const Child* getChildren() const { return m_pChildren; }

  // Used by the loader: takes carved records.
  void attachLoaded(Entry* pEntries, int32_t nList, Child* pChildren, int32_t nChild, uint8_t* pStores,
                    uint32_t uStoreBytes, char* pPool, int32_t nStrings);
  void noteStrings(int32_t nUsed);
  void attachIndex(int32_t* pSlots, uint32_t nSlots);
  void buildIndex();

private:
  Entry* FindName(const char* pszName, bool bFreeToo);
  char* TakeString();
  void WriteTextTo(void* pSink, int32_t nDepth, void* pPath) const;
  void WriteBinTo(void* pSink, void* pPath, bool bShared) const;
  bool MarkLoaded(void* pPath);

  int32_t m_nEntryCapacity;
  int32_t m_nCommentCapacity;
  int32_t m_nChildCapacity;
  int32_t m_nEntryCount;
  int32_t m_nCommentCount;
  int32_t m_nChildCount;
  int32_t m_nStringCount;
  // Kept for the layout; the packed-reading fields are not used by this store's operations.
  [[maybe_unused]] int32_t m_nSpare0;
  Entry* m_pEntries;
  Comment* m_pComments;
  Child* m_pChildren;
  [[maybe_unused]] int32_t m_bPacked;
  [[maybe_unused]] int32_t m_nReadCursor;
  [[maybe_unused]] const uint8_t* m_pPacked;
  char* m_pStrings;
  [[maybe_unused]] int32_t m_nSpare1;
  int32_t m_nStringCapacity;
  // Name index of a loaded block; dropped by any change that adds or revives an entry.
  int32_t* m_pIndex;
  uint32_t m_nIndexSlots;
};

}  // namespace ORV
