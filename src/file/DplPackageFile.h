// The DPL package file: loads one package into its node. It finds the package
// in the DPL list (or composes it from a text index of separate files), then
// streams the package's data in order into the node: a packed package through
// the segment extractor, with double-buffered 512 KiB reads, or the listed
// files one per step. Its steps run on the "FileManager" thread.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "file/File.h"
#include "file/dpl/Composer.h"
#include "file/dpl/DplExtract.h"
#include "file/dpl/DplList.h"

class CDplPackage;

namespace ORV {

class COrv7FileAny;

class COrv7FileDpl : public COrv7File {
public:
  static constexpr uint32_t kReadSize = 0x80000;
  static constexpr uint32_t kMaxIndexText = 1u << 24;

  COrv7FileDpl();
  ~COrv7FileDpl() override;

  // Modes 1 (open by id), 2 (close), 3 (extract) and 20 (open by path).
  FileResult ExecuteRequest() override;

  FileResult OpenById(uint32_t uId, CDplPackage* pNode, int32_t nPriority, bool bAsync);
  // pHeader receives the composed package header. The index text, when
  // given, is used instead of loading pszIndexName; the second name is the
  // base path of "$(FIXED)".
  FileResult OpenByPath(const char* pszIndexName, const char* pText, uint32_t uTextSize, const char* pszSecondName,
                        CDplPackage* pNode, DplFhmHeader* pHeader, int32_t nFileNumber, int32_t nPriority,
                        bool bAsync);
  // Clears the cancel flag and starts extraction at state 0.
  FileResult Extract(bool bAsync);
  FileResult Close(bool bAsync);
  // Back to the state after construction; not while a request is pending.
  void Reset();
  // Cuts the request off from its caller's node and header: once this returns,
  // no step reaches them (nor the node's blocks) again, so the caller may free
  // them while a cancelled request is still running. The index text and second
  // name of an open by path are the file's own copies, taken at the call.
  void DetachNode();

  const DplFhmHeader* GetHeader() const { return m_pHeader; }
  // The package's block records (GetHeader()->uBlockCount of them).
  const DplBlockRecord* GetBlockTable() const { return m_pBlockTable; }
  const char* GetName() const { return m_szName; }
  int32_t GetState() const { return m_nState; }
  const ComposedIndex& GetComposedIndex() const { return m_composed; }
  // Reads of the package file made by extraction (for tests and meters).
  uint32_t GetReadCount() const { return m_uReadCount; }

private:
  FileResult StepOpenById();
  FileResult StepOpenByPath();
  FileResult StepExtract();
  FileResult StepClose();
  FileResult Finish(FileResult r);
  FileResult BuildIndex(COrv7FileAny* pFile, const char* pText, uint32_t uSize);
  FileResult PassUnits();
  void DrainExtractor();
  // Every use of the caller's node and header holds m_nodeLock. A cancelled
  // request feeds nothing.
  FileResult FeedNode(const void* pData, uint32_t uSize);
  // The node's stream position, or -1 when the node is detached or not begun.
  int64_t NodeStreamPosition();
  FileResult FeedRange(COrv7FileAny* pFile, uint64_t uOffset, uint64_t uSize, bool bStopOnCancel);
  FileResult LoadNextFile();
  // Feeds zeros up to the stream end of the listed file just done, so a
  // skipped or shorter file leaves the later items in place.
  FileResult PadToSourceEnd();
  COrv7FileAny* DataFile() const;
  void InitDescriptor();
  void DropFiles();

  struct Request {
    uint32_t uId;
    CDplPackage* pNode;
    char szIndexName[256];
    const char* pText;
    uint32_t uTextSize;
    const char* pszSecondName;
    DplFhmHeader* pHeader;
    int32_t nFileNumber;
  } m_req;
  std::vector<char> m_reqText;       // copy of the index text of an open by path
  std::string m_reqSecondName;       // copy of its second name
  std::mutex m_nodeLock;

  bool m_bHasEntry;
  CDplPackage* m_pNode;
  DplFhmHeader* m_pHeader;
  const DplBlockRecord* m_pBlockTable;
  int32_t m_nState;
  COrv7DplExtract m_extract;
  uint64_t m_uRemaining;
  uint64_t m_auFill[2];
  uint8_t m_uLastBuffer;
  ComposedIndex m_composed;
  uint32_t m_uNextFile;
  uint64_t m_uSourceEnd;  // stream position where the next listed file starts
  COrv7FileAny* m_pPathFile;  // holds a reference while set
  const char* m_pszSecondName;
  char m_szName[128];
  DplListEntry m_entry;  // holds a reference on its file while m_bHasEntry
  DplPackageDescriptor m_descriptor;
  std::vector<DplBlockRecord> m_builtBlocks;
  uint32_t m_uReadCount;
  alignas(16) uint8_t m_abBuffer[2][kReadSize];
};

}  // namespace ORV
