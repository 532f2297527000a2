// An any-file over named files held in memory, for the DPL tests and fuzz
// targets: Open (selector 0) opens the pack name, OpenPath and LoadFile look a
// path up. Every read can call a hook (to cancel from inside a step).
#pragma once
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "file/FileAny.h"

// Serves reads from the byte vectors in the files map through two cursors, one for selector 0 and
// one shared by the other selectors. DoOpen points a cursor at the chosen vector and rewinds it;
// DoRead, DoSeek and DoGetSize then work through that pointer. An opened entry must stay in the
// map, because erasing it leaves the pointer dangling, and closing does not clear it.
class CMemoryFolderFile : public ORV::COrv7FileAny {
public:
  explicit CMemoryFolderFile(int32_t nKind = ORV::kFileKindIO) {
    SetKind(nKind);
    SetKeepOpen(true);
  }
  std::map<std::string, std::vector<uint8_t>> files;
  std::string pack = "pack";
  int nReads = 0;
  std::function<void()> onRead;

  ORV::FileResult LoadFile(const char* pszName, void* pDest, uint32_t uSize, uint32_t uOffsetLow, uint32_t,
                           bool) override {
    auto it = files.find(pszName != nullptr ? pszName : "");
    if (it == files.end()) return ORV::kFileNotFound;
    if (pDest == nullptr) return static_cast<ORV::FileResult>(it->second.size());
    // Past the end nothing is read; without this check the subtraction below would wrap to a huge
    // count.
    if (uOffsetLow > it->second.size()) return 0;
    const size_t n = std::min<size_t>(uSize, it->second.size() - uOffsetLow);
    std::memcpy(pDest, it->second.data() + uOffsetLow, n);
    return static_cast<ORV::FileResult>(n);
  }

protected:
  ORV::FileResult DoOpen() override {
    const std::string name = m_req.bPathGiven ? std::string(m_req.szPath) : pack;
    auto it = files.find(name);
    const int s = m_req.uSelector == 0 ? 0 : 1;
    if (it == files.end()) {
      // Dropping the old pointer makes later reads on this selector fail instead of continuing in
      // the previously opened file.
      m_pOpen[s] = nullptr;
      return ORV::kFileNotFound;
    }
    m_pOpen[s] = &it->second;
    m_aPos[s] = 0;
    return 0;
  }
  ORV::FileResult DoClose() override { return 0; }
  ORV::FileResult DoRead() override {
    const int s = m_req.uSelector == 0 ? 0 : 1;
    ++nReads;
    // Runs before the pointer check, so the hook and the count also see reads that fail.
    if (onRead) onRead();
    if (m_pOpen[s] == nullptr) return ORV::kFileFailure;
    const std::vector<uint8_t>& f = *m_pOpen[s];
    const uint64_t left = m_aPos[s] < f.size() ? f.size() - m_aPos[s] : 0;
    const uint64_t n = std::min<uint64_t>(left, m_req.uSize);
    if (n > 0) std::memcpy(m_req.pData, f.data() + m_aPos[s], n);
    m_aPos[s] += n;
    return static_cast<ORV::FileResult>(n);
  }
  ORV::FileResult DoWrite() override { return ORV::kFileNotSupported; }
  ORV::FileResult DoSeek() override {
    const int s = m_req.uSelector == 0 ? 0 : 1;
    if (m_pOpen[s] == nullptr) return ORV::kFileFailure;
    const int64_t size = static_cast<int64_t>(m_pOpen[s]->size());
    const int64_t base = m_req.uOrigin == 1 ? static_cast<int64_t>(m_aPos[s]) : m_req.uOrigin == 2 ? size : 0;
    const int64_t at = base + m_req.nOffset;
    // The end itself is a valid position: in 100 bytes, origin 2 with offset -10 lands on 90,
    // offset 0 on 100, and offset 1 is refused.
    if (at < 0 || at > size) return ORV::kFileOutOfRange;
    m_aPos[s] = static_cast<uint64_t>(at);
    return 0;
  }
  ORV::FileResult DoGetSize() override {
    const int s = m_req.uSelector == 0 ? 0 : 1;
    return m_pOpen[s] ? static_cast<ORV::FileResult>(m_pOpen[s]->size()) : ORV::kFileFailure;
  }

private:
  const std::vector<uint8_t>* m_pOpen[2] = {nullptr, nullptr};
  uint64_t m_aPos[2] = {0, 0};
};
