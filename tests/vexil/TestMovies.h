// Helpers of the UI player tests: movies from the text form, and an allocator that counts.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "vexil/Memory.h"
#include "vxbmovie/VxbWriter.h"

namespace vexil_test {

inline std::vector<uint8_t> Build(const std::string& text) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(vxbmovie::BuildMovie(text, out, &error)) << error;
  return out;
}

inline std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(ORV_TEST_DIR) + "/movies/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Hands out malloc blocks and remembers each live one with its size.
class CountingAllocator : public vexil::MemoryAllocator {
public:
  ~CountingAllocator() override {
    for (auto& [p, n] : live) std::free(p);
  }
  void* Allocate(size_t nSize) override {
    requests.push_back(nSize);
    if (bFail) return nullptr;
    void* p = std::malloc(nSize);
    live[p] = nSize;
    return p;
  }
  void Free(void* p) override {
    ASSERT_EQ(live.count(p), 1u) << "freed a block this allocator did not make";
    live.erase(p);
    std::free(p);
    ++frees;
  }
  std::map<void*, size_t> live;
  std::vector<size_t> requests;
  int frees = 0;
  bool bFail = false;
};

}  // namespace vexil_test
