// Shared helpers of the file tests: a scratch folder that is the current
// folder for the test's length, small file writers and the archive packer.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace filetest {

inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Runs kdfpack with the given arguments (already quoted); true on exit code 0.
inline bool Pack(const std::string& args, std::string* pOutput = nullptr) {
  const std::string cmd = std::string("'") + ORV_KDFPACK + "' " + args + (pOutput ? " > pack.out" : "");
  const int rc = std::system(cmd.c_str());
  if (pOutput != nullptr) {
    const std::vector<uint8_t> out = ReadBytes("pack.out");
    pOutput->assign(out.begin(), out.end());
  }
  return rc == 0;
}

class ScratchDir : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv_file_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m_dir = tmpl;
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
  }
  void TearDown() override {
    std::filesystem::current_path(m_old);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::filesystem::path m_dir;
  std::filesystem::path m_old;
};

}  // namespace filetest
