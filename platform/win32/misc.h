// Process-level Win32 calls of the stand-in: last error, debugger output, message box,
// sleeping and clocks, the command line, text conversion, the Documents folder, the OS
// version, the memory status and process exit.
#pragma once
#include "win32/types.h"

struct HWND__;

DWORD GetLastError();
void SetLastError(DWORD dwError);

// Writes the text to standard error (the headless run's debugger output); the wide form as
// UTF-8.
void OutputDebugStringA(LPCSTR pszText);
void OutputDebugStringW(LPCWSTR pszText);

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_YESNO 0x00000004u
#define MB_ICONERROR 0x00000010u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONINFORMATION 0x00000040u
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
// Recorded and printed to standard error; answers what the test set (IDOK by default).
int MessageBoxA(HWND__* hWnd, LPCSTR pszText, LPCSTR pszCaption, UINT uType);

void Sleep(DWORD dwMilliseconds);
DWORD GetTickCount();
// Monotonic clock in nanoseconds; the frequency is 1e9.
BOOL QueryPerformanceCounter(LARGE_INTEGER* pCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* pFrequency);

// The process's own argv (from /proc/self/cmdline, or what a test set), each argument
// quoted where needed, as UTF-16.
LPWSTR GetCommandLineW();
// Splits a command line by the Win32 rules (blanks, double quotes, backslashes before
// quotes). One block: free it with LocalFree. Null on a null line.
LPWSTR* CommandLineToArgvW(LPCWSTR pszCmdLine, int* pnArgs);
using HLOCAL = void*;
HLOCAL LocalFree(HLOCAL hMem);

#define CP_ACP 0u
#define CP_UTF8 65001u
// Both code pages are UTF-8 here. Lengths of -1 include the terminating zero. A result
// that does not fit the output fails with 0 and ERROR_INSUFFICIENT_BUFFER; a zero output
// size returns the size needed.
int WideCharToMultiByte(UINT uCodePage, DWORD dwFlags, LPCWSTR pszWide, int nWide, LPSTR pszMulti, int nMulti,
                        LPCSTR pszDefaultChar, BOOL* pbUsedDefault);
int MultiByteToWideChar(UINT uCodePage, DWORD dwFlags, LPCSTR pszMulti, int nMulti, LPWSTR pszWide, int nWide);
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_NO_UNICODE_TRANSLATION 1113u

// The personal-documents folder is $HOME/Documents (created when missing). Paths are
// returned with '/' separators; MAX_PATH characters of room are expected.
#define MAX_PATH 260
#define CSIDL_PERSONAL 0x0005
#define SHGFP_TYPE_CURRENT 0
HRESULT SHGetFolderPathA(HWND__* hWnd, int nFolder, HANDLE hToken, DWORD dwFlags, LPSTR pszPath);
HRESULT SHGetFolderPathW(HWND__* hWnd, int nFolder, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
// Reports version 6.1 unless a test or ORV_WIN32_OS_VERSION ("major.minor") says otherwise.
BOOL GetVersionExA(OSVERSIONINFOA* pInfo);

struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* pStatus);

// Runs the stand-ins' exit reports, flushes the standard streams and ends the process at
// once, like its namesake ending every thread (no static destructors run). A test can
// install a handler instead (sim.h); the call then returns.
void ExitProcess(UINT uExitCode);
