// File helpers of the asset importers: whole-file reads with a size cap, and writes that never
// leave a half file (each file is written under a temporary name, then renamed over the old one).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

using Bytes = std::vector<uint8_t>;

// The file's bytes; false with a message naming the file when it cannot be read or is larger
// than nMaxBytes.
bool ReadFileBytes(const std::string& path, size_t nMaxBytes, Bytes* pOut, std::string* pError);

// Writes every file or none: all go to temporary names first, and only when each is whole are
// they renamed into place (a failure removes the temporary files and keeps the old ones).
struct OutputFile {
  std::string path;
  const Bytes* pBytes;
};
bool WriteFilesWhole(const std::vector<OutputFile>& files, std::string* pError);

}  // namespace assets
