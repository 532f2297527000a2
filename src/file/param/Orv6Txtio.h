// COrv6Txtio: the classic Txtio store. One block (typed entries, comments and
// named child blocks) in caller memory: parsed from the text form, read by typed
// look-ups with caller defaults, or built by typed sets and written as text or
// in the packed form. Every text and buffer comes with its size; nothing is
// read or written outside it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

class COrv6Txtio {
public:
  struct Entry {
    char szName[128];
    int32_t nState;   // bit 31: free
    int32_t nType;    // 0..9, -1 none
    int32_t nLength;  // str: declared bytes; uni: declared characters
    uint8_t abValue[256];
  };
  struct Comment {
    char szText[400];  // "# %s\n"
    int32_t nAnchor;   // entry count when added, -1 free
  };
  struct Child {
    char szName[128];
    COrv6Txtio* pStore;
  };
  static constexpr int32_t kStateFree = static_cast<int32_t>(0x80000000u);

  COrv6Txtio();
  virtual ~COrv6Txtio();
  COrv6Txtio(const COrv6Txtio&) = delete;
  COrv6Txtio& operator=(const COrv6Txtio&) = delete;

  // Typed look-ups: the first in-use entry of that name, if it has the type; else the default.
  // The string forms copy at most nDestSize bytes (always terminated) and return pDest when found.
  virtual const void* get(const char* pszName, char16_t* pDest, size_t nDestBytes);
  virtual const void* get(const char* pszName, char* pDest, size_t nDestSize);
  virtual float get(const char* pszName, float fDefault);
  virtual uint32_t get(const char* pszName, uint32_t uDefault);  // type 5 or 6
  virtual int32_t get(const char* pszName, int32_t nDefault);
  virtual uint16_t get(const char* pszName, uint16_t uDefault);
  virtual int16_t get(const char* pszName, int16_t nDefault);
  virtual uint8_t get(const char* pszName, uint8_t uDefault);
  virtual int8_t get(const char* pszName, int8_t nDefault);
  // The child block of that name; null when absent or when it declared no entries and no children.
  virtual COrv6Txtio* getChild(const char* pszName);

  // Bytes load() carves for the text; 0 for an over-long line, nesting deeper
  // than txtio::kMaxDepth or a size beyond 2 GiB.
  virtual uint32_t getLoadSize(const char* pText, uint32_t uSize);
  virtual uint32_t getBuffSize(const char* pText, uint32_t uSize, uint32_t uPos);
  // Child records and stores a packed tree would need: child count x (record + store) over the
  // subtree of the node at uOffset of the uSize-byte image; -1 for a bad image (bounds, depth, cycle).
  virtual int64_t getBinLoadSize(const void* pImage, uint32_t uSize, uint32_t uOffset);

  virtual float parseFloat(const char* pszToken);
  virtual uint32_t parseU32(const char* pszToken, int32_t nKind);
  virtual int32_t parseS32(const char* pszToken);
  virtual int32_t parseU16(const char* pszToken);
  virtual int32_t parseS16(const char* pszToken);
  virtual int32_t parseU8(const char* pszToken);
  virtual int32_t parseS8(const char* pszToken);

  virtual void set(const char* pszName, const char16_t* pText, int32_t nCount);
  virtual void set(const char* pszName, const char* pszText, int32_t nLength);
  virtual void set(const char* pszName, float fValue);
  virtual void set(const char* pszName, uint32_t uValue, int32_t nKind);
  virtual void set(const char* pszName, int32_t nValue);
  virtual void set(const char* pszName, uint32_t uValue);
  virtual void set(const char* pszName, uint16_t uValue);
  virtual void set(const char* pszName, int16_t nValue);
  virtual void set(const char* pszName, uint8_t uValue);
  virtual void set(const char* pszName, int8_t nValue);
  virtual void setChild(const char* pszName, COrv6Txtio* pChild);
  virtual void setComment(const char* pszText);
  virtual void setCapacity(int32_t nEntries, int32_t nComments, int32_t nChildren);
  virtual uint32_t getMemSize();
  // Sizes of what write() produces; 0 when the store nests too deep or holds a cycle.
  virtual uint32_t getWriteSize(bool bPacked);
  virtual uint32_t getTextSize(int32_t nDepth);
  virtual uint32_t getBinSize(int32_t nDepth);
  // Carves and clears the records from pMemory (getMemSize() bytes, 16-aligned).
  virtual void attachBuffer(void* pMemory);

  // Parses the text into this store, carving from pMemory (getLoadSize() bytes). Returns the
  // position reached; *pnCode, when given, receives the code that ended the block
  // (txtio::kLineTooLong for an over-long line, too many entries or children, too deep nesting
  // or too little memory).
  virtual uint32_t load(const char* pText, uint32_t uSize, void* pMemory, uint32_t uMemSize,
                        int32_t* pnCode = nullptr);
  virtual uint32_t loadText(const char* pText, uint32_t uSize, uint8_t*& pCursor, uint8_t* pMemEnd,
                            int32_t* pnCode = nullptr);
  // One line into *pEntry (or nowhere when null) and the child name into pszChildName (128 bytes).
  virtual int32_t parseLine(const char* pText, uint32_t uSize, uint32_t& uPos, Entry* pEntry, char* pszChildName);
  virtual Entry* findEntry(const char* pszName, int32_t nType, int32_t nType2);

  // Writes the text or packed form; returns the bytes written, 0 when the buffer is too small or
  // the store nests too deep or holds a cycle. Entries in use are written up to the entry
  // capacity, children up to the child count (a loaded block keeps its counts at 0, so only a
  // block built by sets writes its children).
  virtual uint32_t write(void* pBuffer, uint32_t uBufSize, bool bPacked);
  virtual bool writeText(char* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth);
  virtual bool writeBin(void* pBuffer, uint32_t uBufSize, uint32_t& uPos, int32_t nDepth);
  virtual bool setError(const char* pszName);
  virtual bool changeNum2Str(char* pszDest, size_t nSize, uint32_t uValue, int32_t nKind);

  bool hasEntryPrefix(const char* pszPrefix, size_t nLength) const;

  int32_t getEntryCapacity() const { return m_nEntryCapacity; }
  int32_t getChildCapacity() const { return m_nChildCapacity; }
  int32_t getEntryCount() const { return m_nEntryCount; }
  int32_t getChildCount() const { return m_nChildCount; }
  const Entry* getEntries() const { return m_pEntries; }
  const Child* getChildren() const { return m_pChildren; }

  // Used by the loader: takes carved records (entries marked free, one fresh store per child).
  void attachLoaded(const Entry* pHeader, int32_t nHeader, Entry* pEntries, int32_t nList, Child* pChildren,
                    int32_t nChild, uint8_t* pStores, uint32_t uStoreBytes);

  // Used by the loader: the name index of the loaded entries (nSlots a power of two).
  void attachIndex(int32_t* pSlots, uint32_t nSlots);
  void buildIndex();

private:
  int32_t SetSlot(const char* pszName, int32_t nType);
  void WriteTextTo(void* pSink, int32_t nDepth, void* pPath) const;
  void WriteBinTo(void* pSink, void* pPath) const;

  int32_t m_nEntryCapacity;
  int32_t m_nCommentCapacity;
  int32_t m_nChildCapacity;
  int32_t m_nEntryCount;
  int32_t m_nCommentCount;
  int32_t m_nChildCount;
  Entry m_aHeader[3];
  Entry* m_pEntries;
  Comment* m_pComments;
  Child* m_pChildren;
  // Name index of a loaded block; dropped by any change to the entries.
  int32_t* m_pIndex;
  uint32_t m_nIndexSlots;
};

}  // namespace ORV
