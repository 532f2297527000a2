// Model packages loaded in memory for the actor and texture-manager tests.
#pragma once
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplWriter.h"

// A package tree fed into preallocated blocks; the node stays valid while the object lives.
class LoadedPackage {
public:
  explicit LoadedPackage(const ORV::DplBuildItem& root) {
    ORV::BuildDplPackage(root, m_built);
    for (const DplBlockRecord& r : m_built.blocks) {
      DplBlockDescriptor d{};
      d.SetFromRecord(r);
      const size_t a = r.uAlignment < 16 ? 16 : r.uAlignment;
      void* p = std::aligned_alloc(a, (r.uSize + a - 1) / a * a + a);
      std::memset(p, 0, (r.uSize + a - 1) / a * a + a);
      m_mem.push_back(p);
      d.SetBase(p);
      m_desc.push_back(d);
    }
    m_ok = m_node.Begin(&m_built.header, m_desc.data()) == 0 &&
           m_node.Feed(m_built.stream.data(), static_cast<uint32_t>(m_built.stream.size())) == 0;
  }
  ~LoadedPackage() {
    for (void* p : m_mem) std::free(p);
  }
  LoadedPackage(const LoadedPackage&) = delete;
  LoadedPackage& operator=(const LoadedPackage&) = delete;

  bool Ok() const { return m_ok; }
  CDplPackage* Node() { return &m_node; }
  uint8_t* Item(uint32_t i) { return static_cast<uint8_t*>(m_node.GetItemData(i)); }

private:
  ORV::DplBuiltPackage m_built;
  std::vector<DplBlockDescriptor> m_desc;
  std::vector<void*> m_mem;
  CDplPackage m_node;
  bool m_ok = false;
};

inline ORV::DplBuildItem DataItem(std::vector<uint8_t> bytes) {
  ORV::DplBuildItem it;
  it.data = std::move(bytes);
  return it;
}

inline ORV::DplBuildItem PackageItem(std::vector<ORV::DplBuildItem> children) {
  ORV::DplBuildItem it;
  it.bPackage = true;
  it.children = std::move(children);
  return it;
}

// Node data of two nodes: node 0 (key 1) the root, node 1 (key 2) its child.
inline std::vector<uint8_t> TwoNodeSkeleton() {
  std::vector<uint8_t> b(96, 0);
  auto put16 = [&b](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
  auto put32 = [&b](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  put32(0, 0x00544E4Du);
  put32(8, 96);
  put16(12, 2);
  put32(24, 40);  // keys
  put32(28, 48);  // node numbers
  put32(32, 52);  // parents
  put32(36, 56);  // entries
  put32(40, 1);
  put32(44, 2);
  put16(48, 1);
  put16(50, 2);
  put16(52, 0xFFFF);
  put16(54, 0);
  put16(58, 1);  // node 0: one child, the first being node 1
  put16(60, 1);
  put16(76, 1);  // node 1
  return b;
}
