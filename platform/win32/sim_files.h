// Test control for the Win32 files stand-in.
#pragma once
#include "win32/files.h"

enum class SimFileOp {
  Open,        // CreateFileA/W
  Read,        // ReadFile
  Write,       // WriteFile
  Seek,        // SetFilePointerEx
  Size,        // GetFileSizeEx
  Delete,      // DeleteFileA/W
  CreateDir,   // CreateDirectoryA/W
  RemoveDir,   // RemoveDirectoryA/W
  FindFirst,   // FindFirstFileA
  FindNext,    // FindNextFileA
  Information, // GetFileInformationByHandle
  Move,        // MoveFileA, MoveFileExA
  Count
};

// The next nCount calls of the operation fail with the given Win32 error and do nothing.
void SimFilesFailNext(SimFileOp eOp, DWORD dwError, int nCount = 1);
// Reads move at most this many bytes per ReadFile call (0: no limit), as a short read would.
void SimFilesSetReadLimit(DWORD nBytes);
// Calls of the operation since the last reset (failed ones included).
int SimFilesCallCount(SimFileOp eOp);
// File and find handles that are open now.
int SimFilesOpenHandleCount();
// Clears injected failures, the read limit and the call counts.
void SimFilesReset();
