// The resource of one loaded DPL package (its node, header copy, name and memory blocks) and the
// loader that fills it through one of the two shared DPL package files.
#pragma once
#include <cstdint>

#include "file/dpl/DplLayout.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/Resource.h"

namespace ORV {

class COrv7File;
class COrv7FileDpl;

class COrv7ResourceDpl : public COrv7Resource {
public:
  static constexpr uint32_t kNameSize = 128;

  COrv7ResourceDpl();
  ~COrv7ResourceDpl() override;

  void OnUnload() override { ReleaseMemory(); }

  // Frees every block (last to first) and clears the package node.
  void ReleaseMemory();
  // Fills the descriptor's base by its class (0, 1: program heap; 2: the owner's physics
  // memory; others none); whether it got memory.
  bool AllocateBlock(DplBlockDescriptor& descriptor);
  // Copies the header, allocates the blocks of the table and begins the package node.
  bool SetupMemory(const DplFhmHeader* pHeader, const DplBlockRecord* pBlocks);
  // Hands every class-2 block with memory to the file's completion hook.
  void CollectItems(COrv7File* pFile);
  void ComputeMemoryTotals();
  // Index 0: class-0 and other bytes, 1: class 2, 2: class 1; other indices 0.
  uint32_t GetMemoryTotal(int32_t nIndex) const;
  void ResetMemoryTotals();
  uint64_t GetTotalDataSize() const { return m_package.GetTotalDataSize(); }

  CDplPackage* GetPackage() { return &m_package; }
  const CDplPackage* GetPackage() const { return &m_package; }
  DplFhmHeader* GetHeader() { return &m_header; }
  const char* GetName() const { return m_szName; }
  // Copies at most kNameSize bytes; the last byte is always 0.
  void SetName(const char* pName);

private:
  void FreeBlock(uint32_t uClass, void* pBase);

  CDplPackage m_package;
  DplFhmHeader m_header;
  char m_szName[kNameSize];
  uint32_t m_auTotal[3];
};

class COrv7ResourceLoaderDpl : public COrv7ResourceLoader {
public:
  static constexpr int32_t kPriority = 600;
  static constexpr uint32_t kTextSize = 256;

  COrv7ResourceLoaderDpl();
  ~COrv7ResourceLoaderDpl() override;

  int32_t Step() override;
  int32_t Cancel() override;
  void Finish() override;

  void SetDplId(DplId uId) { m_uDplId = uId; }
  DplId GetDplId() const { return m_uDplId; }
  void SetPath(const char* pszPath);
  // Copies the bytes into a loader-held block (index text for the open by path).
  void SetBuffer(const void* pData, uint32_t uSize, bool bOwned);
  void SetSecondName(const char* pszName);
  int32_t GetSubState() const { return m_nSubState; }
  COrv7FileDpl* GetFile() const { return m_pFile; }

  // Restarts granted after a failure of a main-pack package (see the resource manager).
  int32_t GetRetryCount() const { return m_nRetries; }
  void CountRetry() { ++m_nRetries; }

  // The pool of the two package files; idle files in it, and its size.
  static uint32_t GetFilePoolSize();
  static COrv7FileDpl* GetPoolFile(uint32_t uIndex);
  // Closes the pooled files whose request ran on after a loader gave up waiting for it, once
  // that request has ended (dropping their references on package files). Taking a file does
  // this too; the file system's shutdown should, before the DPL list goes.
  static void CloseStaleFiles();

private:
  COrv7ResourceDpl* Target() const;
  int32_t Fail();
  void ReturnFile(bool bStale = false);

  DplId m_uDplId = 0;
  COrv7FileDpl* m_pFile = nullptr;
  int32_t m_nSubState = 0;
  uint8_t m_bPath = 0;
  char m_szPath[kTextSize] = {};
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_uBufferSize = 0;
  int32_t m_nBufferOwned = 0;
  char m_szSecondName[kTextSize] = {};
  int32_t m_nRetries = 0;
};

}  // namespace ORV
