/*
 * Opens a package, either by id from the DPL list or by path from an index text, and feeds its
 * bytes in order to a CDplPackage node. Opening prepares the header, the block table and, for
 * packages made of separate files, a composed table with its list of sources; extraction needs
 * that work done first. Extraction is a state machine that does one step per call and returns
 * kFilePending in between. Data either streams through two read buffers and the extractor, or
 * comes from the source files one after another. The node pointers are shared with the thread that
 * may detach the node, so a lock guards them.
 */
#include "file/DplPackageFile.h"

#include <cstring>
#include <memory>

#include "file/FileAny.h"
#include "file/dpl/DfhmTable.h"
#include "file/dpl/DplPackage.h"

namespace ORV {

namespace {
// A streamed package runs Start, OpenStream, Stream, End; a package of separate files runs Start,
// Table, Files. Finish returns both to Start.
constexpr int32_t kStateStart = 0;
constexpr int32_t kStateOpenStream = 1;
constexpr int32_t kStateStream = 2;
constexpr int32_t kStateEnd = 3;
constexpr int32_t kStateTable = 4;
constexpr int32_t kStateFiles = 5;
}  // namespace

COrv7FileDpl::COrv7FileDpl()
    : m_req{},
      m_bHasEntry(false),
      m_pNode(nullptr),
      m_pHeader(nullptr),
      m_pBlockTable(nullptr),
      m_nState(kStateStart),
      m_uRemaining(0),
      m_auFill{},
      m_uLastBuffer(0),
      m_uNextFile(0),
      m_uSourceEnd(0),
      m_pPathFile(nullptr),
      m_pszSecondName(nullptr),
      m_szName{},
      m_descriptor{},
      m_uReadCount(0) {
  InitDescriptor();
}

COrv7FileDpl::~COrv7FileDpl() { DropFiles(); }

void COrv7FileDpl::InitDescriptor() {
  std::memset(&m_descriptor, 0, sizeof(m_descriptor));
  std::memcpy(m_descriptor.header.acMagic, "FHM", 3);
  m_descriptor.header.uByteOrder = kFhmByteOrderNative;
  m_descriptor.header.uVersion = kFhmVersion;
  // A negative index means no key: the extractor is given one only for 0 and up.
  m_descriptor.nKeyIndex = -1;
  m_descriptor.uStorage = 0;
}

// The list entry and the path file each hold their own reference in the DPL list. Both are cleared
// after the drop, so a second call gives nothing back twice.
void COrv7FileDpl::DropFiles() {
  if (m_bHasEntry) GetDplList().DropFileRef(m_entry.pFile);
  m_bHasEntry = false;
  m_entry = DplListEntry{};
  if (m_pPathFile != nullptr) GetDplList().DropFileRef(m_pPathFile);
  m_pPathFile = nullptr;
}

void COrv7FileDpl::Reset() {
  // A pending request still uses these fields, so the call then does nothing and reports nothing.
  if (IsPending()) return;
  DropFiles();
  {
    std::lock_guard<std::mutex> guard(m_nodeLock);
    m_req = Request{};
    m_pNode = nullptr;
  }
  // m_req points into these two strings, which is why it is cleared before them.
  m_reqText.clear();
  m_reqSecondName.clear();
  m_pHeader = nullptr;
  m_pBlockTable = nullptr;
  m_nState = kStateStart;
  m_uRemaining = 0;
  m_auFill[0] = m_auFill[1] = 0;
  m_uLastBuffer = 0;
  m_extract.Reset();
  m_composed.Reset();
  m_uNextFile = 0;
  m_pszSecondName = nullptr;
  std::memset(m_szName, 0, sizeof(m_szName));
  InitDescriptor();
  m_builtBlocks.clear();
  m_builtBlocks.shrink_to_fit();
  m_uReadCount = 0;
}

FileResult COrv7FileDpl::ExecuteRequest() {
  // The opens and the close finish in one call; StepExtract is the one that hands back
  // kFilePending to be called again.
  switch (GetMode()) {
    case kFileModeOpen: return StepOpenById();
    case kFileModeClose: return StepClose();
    case kFileModeRead: return StepExtract();
    case kFileModeOpenPackage: return StepOpenByPath();
    default: return kFileBadMode;
  }
}

FileResult COrv7FileDpl::OpenById(uint32_t uId, CDplPackage* pNode, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeOpen);
  SetPriority(nPriority);
  m_req.uId = uId;
  {
    std::lock_guard<std::mutex> guard(m_nodeLock);
    m_req.pNode = pNode;
  }
  return Run(bAsync);
}

FileResult COrv7FileDpl::OpenByPath(const char* pszIndexName, const char* pText, uint32_t uTextSize,
                                    const char* pszSecondName, CDplPackage* pNode, DplFhmHeader* pHeader,
                                    int32_t nFileNumber, int32_t nPriority, bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeOpenPackage);
  SetPriority(nPriority);
  std::memset(m_req.szIndexName, 0, sizeof(m_req.szIndexName));
  if (pszIndexName != nullptr) {
    const size_t n = std::strlen(pszIndexName);
    // The name must leave room for its terminator, which the memset above has already put in
    // place.
    if (n >= sizeof(m_req.szIndexName)) return kFileInvalidArgument;
    std::memcpy(m_req.szIndexName, pszIndexName, n);
  }
  // Copies: the caller's buffers may go while a cancelled request still runs.
  if (pText != nullptr && uTextSize > 0) {
    m_reqText.assign(pText, pText + uTextSize);
  } else {
    m_reqText.clear();
  }
  m_reqSecondName = pszSecondName != nullptr ? pszSecondName : "";
  // Taken only after both strings have their final contents, since an assignment can move their
  // memory. Null and empty text both end up as null, which makes the step load the index from the
  // file.
  m_req.pText = m_reqText.empty() ? nullptr : m_reqText.data();
  m_req.uTextSize = static_cast<uint32_t>(m_reqText.size());
  // Null stays null and does not turn into an empty string, so the composer's base path receives
  // what the caller gave.
  m_req.pszSecondName = pszSecondName != nullptr ? m_reqSecondName.c_str() : nullptr;
  {
    std::lock_guard<std::mutex> guard(m_nodeLock);
    m_req.pNode = pNode;
    m_req.pHeader = pHeader;
  }
  m_req.nFileNumber = nFileNumber;
  return Run(bAsync);
}

FileResult COrv7FileDpl::Extract(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeRead);
  // A cancel left from an earlier run would make the first FeedNode fail at once.
  ClearCancel();
  m_nState = kStateStart;
  return Run(bAsync);
}

void COrv7FileDpl::DetachNode() {
  // May be called while a request runs. FeedNode holds this lock during a feed, so the call waits
  // for it, and afterwards no step reaches the node or the caller's header: feeds give
  // kFilePackageRefused and an open by path ends with kFileCancelled.
  std::lock_guard<std::mutex> guard(m_nodeLock);
  m_req.pNode = nullptr;
  m_req.pHeader = nullptr;
  m_pNode = nullptr;
}

FileResult COrv7FileDpl::Close(bool bAsync) {
  if (IsPending()) return kFileBusy;
  SetMode(kFileModeClose);
  return Run(bAsync);
}

// ---- open ----

FileResult COrv7FileDpl::BuildIndex(COrv7FileAny* pFile, const char* pText, uint32_t uSize) {
  // This wipes the whole descriptor, not just the header, so a caller that needs the entry's
  // fields must save them first.
  InitDescriptor();
  m_composed.Reset();
  CDplIndexComposer composer(pFile);
  composer.SetBasePath(m_pszSecondName);
  composer.SetRootName(m_req.szIndexName);
  if (composer.ParseIndex(pText, uSize, &m_composed) != 0) {
    // An empty composed table is what makes a later Extract refuse the package, so a half-parsed
    // one must not stay.
    m_composed.Reset();
    return kFilePackageTableFailed;
  }
  std::unique_ptr<DplBlockWork> pWork(new DplBlockWork);
  pWork->Init(0x400000);
  if (composer.ComposeBlocks(&m_descriptor.header, pWork.get(), &m_composed) != 0) {
    m_composed.Reset();
    return kFilePackageTableFailed;
  }
  // The work area is freed on return, so the blocks are copied. The table pointer is taken after
  // the copy because assign can move the vector's memory.
  m_builtBlocks.assign(pWork->aBlock, pWork->aBlock + pWork->uCount);
  m_pBlockTable = m_builtBlocks.data();
  m_pHeader = &m_descriptor.header;
  return 0;
}

FileResult COrv7FileDpl::StepOpenById() {
  DropFiles();
  {
    std::lock_guard<std::mutex> guard(m_nodeLock);
    m_pNode = m_req.pNode;
    if (m_pNode == nullptr) return kFileInvalidArgument;
  }
  DplListEntry e;
  if (!GetDplList().FindBestEntry(m_req.uId, &e, true)) return kFilePackageEntryNotFound;
  if (e.pEntry == nullptr || e.pFile == nullptr) {
    // The lookup was asked to take a file reference; an entry that is not kept in m_entry has to
    // give it back here.
    GetDplList().DropFileRef(e.pFile);
    return kFilePackageEntryNotFound;
  }
  m_entry = e;
  m_bHasEntry = true;
  m_descriptor = ReadDplDescriptor(e.pEntry);
  // A copy: the index table may be unmounted between the steps of a load.
  const uint32_t n = m_descriptor.header.uBlockCount;
  m_builtBlocks.resize(n);
  // The block records follow the descriptor directly: 3 blocks are 36 bytes starting 72 bytes into
  // the entry.
  if (n > 0) std::memcpy(m_builtBlocks.data(), e.pEntry + kDplDescriptorSize, n * sizeof(DplBlockRecord));
  m_pBlockTable = m_builtBlocks.data();
  m_pHeader = &m_descriptor.header;
  // For other storage kinds the data is the package itself and is read during extraction. Here it
  // is an index text that names the files to load.
  if (m_descriptor.uStorage != kDplStorageSeparateFiles) return 0;

  COrv7FileAny* pFile = e.pFile;
  const uint32_t uSize = m_descriptor.uDataSize;
  // The size comes from the pack, so it is limited before memory is allocated for it.
  if (uSize > kMaxIndexText) return kFileOverrun;
  // A file marked keep-open is used as it stands; another is opened here and closed below. After
  // this point errors travel in r, so that the close is still reached.
  if (!pFile->IsKeepOpen()) {
    const FileResult r = pFile->Open(0, kFileLoadPriority, false);
    if (r < 0) return r;
  }
  std::vector<char> text(uSize);
  FileResult r = pFile->Seek(static_cast<int64_t>(m_descriptor.uDataOffset), 0, 0, false);
  if (r >= 0 && uSize > 0) r = pFile->Read(text.data(), uSize, 0, false);
  if (r >= 0 && uSize > 0 && r != static_cast<FileResult>(uSize)) r = kFilePackageTableFailed;
  if (r >= 0) {
    // The package name: the first line without its first byte.
    uint32_t k = 0;
    // A first line "#menu\r\n" gives "menu". Longer names are cut to fit the buffer with its
    // terminator.
    for (uint32_t i = 1; i < uSize && k < sizeof(m_szName) - 1 && text[i] != '\n' && text[i] != '\r'; ++i) {
      m_szName[k++] = text[i];
    }
    m_szName[k] = 0;
    // BuildIndex clears the descriptor, yet StepExtract still needs uStorage to choose its path.
    const DplPackageDescriptor entryDescriptor = m_descriptor;
    r = BuildIndex(pFile, text.data(), uSize);
    // The entry's own fields stay; the header becomes the composed one.
    const DplFhmHeader composed = m_descriptor.header;
    m_descriptor = entryDescriptor;
    m_descriptor.header = composed;
  }
  if (!pFile->IsKeepOpen()) pFile->Close(0, false);
  // A positive r may be a byte count from a read, so success is brought down to 0.
  return r < 0 ? r : 0;
}

FileResult COrv7FileDpl::StepOpenByPath() {
  DropFiles();
  {
    std::lock_guard<std::mutex> guard(m_nodeLock);
    m_pNode = m_req.pNode;
    // Unlike the open by id, this one also delivers the header to the caller, so both pointers are
    // required.
    if (m_pNode == nullptr || m_req.pHeader == nullptr) return kFileInvalidArgument;
  }
  m_pszSecondName = m_req.pszSecondName;
  COrv7FileAny* pFile = GetDplList().FindFile(m_req.nFileNumber, true);
  if (pFile == nullptr) return kFileInvalidArgument;
  // Stored before anything can fail, so that the reference belongs to DropFiles on each error
  // return.
  m_pPathFile = pFile;
  FileResult r;
  if (m_req.pText != nullptr && m_req.uTextSize > 0) {
    r = BuildIndex(pFile, m_req.pText, m_req.uTextSize);
  } else {
    // The first load, without a buffer, gives the size; the second one fills a buffer of that
    // size.
    r = pFile->LoadFile(m_req.szIndexName, nullptr, 0, 0, 0, false);
    if (r < 0) return r;
    if (r > static_cast<FileResult>(kMaxIndexText)) return kFileOverrun;
    std::vector<char> text(static_cast<size_t>(r));
    const uint32_t uSize = static_cast<uint32_t>(r);
    if (uSize > 0) {
      r = pFile->LoadFile(m_req.szIndexName, text.data(), uSize, 0, 0, false);
      if (r < 0) return r;
    }
    r = BuildIndex(pFile, text.data(), static_cast<uint32_t>(r));
  }
  if (r < 0) return r;
  std::lock_guard<std::mutex> guard(m_nodeLock);
  // The lock was free during the build, so the node may have been detached meanwhile and the
  // caller's header may be gone.
  if (m_req.pHeader == nullptr) return kFileCancelled;
  *m_req.pHeader = m_descriptor.header;
  return 0;
}

// ---- extract ----

COrv7FileAny* COrv7FileDpl::DataFile() const { return m_pPathFile != nullptr ? m_pPathFile : m_entry.pFile; }

FileResult COrv7FileDpl::FeedNode(const void* pData, uint32_t uSize) {
  // Held across the feed so that the node cannot be detached, and then destroyed by its owner, in
  // the middle of it. A cancel is reported in preference to a missing node.
  std::lock_guard<std::mutex> guard(m_nodeLock);
  if (IsCancelled()) return kFileCancelled;
  if (m_pNode == nullptr) return kFilePackageRefused;
  return m_pNode->Feed(pData, uSize, m_pHeader) < 0 ? kFilePackageRefused : 0;
}

int64_t COrv7FileDpl::NodeStreamPosition() {
  std::lock_guard<std::mutex> guard(m_nodeLock);
  // -1 means there is no position to compare, either because the node is detached or because it
  // has not begun; callers then skip their length checks.
  if (m_pNode == nullptr || !m_pNode->IsBegun()) return -1;
  return m_pNode->GetStreamPosition();
}

FileResult COrv7FileDpl::PassUnits() {
  FileResult r = 0;
  while (m_extract.HasFinished()) {
    SegmentUnit* pUnit = m_extract.TakeNextUnit();
    if (pUnit == nullptr) break;
    const FileResult rFeed = FeedNode(pUnit->abOutput, pUnit->header.uPlainSize);
    // The first error is kept, but the loop goes on: each finished unit must be taken and released
    // even when the node refuses its data.
    if (rFeed < 0 && r == 0) r = rFeed;
    ReleaseSegmentUnit(pUnit);
  }
  return r;
}

// Blocks until the extractor has no more work. Units finished meanwhile are not passed to the
// node.
void COrv7FileDpl::DrainExtractor() {
  // No batch may run when the extractor is reset.
  while (m_extract.Feed(nullptr, 0, true) == COrv7DplExtract::kFeedWorking) {
  }
  m_extract.Reset();
}

FileResult COrv7FileDpl::Finish(FileResult r) {
  // Just these two states can have extractor work in progress. The drain comes before the file is
  // closed and the state is reset.
  if (m_nState == kStateStream || m_nState == kStateEnd) DrainExtractor();
  m_nState = kStateStart;
  if (m_bHasEntry && m_entry.pFile != nullptr && !m_entry.pFile->IsKeepOpen()) m_entry.pFile->Close(0, false);
  // The composed index is gone after one run, so a package of separate files must be opened again
  // before another Extract. A streamed package keeps its descriptor and can be extracted again.
  m_composed.Reset();
  return r;
}

FileResult COrv7FileDpl::StepExtract() {
  switch (m_nState) {
    case kStateStart: {
      // A package opened by path has no list entry and is always built from separate files; with
      // an entry, its storage kind decides.
      if ((m_bHasEntry && m_descriptor.uStorage == kDplStorageSeparateFiles) || (!m_bHasEntry && m_pPathFile != nullptr)) {
        m_nState = kStateTable;
        return kFilePending;
      }
      if (!m_bHasEntry) return Finish(kFilePackageEntryNotFound);
      m_nState = kStateOpenStream;
      return kFilePending;
    }
    case kStateOpenStream: {
      COrv7FileAny* pFile = m_entry.pFile;
      if (pFile == nullptr) return Finish(kFilePackageNoFile);
      if (!pFile->IsKeepOpen()) {
        const FileResult r = pFile->Open(0, kFileLoadPriority, false);
        if (r < 0) return Finish(r);
      }
      const FileResult r = pFile->Seek(static_cast<int64_t>(m_descriptor.uDataOffset), 0, 0, false);
      if (r < 0) return Finish(r);
      m_extract.Reset();
      m_uRemaining = m_descriptor.uDataSize;
      m_auFill[0] = m_auFill[1] = 0;
      m_uLastBuffer = 0;
      m_uReadCount = 0;
      if (m_descriptor.nKeyIndex >= 0) m_extract.SetKeyIndex(m_descriptor.nKeyIndex);
      m_nState = kStateStream;
      return kFilePending;
    }
    case kStateStream: {
      // An empty feed only polls. While a batch is working, finished units are passed on and the
      // step returns, so neither read buffer is refilled under the extractor.
      const int32_t nPoll = m_extract.Feed(nullptr, 0, false);
      if (nPoll == COrv7DplExtract::kFeedBusy) return Finish(kFileExtractorRefused);
      if (nPoll == COrv7DplExtract::kFeedWorking) {
        const FileResult r = PassUnits();
        return r < 0 ? Finish(r) : kFilePending;
      }
      FileResult r = PassUnits();
      if (r < 0) return Finish(r);
      if (IsCancelled()) {
        // The cancel is not reported yet: the end state first drains the extractor, then returns
        // kFileCancelled.
        m_nState = kStateEnd;
        return kFilePending;
      }
      // The offered buffer keeps its fill until it is read into again: the
      // package is complete once a read finds nothing left while the other
      // buffer is drained too.
      const uint64_t uLast = m_auFill[m_uLastBuffer];
      if (uLast > 0 && m_extract.Feed(m_abBuffer[m_uLastBuffer], static_cast<uint32_t>(uLast), false) ==
                           COrv7DplExtract::kFeedBusy) {
        return Finish(kFileExtractorRefused);
      }
      // With 1.5 read sizes of data, the first pass fills buffer 1. The second offers it and fills
      // buffer 0 with the remaining half, and the third offers buffer 0 and reads nothing. The
      // fourth clears buffer 0 too, and only then are both fills 0 and the stream at its end.
      m_uLastBuffer ^= 1;
      m_auFill[m_uLastBuffer] = 0;
      const uint64_t uWant = m_uRemaining < kReadSize ? m_uRemaining : kReadSize;
      if (uWant > 0) {
        r = m_entry.pFile->Read(m_abBuffer[m_uLastBuffer], uWant, 0, false);
        ++m_uReadCount;
        if (r < 0 || r == 0) {
          // A short pack (no bytes where the descriptor promised some) fails like a read error.
          const FileResult rRead = r < 0 ? r : kFileFailure;
          while (m_extract.Feed(nullptr, 0, true) == COrv7DplExtract::kFeedWorking) {
          }
          m_extract.Reset();
          // The extractor is already drained, and with this state Finish does not do it again.
          m_nState = kStateStart;
          return Finish(rRead);
        }
        // A partial read is accepted: 60 of 100 wanted bytes fill 60 and leave 40 for the next
        // pass. The cap keeps the unsigned remainder from wrapping.
        const uint64_t uGot = static_cast<uint64_t>(r) < uWant ? static_cast<uint64_t>(r) : uWant;
        m_auFill[m_uLastBuffer] = uGot;
        m_uRemaining -= uGot;
      }
      if (m_uRemaining == 0 && m_auFill[0] == 0 && m_auFill[1] == 0) m_nState = kStateEnd;
      return kFilePending;
    }
    case kStateEnd: {
      DrainExtractor();
      m_nState = kStateStart;
      if (IsCancelled()) return Finish(kFileCancelled);
      // A stream that ended before the package was complete (a cut last
      // record, segments shorter than the header says) is a broken package.
      const int64_t nPos = NodeStreamPosition();
      // With a stream size of 1000, a node that stopped at 900 fails here. An unknown position
      // skips the test.
      if (nPos >= 0 && m_pHeader != nullptr && static_cast<uint64_t>(nPos) < m_pHeader->uStreamSize) {
        return Finish(kFileExtractorRefused);
      }
      return Finish(0);
    }
    case kStateTable: {
      // The table is empty when the index could not be built or an earlier run has used it up.
      if (m_composed.table.empty()) return Finish(kFilePackageRefused);
      const FileResult r = FeedNode(m_composed.table.data(), static_cast<uint32_t>(m_composed.table.size()));
      if (r < 0) return Finish(r);
      m_uNextFile = 0;
      // Node positions count from the start of the table, so the first source begins where the
      // table ends.
      m_uSourceEnd = m_composed.table.size();
      m_nState = kStateFiles;
      return kFilePending;
    }
    case kStateFiles: {
      const FileResult r = LoadNextFile();
      return r == kFilePending ? r : Finish(r);
    }
    default:
      return Finish(kFileFailure);
  }
}

FileResult COrv7FileDpl::FeedRange(COrv7FileAny* pFile, uint64_t uOffset, uint64_t uSize, bool bStopOnCancel) {
  FileResult r = pFile->Seek(static_cast<int64_t>(uOffset), 0, 1, false);
  if (r < 0) return r;
  while (uSize > 0) {
    // Stopping early is not an error here; the cancel is reported by the padding that follows or
    // by the end of LoadNextFile.
    if (bStopOnCancel && IsCancelled()) return 0;
    const uint32_t n = static_cast<uint32_t>(uSize < kReadSize ? uSize : kReadSize);
    // The extractor is not used on this path, so its first read buffer is free. A short read
    // fails, because the caller has already worked out how many bytes must exist.
    r = pFile->Read(m_abBuffer[0], n, 1, false);
    if (r < 0) return r;
    if (r != static_cast<FileResult>(n)) return kFileFailure;
    r = FeedNode(m_abBuffer[0], n);
    if (r < 0) return r;
    uSize -= n;
  }
  return 0;
}

FileResult COrv7FileDpl::LoadNextFile() {
  // Handles one source per call: kFilePending after each, and 0 once none are left.
  if (m_uNextFile >= m_composed.sources.size()) return 0;
  const IndexSourceFile& src = m_composed.sources[m_uNextFile];
  COrv7FileAny* pFile = DataFile();
  if (pFile == nullptr) return kFilePackageNoFile;
  FileResult r = 0;
  // A source that cannot be opened, is empty or, when not taken whole, differs from its expected
  // size is no error. It feeds nothing, and the padding below fills its place with zeros so that
  // later sources keep their positions.
  if (pFile->OpenPath(src.szPath, 1, kFileLoadPriority, false) >= 0) {
    const FileResult nSize = pFile->GetSize(1, false);
    if (nSize > 0) {
      const uint64_t uFileSize = static_cast<uint64_t>(nSize);
      if (src.bDfhm) {
        // The file is read twice: the header alone shows how large the table is, then everything
        // up to the data offset is loaded.
        uint8_t head[sizeof(DfhmHeader)];
        r = pFile->Seek(0, 0, 1, false);
        if (r >= 0) r = pFile->Read(head, sizeof(head), 1, false);
        if (r >= 0 && (r != static_cast<FileResult>(sizeof(head)) || !IsDfhmMagic(head))) r = kFileBadPackageHeader;
        std::vector<uint8_t> table;
        COrv7DFhm view;
        if (r >= 0) {
          view.Set(head, sizeof(head));
          const uint32_t uData = view.GetDataOffset();
          const uint64_t uNeeded = sizeof(DfhmHeader) + static_cast<uint64_t>(view.GetEntryCount()) * sizeof(DfhmEntry);
          // The table must hold the header and all entries and must end inside the file. The
          // needed size is computed in 64 bits, so a huge entry count cannot wrap to a small one,
          // and memory is allocated only after the check.
          if (uData < sizeof(DfhmHeader) || uData > uFileSize || uNeeded > uData) r = kFileBadPackageHeader;
          if (r >= 0) {
            table.resize(uData);
            r = pFile->Seek(0, 0, 1, false);
            if (r >= 0) r = pFile->Read(table.data(), uData, 1, false);
            if (r >= 0 && r != static_cast<FileResult>(uData)) r = kFileBadPackageHeader;
          }
        }
        if (r >= 0) {
          view.Set(table.data(), static_cast<uint32_t>(table.size()));
          // Feeds just the files' data, in the order of the walk; folders add no bytes. A failed
          // feed stops the walk and leaves its error in r.
          struct Feeder : IDfhmVisitor {
            COrv7FileDpl& self;
            COrv7FileAny* f;
            const COrv7DFhm& t;
            FileResult r = 0;
            Feeder(COrv7FileDpl& s, COrv7FileAny* ff, const COrv7DFhm& tt) : self(s), f(ff), t(tt) {}
            bool OnFile(uint32_t i) override {
              r = self.FeedRange(f, t.GetEntryDataOffset(i), t.GetEntrySize(i), false);
              return r >= 0;
            }
            bool OnFolderBegin(uint32_t) override { return true; }
            bool OnFolderEnd(uint32_t) override { return true; }
          } feeder(*this, pFile, view);
          // Without an error from the feeder, the walk itself rejected the table, which counts as
          // a bad header.
          if (!WalkDfhm(view, uFileSize, feeder)) r = feeder.r < 0 ? feeder.r : kFileBadPackageHeader;
        }
      } else if (src.bWholeFile && src.bReadAtOnce) {
        // This source reaches the node in a single feed; the other kinds are split into pieces of
        // at most kReadSize.
        std::vector<uint8_t> buf(src.uSize);
        r = pFile->Seek(src.uDataOffset, 0, 1, false);
        if (r >= 0 && src.uSize > 0) r = pFile->Read(buf.data(), src.uSize, 1, false);
        if (r >= 0 && src.uSize > 0 && r != static_cast<FileResult>(src.uSize)) r = kFileFailure;
        if (r >= 0) r = FeedNode(buf.data(), src.uSize);
      } else if (src.bWholeFile) {
        r = FeedRange(pFile, src.uDataOffset, src.uSize, false);
      } else if (uFileSize == src.uSize && src.uDataOffset <= uFileSize) {
        // Exactly the bytes of the source's items: bytes after them are not part of the package.
        uint64_t uBytes = uFileSize - src.uDataOffset;
        // For a 500-byte file with its data at 100, 400 bytes are left; if the items take 300,
        // only those are fed.
        if (m_uNextFile < m_composed.sourceBytes.size() && m_composed.sourceBytes[m_uNextFile] < uBytes)
          uBytes = m_composed.sourceBytes[m_uNextFile];
        r = FeedRange(pFile, src.uDataOffset, uBytes, true);
      }
    }
    // Closed before the result is looked at, so a failed source does not leave its file open.
    pFile->Close(1, false);
    if (r < 0) return r;
  }
  // Must run before the index moves on, because it looks up the byte count of the current source.
  r = PadToSourceEnd();
  if (r < 0) return r;
  ++m_uNextFile;
  return IsCancelled() ? kFileCancelled : kFilePending;
}

FileResult COrv7FileDpl::PadToSourceEnd() {
  // The end moves even when no padding is needed. With a table of 256 bytes and sources of 100 and
  // 50, the ends are 356 and 406; a first source that stopped at 300 gets 56 zero bytes.
  if (m_uNextFile < m_composed.sourceBytes.size()) m_uSourceEnd += m_composed.sourceBytes[m_uNextFile];
  const int64_t nStart = NodeStreamPosition();
  if (nStart < 0) return 0;
  uint64_t uPos = static_cast<uint64_t>(nStart);
  if (uPos >= m_uSourceEnd) return 0;
  std::memset(m_abBuffer[0], 0, kReadSize);
  // Padding also stops at the stream size in the header, since the package takes nothing beyond
  // it.
  while (uPos < m_uSourceEnd && (m_pHeader == nullptr || uPos < m_pHeader->uStreamSize)) {
    const uint32_t n = static_cast<uint32_t>(m_uSourceEnd - uPos < kReadSize ? m_uSourceEnd - uPos : kReadSize);
    const FileResult r = FeedNode(m_abBuffer[0], n);
    if (r < 0) return r;
    const int64_t nNext = NodeStreamPosition();
    // If the node is detached or its position stands still, the loop would never end without this.
    if (nNext < 0 || static_cast<uint64_t>(nNext) <= uPos) break;
    uPos = static_cast<uint64_t>(nNext);
  }
  return 0;
}

FileResult COrv7FileDpl::StepClose() {
  // With both files dropped, an Extract after this ends with kFilePackageEntryNotFound until a new
  // open succeeds.
  DropFiles();
  {
    std::lock_guard<std::mutex> guard(m_nodeLock);
    m_req = Request{};
  }
  m_reqText.clear();
  m_reqSecondName.clear();
  m_uRemaining = 0;
  m_auFill[0] = m_auFill[1] = 0;
  m_uLastBuffer = 0;
  m_composed.Reset();
  m_builtBlocks.clear();
  m_builtBlocks.shrink_to_fit();
  // It pointed into the block vector that was just emptied. The descriptor is kept; Reset is what
  // clears that as well.
  m_pBlockTable = nullptr;
  return 0;
}

}  // namespace ORV
