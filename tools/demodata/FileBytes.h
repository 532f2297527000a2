#pragma once
// Writes the demo data writers' bytes to a file, making its folders first; false when it cannot.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace demodata {

inline bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& b) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(f);
}

}  // namespace demodata
