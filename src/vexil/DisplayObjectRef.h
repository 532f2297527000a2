// Value handles through which host code reaches into a running movie: a display object, or a
// sprite, button or text field cast from it. An empty handle answers 0, false or null and
// ignores setters. Handles hold no reference: they are valid while the object lives.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/DisplayObject.h"

namespace vexil {

class Object;
class SpriteRef;

class DisplayObjectRef {
public:
  DisplayObjectRef() = default;
  explicit DisplayObjectRef(DisplayObject* p) : m_pObject(p) {}

  bool IsNull() const { return !m_pObject; }
  void Set(DisplayObject* p) { m_pObject = p; }
  void Clear() { m_pObject = nullptr; }
  DisplayObject* Get() const { return m_pObject; }

  System* GetLibrary() const;
  Player* GetPlayer() const;
  const char* GetName() const;
  int32_t GetDepth() const;
  float GetX() const;
  float GetY() const;
  float GetZ() const;
  float GetXScale() const;
  float GetYScale() const;
  float GetRotation() const;
  float GetAlpha() const;
  float GetWidth() const;
  float GetHeight() const;
  void SetX(float f);
  void SetY(float f);
  void SetZ(float f);
  void SetXScale(float f);
  void SetYScale(float f);
  void SetRotation(float f);
  void SetAlpha(float f);
  void SetWidth(float f);
  void SetHeight(float f);
  bool IsVisible() const;
  void SetVisible(bool b);
  const float* GetMatrix() const;
  const float* GetWorldMatrix() const;
  ColorTransform GetColorTransform() const;
  ColorTransform GetWorldColorTransform() const;
  void SetColorTransform(const ColorTransform& t);
  SpriteRef GetParent() const;
  DisplayObjectRef GetRoot() const;
  bool HitTest(const DisplayObjectRef& other) const;

protected:
  DisplayObject* m_pObject = nullptr;
};

class Sprite;

class SpriteRef : public DisplayObjectRef {
public:
  SpriteRef() = default;
  // Keeps the object only when it is a sprite.
  explicit SpriteRef(const DisplayObjectRef& r);

  DisplayObjectRef FindChild(const InternedName* pName) const;
  // Looks the text's interned name up without making one.
  DisplayObjectRef FindChild(const char* pName) const;
  DisplayObjectRef GetChildAtDepth(int32_t nDepth) const;
  int32_t GetCurrentFrame() const;
  int32_t GetTotalFrames() const;
  uint32_t GetLabelCount() const;
  const char* GetLabelName(uint32_t i) const;
  int32_t GetLabelFrame(uint32_t i) const;
  void GotoFrame(int32_t nFrame);
  bool GotoLabel(const char* pLabel);
  bool GotoLabel(const InternedName* pLabel);
  void Play();
  void Stop();
  bool IsPlaying() const;
  void NextFrame();
  void PrevFrame();
  SpriteRef CreateEmptyMovieClip(const char* pName, int32_t nDepth);
  SpriteRef DuplicateMovieClip(const char* pName, int32_t nDepth);
  SpriteRef AttachMovie(const char* pLinkage, const char* pName, int32_t nDepth);
  bool LoadMovie(const char* pURL, Object* pListener);
  void UnloadMovie();
  void RemoveMovieClip();
  void SwapDepths(int32_t nDepth);
  bool HitTestPoint(float x, float y) const;
  size_t GetNamedChildCount() const;
  int32_t GetBytesLoaded() const;
  int32_t GetBytesTotal() const;
  bool IsEnabled() const;
  void SetEnabled(bool b);
  int32_t TakeCounter();

private:
  Sprite* S() const;
};

class ButtonRef : public DisplayObjectRef {
public:
  ButtonRef() = default;
  explicit ButtonRef(const DisplayObjectRef& r);
  bool IsEnabled() const;
  void SetEnabled(bool b);
};

class DynamicText;

class TextRef : public DisplayObjectRef {
public:
  TextRef() = default;
  explicit TextRef(const DisplayObjectRef& r);
  const char* GetText() const;
  void SetText(const char* pText);
  const char* GetVariable() const;
  void SetVariable(const char* pName);
  uint32_t GetTextColor() const;
  void SetTextColor(uint32_t c);
  bool HasBackground() const;
  void SetBackground(bool b);
  uint32_t GetBackgroundColor() const;
  void SetBackgroundColor(uint32_t c);
  bool HasBorder() const;
  void SetBorder(bool b);
  uint32_t GetBorderColor() const;
  void SetBorderColor(uint32_t c);
  size_t GetTextLength() const;
  const char* GetFontName() const;
  void SetFont(const char* pName);
  float GetFontHeight() const;
  void SetFontHeight(float f);
  float GetLayoutWidth() const;
  void SetLayoutWidth(float f);
  float GetLayoutHeight() const;
  void SetLayoutHeight(float f);
  uint16_t GetMaxLength() const;
  void SetMaxLength(uint16_t n);
  const InternedName* GetAutoSize() const;
  void SetAutoSize(const InternedName* pName);
  void SetAutoSize(bool b);
  bool GetFlag(int i) const;
  void SetFlag(int i, bool b);

private:
  DynamicText* T() const;
};

// Text utilities for host code.
// A code point below 0x10000 as its UTF-8 bytes in one integer, first byte most significant.
uint32_t PackUtf8(uint32_t nCode);
// Writes a packed value's bytes (most significant first) and a zero when the buffer holds fewer
// than 4 bytes' worth; answers the byte count.
int UnpackUtf8(uint32_t nPacked, char* pBuffer);
// One 16-bit unit, and a zero unit when there is room for it; answers 1 (0 without room).
int PutUtf16Unit(uint16_t nUnit, uint16_t* pBuffer, size_t nCapacity);
// Integer in a base, or decimal number; *pComplete (when asked for) says whether the text was
// not empty and was read to its end.
int32_t ParseInteger(const char* pText, int nBase, bool* pComplete = nullptr);
int32_t ParseInteger(const InternedName* pName, int nBase, bool* pComplete = nullptr);
double ParseNumber(const char* pText, bool* pComplete = nullptr);
double ParseNumber(const InternedName* pName, bool* pComplete = nullptr);

}  // namespace vexil
