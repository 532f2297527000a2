// The stand-in's in-process call log. A call keeps its format (a string literal) and its
// arguments; the line is written only when it is read, as vsnprintf into a 512-byte buffer would
// have written it. The oldest half goes once the log holds its most.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace d3d9sim_detail {

class CallLog {
public:
  explicit CallLog(size_t nMost) : m_nMost(nMost) {}
  // pszFormat must outlive the log (a literal); ap holds its arguments.
  void Add(const char* pszFormat, va_list ap);
  void clear();
  size_t size() const { return m_entries.size(); }
  std::vector<std::string> Lines() const;
  size_t CountPrefix(const std::string& prefix) const;

private:
  struct Entry {
    const char* pszFormat;  // null: the bytes hold the line itself
    uint32_t nBegin;        // first byte of the arguments (or the line)
  };
  struct Layout {
    bool bKeptAsText = false;     // a conversion the log does not keep as an argument
    std::vector<uint8_t> args;    // how each argument is read
  };
  const Layout& LayoutOf(const char* pszFormat);
  std::string Line(size_t i) const;
  size_t m_nMost;
  std::unordered_map<const char*, Layout> m_layouts;
  std::vector<Entry> m_entries;
  std::vector<unsigned char> m_bytes;
};

}  // namespace d3d9sim_detail
