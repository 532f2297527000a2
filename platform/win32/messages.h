// Message queue of the Win32 stand-in: one queue per thread (the thread that created a
// window owns its messages). Tests inject messages; the headless run posts WM_CLOSE to
// the first window after ORV_SIM_FRAMES pumped frames, or on SIGINT/SIGTERM.
#pragma once
#include "win32/types.h"
#include "win32/window.h"

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_SETFOCUS 0x0007u
#define WM_KILLFOCUS 0x0008u
#define WM_PAINT 0x000Fu
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_ACTIVATEAPP 0x001Cu
#define WM_GETMINMAXINFO 0x0024u
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_SYSCOMMAND 0x0112u
#define WM_MOUSEMOVE 0x0200u
#define WM_IME_SETCONTEXT 0x0281u
#define WM_DEVICECHANGE 0x0219u
#define WM_USER 0x0400u

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define SC_SIZE 0xF000u
#define SC_MINIMIZE 0xF020u
#define SC_MAXIMIZE 0xF030u
#define SC_CLOSE 0xF060u
#define SC_KEYMENU 0xF100u
#define SC_RESTORE 0xF120u
#define SC_SCREENSAVE 0xF140u
#define SC_MONITORPOWER 0xF170u

#define DBT_DEVNODES_CHANGED 0x0007u
#define DBT_DEVICEARRIVAL 0x8000u
#define DBT_DEVICEREMOVECOMPLETE 0x8004u

#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

// Filters (hWnd, first, last) are honoured; WM_QUIT is reported once the queue is empty.
BOOL PeekMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax, UINT uRemove);
// 0 for WM_QUIT. With an empty queue it waits for a post (never forever in the headless
// run: the frame limit or a signal posts WM_CLOSE).
BOOL GetMessageA(MSG* pMsg, HWND hWnd, UINT uFilterMin, UINT uFilterMax);
BOOL TranslateMessage(const MSG* pMsg);
LRESULT DispatchMessageA(const MSG* pMsg);
BOOL PostMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int nExitCode);
