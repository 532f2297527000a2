// The binding files: the user's input.ini / input_<id>.ini in Documents\VESKO\DRVT and
// default_input.ini in the working folder. Text lines: whole-line section headers, device
// headers "_P_", "_H_", "_G_" (and "_M_" in the default file) followed by the device name,
// and binding lines "KEY= value".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CControllerManagerX360;

// Device names longer than this, or holding a control character (CR, LF, NUL ...), are not
// stored as profile names and never written into a device header.
inline constexpr size_t kMaxDeviceNameLength = 259;
bool IsStorableDeviceName(std::string_view name);
bool IsStorableDeviceName(const char* pszName);

// The decimal value of a binding line as the C library's atoi reads it (leading blanks, a
// sign, digits up to the first other character; 0 without digits), clamped to the int range.
int32_t ParseBindingValue(std::string_view text);

// Lines of a file or of text in memory, without their LF or CR LF. A line longer than the
// line buffer is dropped whole; the last line counts without a line break.
class CBindingLineReader {
public:
  static constexpr size_t kLineBufferSize = 512;  // a line holds at most 511 characters

  CBindingLineReader(const char* pText, size_t nSize);
  // An open file handle; the reader does not close it.
  explicit CBindingLineReader(void* hFile);
  CBindingLineReader(const CBindingLineReader&) = delete;
  CBindingLineReader& operator=(const CBindingLineReader&) = delete;

  // False at the end. The view lives until the next call.
  bool Next(std::string_view& line);

private:
  bool Fill();

  const char* m_pText = nullptr;
  size_t m_nTextSize = 0;
  void* m_hFile = nullptr;
  char m_abChunk[4096];
  size_t m_nChunk = 0;
  size_t m_nPos = 0;
  bool m_bEnd = false;
  char m_abLine[kLineBufferSize + 1];
};

// Applies the lines of a user binding file over the manager's user sets (the caller resets
// them first); the number of values stored.
int32_t ReadUserBindings(CControllerManagerX360& m, CBindingLineReader& reader);
// The user binding file's text for the manager's user sets and profiles.
std::string FormatUserBindings(const CControllerManagerX360& m);
// Applies default_input.ini's lines (with the "#FR" / "#ENDFR" block) to the default sets.
int32_t ReadDefaultBindings(CControllerManagerX360& m, CBindingLineReader& reader);
// default_input.ini's text for the default sets and the plane, helicopter and gunner profiles.
std::string FormatDefaultBindings(const CControllerManagerX360& m);
