/*
 * Reads a file in chunks under a size cap, and writes a set of files in two passes: all contents
 * go to ".part" files first, and renaming starts only once each has been written and closed.
 */
#include "AssetFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace assets {

bool ReadFileBytes(const std::string& path, size_t nMaxBytes, Bytes* pOut, std::string* pError) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *pError = path + ": cannot be read";
    return false;
  }
  pOut->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Tested before appending, so pOut never outgrows the cap; a file of exactly nMaxBytes passes.
    if (pOut->size() + n > nMaxBytes) {
      std::fclose(f);
      *pError = path + ": larger than " + std::to_string(nMaxBytes) + " bytes";
      return false;
    }
    pOut->insert(pOut->end(), buf, buf + n);
  }
  // fread returns 0 at the end and on error alike; only ferror tells them apart, and it needs f
  // still open.
  const bool bError = std::ferror(f) != 0;
  std::fclose(f);
  if (bError) {
    *pError = path + ": read error";
    return false;
  }
  return true;
}

bool WriteFilesWhole(const std::vector<OutputFile>& files, std::string* pError) {
  std::vector<std::string> temps;
  auto drop = [&] {
    std::error_code ec;
    for (const std::string& t : temps) std::filesystem::remove(t, ec);
  };
  for (const OutputFile& o : files) {
    const std::string t = o.path + ".part";
    // Listed before the open, so drop() also covers a file that fails halfway.
    temps.push_back(t);
    FILE* f = std::fopen(t.c_str(), "wb");
    bool bOk = f != nullptr;
    if (f) {
      bOk = o.pBytes->empty() || std::fwrite(o.pBytes->data(), 1, o.pBytes->size(), f) == o.pBytes->size();
      // fclose flushes buffered bytes, so a full disk may show only here; it comes first in the &&
      // to run even after a failed write.
      bOk = std::fclose(f) == 0 && bOk;
    }
    if (!bOk) {
      *pError = o.path + ": cannot be written";
      drop();
      return false;
    }
  }
  for (size_t i = 0; i < files.size(); ++i) {
    std::error_code ec;
    std::filesystem::rename(temps[i], files[i].path, ec);
    if (ec) {
      *pError = files[i].path + ": cannot be written (" + ec.message() + ")";
      drop();
      return false;
    }
  }
  return true;
}

}  // namespace assets
