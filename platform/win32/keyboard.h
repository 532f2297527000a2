// Keyboard state of the Win32 stand-in: one 256-byte array (high bit down, low bit toggled
// for the lock keys) that GetKeyboardState / SetKeyboardState / GetKeyState read and
// write, and a separate physical state for GetAsyncKeyState. Tests set both (sim.h).
#pragma once
#include "win32/types.h"

#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

BOOL GetKeyboardState(BYTE* pKeyState);
BOOL SetKeyboardState(BYTE* pKeyState);
// High bit (0x8000 as a negative SHORT) while down; low bit while a lock key is toggled.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int vKey);
// "00000409" unless a test set another layout.
BOOL GetKeyboardLayoutNameA(LPSTR pszName);
// The input locale of a thread (0: the calling one): the language identifier in the low word,
// the device identifier in the high word. 0x04090409 unless a test set another.
HKL GetKeyboardLayout(DWORD dwThreadId);
