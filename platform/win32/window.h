// Window classes and windows of the Win32 stand-in. Windows are headless records: their
// style bits follow ShowWindow (WS_VISIBLE, WS_MINIMIZE), and the active window is the one
// last restored, shown, focused or brought to the foreground. Windows of other processes
// are never found.
#pragma once
#include "win32/types.h"

struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = void*;
struct HMENU__;
using HMENU = HMENU__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct RECT {
  LONG left, top, right, bottom;
};
struct POINT {
  LONG x, y;
};

// The class record. cbSize must be sizeof(WNDCLASSEXA) (a native-width record here).
struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

#define WS_OVERLAPPED 0x00000000u
#define WS_POPUP 0x80000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_MAXIMIZE 0x01000000u
#define WS_CAPTION 0x00C00000u
#define WS_BORDER 0x00800000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u

#define CW_USEDEFAULT (static_cast<int>(0x80000000u))
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define HWND_TOP (reinterpret_cast<HWND>(static_cast<intptr_t>(0)))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<intptr_t>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<intptr_t>(-2)))
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define BLACK_BRUSH 4

// Instance handle of the process (null name) or of a loaded module.
HMODULE GetModuleHandleA(LPCSTR pszModuleName);

HICON LoadIconA(HINSTANCE hInstance, LPCSTR pszName);
HCURSOR LoadCursorA(HINSTANCE hInstance, LPCSTR pszName);
HGDIOBJ GetStockObject(int nObject);

// 0 (last error ERROR_INVALID_PARAMETER) for a wrong cbSize, a missing procedure or
// name; 0 (ERROR_CLASS_ALREADY_EXISTS) for a name this process registered already.
ATOM RegisterClassExA(const WNDCLASSEXA* pClass);
#define ERROR_CLASS_ALREADY_EXISTS 1410u
#define ERROR_CANNOT_FIND_WND_CLASS 1407u
#define ERROR_INVALID_WINDOW_HANDLE 1400u

// Sends WM_CREATE (a -1 answer destroys the window again and fails), then WM_SIZE.
HWND CreateWindowExA(DWORD dwExStyle, LPCSTR pszClassName, LPCSTR pszWindowName, DWORD dwStyle, int x, int y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID pParam);
// Sends WM_DESTROY, then forgets the window.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
// Calls the window's procedure at once on the calling thread.
LRESULT SendMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
// WM_CLOSE destroys the window; WM_SYSCOMMAND with SC_CLOSE sends WM_CLOSE; WM_SYSKEYDOWN
// sends SC_CLOSE for Alt+F4 (context bit 29 set) and SC_KEYMENU for Alt or F10;
// everything else answers 0. Calls are recorded (sim.h).
LRESULT DefWindowProcA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

HWND FindWindowA(LPCSTR pszClassName, LPCSTR pszWindowName);
BOOL ShowWindow(HWND hWnd, int nCmdShow);
BOOL IsIconic(HWND hWnd);
BOOL SetForegroundWindow(HWND hWnd);
HWND GetActiveWindow();
HWND SetFocus(HWND hWnd);
BOOL UpdateWindow(HWND hWnd);

// The desktop's rectangle is the desktop size (ORV_WIN32_DESKTOP, "1920x1080" by default).
HWND GetDesktopWindow();
BOOL GetWindowRect(HWND hWnd, RECT* pRect);
BOOL GetClientRect(HWND hWnd, RECT* pRect);

// Fixed frame sizes: with WS_CAPTION the rectangle grows by 3 pixels left, right and at
// the bottom and by 26 at the top (3 border + 23 caption); with WS_THICKFRAME by 4 more on
// every side; a WS_POPUP window without those bits has no frame.
BOOL AdjustWindowRect(RECT* pRect, DWORD dwStyle, BOOL bMenu);

LONG GetWindowLongA(HWND hWnd, int nIndex);
LONG SetWindowLongA(HWND hWnd, int nIndex, LONG nNewLong);
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags);
