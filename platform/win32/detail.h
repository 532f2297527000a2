// Internal links between the Win32 stand-in's files.
#pragma once

namespace win32detail {
void ResetWindows();
void ResetKeyboard();
void ResetMisc();
// Prints a line of what the platform saw to standard error, prefixed "[win32] ".
void Report(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
}  // namespace win32detail
