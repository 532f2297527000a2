// Win32 files and folders over POSIX: the CreateFile family, find handles,
// file-information records and moves, with the Win32 error codes callers read
// (2 not found, 3 path not found, 5 access denied, 32 sharing violation, 112
// disk full ...). Paths may use '\' or '/'; backslashes become slashes at the
// POSIX boundary. Handles live in the shared kernel-object table of sync.h,
// so CloseHandle closes them.
#pragma once
#include "win32/misc.h"  // GetLastError, SetLastError, MAX_PATH
#include "win32/types.h"

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;
using PLARGE_INTEGER = LARGE_INTEGER*;

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u

#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_HIDDEN 0x2u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define MOVEFILE_REPLACE_EXISTING 0x1u

#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18u
#endif
#define ERROR_GEN_FAILURE 31u
#define ERROR_SHARING_VIOLATION 32u
#define ERROR_INVALID_NAME 123u
#define ERROR_NEGATIVE_SEEK 131u
#define ERROR_DIR_NOT_EMPTY 145u
#define ERROR_FILENAME_EXCED_RANGE 206u
#define ERROR_TOO_MANY_OPEN_FILES 4u
#define ERROR_FILE_CORRUPT 1392u

// 100-nanosecond intervals since 1601-01-01 (UTC).
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

HANDLE CreateFileA(LPCSTR pszPath, DWORD dwAccess, DWORD dwShare, SECURITY_ATTRIBUTES* pAttr, DWORD dwCreation,
                   DWORD dwFlags, HANDLE hTemplate);
HANDLE CreateFileW(LPCWSTR pszPath, DWORD dwAccess, DWORD dwShare, SECURITY_ATTRIBUTES* pAttr, DWORD dwCreation,
                   DWORD dwFlags, HANDLE hTemplate);
// Reads or writes until the count is done or the file ends; overlapped I/O is not offered (must be null).
BOOL ReadFile(HANDLE hFile, LPVOID pBuffer, DWORD nToRead, DWORD* pnRead, LPOVERLAPPED pOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID pBuffer, DWORD nToWrite, DWORD* pnWritten, LPOVERLAPPED pOverlapped);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistance, PLARGE_INTEGER pliNewPosition, DWORD dwMethod);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER pliSize);
BOOL FlushFileBuffers(HANDLE hFile);
BOOL GetFileInformationByHandle(HANDLE hFile, LPBY_HANDLE_FILE_INFORMATION pInfo);

BOOL DeleteFileA(LPCSTR pszPath);
BOOL DeleteFileW(LPCWSTR pszPath);
BOOL CreateDirectoryA(LPCSTR pszPath, SECURITY_ATTRIBUTES* pAttr);
BOOL CreateDirectoryW(LPCWSTR pszPath, SECURITY_ATTRIBUTES* pAttr);
BOOL RemoveDirectoryA(LPCSTR pszPath);
BOOL RemoveDirectoryW(LPCWSTR pszPath);
// Fails with ERROR_ALREADY_EXISTS when the destination exists.
BOOL MoveFileA(LPCSTR pszFrom, LPCSTR pszTo);
BOOL MoveFileExA(LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags);
DWORD GetFileAttributesA(LPCSTR pszPath);
DWORD GetFileAttributesW(LPCWSTR pszPath);

// Patterns: a folder part, then a last component with '*' and '?' matched
// without regard to ASCII case ("*.*" matches every name). Entries come in
// name order, "." and ".." first. No match gives INVALID_HANDLE_VALUE with
// error 2; a missing folder gives error 3. The end of the list is error 18.
HANDLE FindFirstFileA(LPCSTR pszPattern, LPWIN32_FIND_DATAA pData);
BOOL FindNextFileA(HANDLE hFind, LPWIN32_FIND_DATAA pData);
BOOL FindClose(HANDLE hFind);
