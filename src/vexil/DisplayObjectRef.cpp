/*
 * Forwards host calls to the display object behind a handle, testing for an empty handle here or
 * leaving that to the function called, and adds small UTF-8, UTF-16 and number-parsing helpers.
 * The sprite, button and text handles are built through one type filter, so a handle of the wrong
 * kind turns into an empty one and S() and T() can cast without looking again. Names given as
 * plain text are looked up or interned first, since the runtime works with interned names. A
 * handle owns nothing: results that are pointers or handles are only as good as the object behind
 * them.
 */
#include "vexil/DisplayObjectRef.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vexil/Button.h"
#include "vexil/DynamicText.h"
#include "vexil/PlayerState.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {
// Static storage lets GetMatrix and GetWorldMatrix return a pointer that stays valid even when the
// handle is empty.
const float kIdentity[6] = {1, 0, 0, 1, 0, 0};

// Null comes back as null, so the result of a failed lookup or creation can be wrapped and cast in
// one expression. The match is exact: a static text does not pass as kDisplayDynamicText.
DisplayObject* OfType(DisplayObject* p, int nType) { return (p && p->GetType() == nType) ? p : nullptr; }

// Null text stays null instead of reaching InternName, and the sprite or field method is then
// called with a null name.
const InternedName* Intern(System* s, const char* p) { return (s && p) ? s->InternName(p) : nullptr; }
}  // namespace

// ---- any display object ---------------------------------------------------------------------

System* DisplayObjectRef::GetLibrary() const { return m_pObject ? m_pObject->m_pLibrary : nullptr; }
Player* DisplayObjectRef::GetPlayer() const { return m_pObject ? m_pObject->m_pPlayer : nullptr; }
const char* DisplayObjectRef::GetName() const {
  return (m_pObject && m_pObject->m_pInstanceName) ? m_pObject->m_pInstanceName->Text() : nullptr;
}
int32_t DisplayObjectRef::GetDepth() const { return m_pObject ? m_pObject->m_nDepth : 0; }
float DisplayObjectRef::GetX() const { return m_pObject ? m_pObject->GetX() : 0.0f; }
float DisplayObjectRef::GetY() const { return m_pObject ? m_pObject->GetY() : 0.0f; }
float DisplayObjectRef::GetZ() const { return m_pObject ? m_pObject->GetZ() : 0.0f; }
float DisplayObjectRef::GetXScale() const { return m_pObject ? m_pObject->GetXScale() : 0.0f; }
float DisplayObjectRef::GetYScale() const { return m_pObject ? m_pObject->GetYScale() : 0.0f; }
float DisplayObjectRef::GetRotation() const { return m_pObject ? m_pObject->GetRotation() : 0.0f; }
float DisplayObjectRef::GetAlpha() const { return m_pObject ? m_pObject->GetAlpha() : 0.0f; }
float DisplayObjectRef::GetWidth() const { return m_pObject ? m_pObject->GetWidth() : 0.0f; }
float DisplayObjectRef::GetHeight() const { return m_pObject ? m_pObject->GetHeight() : 0.0f; }
void DisplayObjectRef::SetX(float f) {
  if (m_pObject) m_pObject->SetX(f);
}
void DisplayObjectRef::SetY(float f) {
  if (m_pObject) m_pObject->SetY(f);
}
void DisplayObjectRef::SetZ(float f) {
  if (m_pObject) m_pObject->SetZ(f);
}
void DisplayObjectRef::SetXScale(float f) {
  if (m_pObject) m_pObject->SetXScale(f);
}
void DisplayObjectRef::SetYScale(float f) {
  if (m_pObject) m_pObject->SetYScale(f);
}
void DisplayObjectRef::SetRotation(float f) {
  if (m_pObject) m_pObject->SetRotation(f);
}
void DisplayObjectRef::SetAlpha(float f) {
  if (m_pObject) m_pObject->SetAlpha(f);
}
void DisplayObjectRef::SetWidth(float f) {
  if (m_pObject) m_pObject->SetWidth(f);
}
void DisplayObjectRef::SetHeight(float f) {
  if (m_pObject) m_pObject->SetHeight(f);
}
bool DisplayObjectRef::IsVisible() const { return m_pObject && m_pObject->m_bVisible; }
void DisplayObjectRef::SetVisible(bool b) {
  if (m_pObject) m_pObject->m_bVisible = b;
}
// The pointer leads into the object itself, so the six floats change when the object moves. A
// caller that needs a snapshot must copy them.
const float* DisplayObjectRef::GetMatrix() const { return m_pObject ? m_pObject->m_afLocal : kIdentity; }
const float* DisplayObjectRef::GetWorldMatrix() const { return m_pObject ? m_pObject->m_afWorld : kIdentity; }
// Returned by value, unlike the matrices. An empty handle gives zero multipliers as well as zero
// offsets, which is not the neutral transform; that one has multipliers of 256.
ColorTransform DisplayObjectRef::GetColorTransform() const {
  return m_pObject ? m_pObject->m_localColor : ColorTransform{};
}
ColorTransform DisplayObjectRef::GetWorldColorTransform() const {
  return m_pObject ? m_pObject->m_worldColor : ColorTransform{};
}
void DisplayObjectRef::SetColorTransform(const ColorTransform& t) {
  if (!m_pObject) return;
  // While the timeline controls the object its transform belongs to the timeline, so control is
  // taken over before the colour is stored. The dirty mark afterwards tells the next transform
  // update that the colour changed.
  m_pObject->TakeTransformControl();
  m_pObject->m_localColor = t;
  m_pObject->MarkColorDirty();
}
// The SpriteRef constructor filters the parent as well, so a parent of another kind, such as a
// button, gives an empty handle.
SpriteRef DisplayObjectRef::GetParent() const {
  return SpriteRef(DisplayObjectRef(m_pObject ? m_pObject->m_pParent : nullptr));
}
DisplayObjectRef DisplayObjectRef::GetRoot() const {
  return DisplayObjectRef(m_pObject ? m_pObject->GetRoot() : nullptr);
}
// Either pointer can be null at this point; HitTestObject receives both as they are.
bool DisplayObjectRef::HitTest(const DisplayObjectRef& other) const { return HitTestObject(m_pObject, other.m_pObject); }

// ---- sprites --------------------------------------------------------------------------------

SpriteRef::SpriteRef(const DisplayObjectRef& r) : DisplayObjectRef(OfType(r.Get(), kDisplaySprite)) {}
// The cast checks nothing, so m_pObject must be null or a sprite, which is how the constructor
// leaves it.
Sprite* SpriteRef::S() const { return static_cast<Sprite*>(m_pObject); }

DisplayObjectRef SpriteRef::FindChild(const InternedName* pName) const {
  return DisplayObjectRef(S() ? S()->Children().FindByName(pName) : nullptr);
}
// The length is measured once and serves both the hash and the lookup. Unlike GotoLabel, this does
// not go through Intern, so probing for children that do not exist adds no names to the table.
DisplayObjectRef SpriteRef::FindChild(const char* pName) const {
  if (!S() || !pName) return DisplayObjectRef();
  const NameTable& names = S()->m_pLibrary->m_pInterpreter->Names();
  const size_t n = std::strlen(pName);
  return FindChild(names.Find(NameTable::Hash(pName, n), pName, n));
}
DisplayObjectRef SpriteRef::GetChildAtDepth(int32_t nDepth) const {
  return DisplayObjectRef(S() ? S()->Children().FindAtDepth(nDepth) : nullptr);
}
// The sprite counts frames from 0 and the host sees them from 1: the first frame is reported as 1,
// which leaves 0 to mean an empty handle.
int32_t SpriteRef::GetCurrentFrame() const { return S() ? S()->GetCurrentFrame() + 1 : 0; }
int32_t SpriteRef::GetTotalFrames() const { return S() ? S()->GetFrameCount() : 0; }
uint32_t SpriteRef::GetLabelCount() const { return S() ? S()->GetLabelCount() : 0; }
const char* SpriteRef::GetLabelName(uint32_t i) const {
  const InternedName* p = S() ? S()->GetLabelName(i) : nullptr;
  return p ? p->Text() : nullptr;
}
// An empty handle answers -1 here, not 0, so that it cannot be confused with a label on frame 0.
int32_t SpriteRef::GetLabelFrame(uint32_t i) const { return S() ? S()->GetLabelFrame(i) : -1; }
void SpriteRef::GotoFrame(int32_t n) {
  if (S()) S()->GotoFrame(n);
}
bool SpriteRef::GotoLabel(const char* p) { return S() && S()->GotoLabel(Intern(S()->m_pLibrary, p)); }
bool SpriteRef::GotoLabel(const InternedName* p) { return S() && S()->GotoLabel(p); }
void SpriteRef::Play() {
  if (S()) S()->Play();
}
void SpriteRef::Stop() {
  if (S()) S()->Stop();
}
bool SpriteRef::IsPlaying() const { return S() && S()->IsPlaying(); }
void SpriteRef::NextFrame() {
  if (S()) S()->NextFrame();
}
void SpriteRef::PrevFrame() {
  if (S()) S()->PrevFrame();
}
SpriteRef SpriteRef::CreateEmptyMovieClip(const char* pName, int32_t nDepth) {
  if (!S()) return SpriteRef();
  // If the sprite returns null, the wrapping gives an empty handle, so the caller can test
  // IsNull() to learn whether a clip was made. DuplicateMovieClip and AttachMovie report failure
  // the same way.
  return SpriteRef(DisplayObjectRef(S()->CreateEmptyMovieClip(Intern(S()->m_pLibrary, pName), nDepth)));
}
SpriteRef SpriteRef::DuplicateMovieClip(const char* pName, int32_t nDepth) {
  if (!S()) return SpriteRef();
  return SpriteRef(DisplayObjectRef(S()->DuplicateMovieClip(Intern(S()->m_pLibrary, pName), nDepth)));
}
SpriteRef SpriteRef::AttachMovie(const char* pLinkage, const char* pName, int32_t nDepth) {
  if (!S()) return SpriteRef();
  System* s = S()->m_pLibrary;
  return SpriteRef(DisplayObjectRef(S()->AttachMovie(Intern(s, pLinkage), Intern(s, pName), nDepth)));
}
bool SpriteRef::LoadMovie(const char* pURL, Object* pListener) {
  return S() && S()->LoadMovie(Intern(S()->m_pLibrary, pURL), pListener);
}
void SpriteRef::UnloadMovie() {
  if (S()) S()->UnloadMovie();
}
// The vexil:: prefix is required, because the member of the same name hides the free function and
// an unqualified call would not find it. The handle is not cleared, so it must not be used once
// the object has been destroyed.
void SpriteRef::RemoveMovieClip() { vexil::RemoveMovieClip(m_pObject); }
void SpriteRef::SwapDepths(int32_t nDepth) { vexil::SwapDepths(m_pObject, nDepth); }
bool SpriteRef::HitTestPoint(float x, float y) const {
  // Without bounds tracking the answer is false for every point, before the children are asked.
  if (!S() || !S()->m_pPlayer->m_pState->bBoundsTracking) return false;
  return S()->Children().HitTestPoint(x, y);
}
size_t SpriteRef::GetNamedChildCount() const { return S() ? S()->Children().GetNamedCount() : 0; }
int32_t SpriteRef::GetBytesLoaded() const { return S() ? S()->GetBytesLoaded() : 0; }
int32_t SpriteRef::GetBytesTotal() const { return S() ? S()->GetBytesTotal() : 0; }
bool SpriteRef::IsEnabled() const { return S() && S()->m_bEnabled; }
void SpriteRef::SetEnabled(bool b) {
  if (S()) S()->m_bEnabled = b;
}
int32_t SpriteRef::TakeCounter() { return S() ? S()->TakeCounter() : 0; }

// ---- buttons and text fields ----------------------------------------------------------------

ButtonRef::ButtonRef(const DisplayObjectRef& r) : DisplayObjectRef(OfType(r.Get(), kDisplayButton)) {}
bool ButtonRef::IsEnabled() const { return m_pObject && m_pObject->m_bEnabled; }
void ButtonRef::SetEnabled(bool b) {
  if (m_pObject) m_pObject->m_bEnabled = b;
}

TextRef::TextRef(const DisplayObjectRef& r) : DisplayObjectRef(OfType(r.Get(), kDisplayDynamicText)) {}
// As with S(), the constructor's filter is what makes this unchecked cast valid.
DynamicText* TextRef::T() const { return static_cast<DynamicText*>(m_pObject); }
const char* TextRef::GetText() const { return T() ? T()->GetText() : nullptr; }
void TextRef::SetText(const char* p) {
  // Null text is ignored, so the field keeps its text; to empty a field pass "".
  if (T() && p) T()->SetText(p, std::strlen(p));
}
const char* TextRef::GetVariable() const {
  return (T() && T()->GetVariable()) ? T()->GetVariable()->Text() : nullptr;
}
void TextRef::SetVariable(const char* p) {
  // Null is passed on here, unlike in SetText: it unbinds the variable, and DynamicText may then
  // restore the text of the definition.
  if (T()) T()->SetVariable(Intern(T()->m_pLibrary, p));
}
uint32_t TextRef::GetTextColor() const { return T() ? T()->GetTextColor() : 0; }
void TextRef::SetTextColor(uint32_t c) {
  if (T()) T()->SetTextColor(c);
}
bool TextRef::HasBackground() const { return T() && T()->m_bBackground; }
void TextRef::SetBackground(bool b) {
  if (T()) T()->m_bBackground = b;
}
uint32_t TextRef::GetBackgroundColor() const { return T() ? T()->GetBackgroundColor() : 0; }
void TextRef::SetBackgroundColor(uint32_t c) {
  if (T()) T()->SetBackgroundColor(c);
}
bool TextRef::HasBorder() const { return T() && T()->m_bBorder; }
void TextRef::SetBorder(bool b) {
  if (T()) T()->m_bBorder = b;
}
uint32_t TextRef::GetBorderColor() const { return T() ? T()->GetBorderColor() : 0; }
void TextRef::SetBorderColor(uint32_t c) {
  if (T()) T()->SetBorderColor(c);
}
size_t TextRef::GetTextLength() const { return T() ? T()->GetTextLength() : 0; }
const char* TextRef::GetFontName() const {
  const InternedName* p = T() ? T()->GetFontName() : nullptr;
  return p ? p->Text() : nullptr;
}
void TextRef::SetFont(const char* p) {
  // The result of SetFontByName is dropped. A name that matches no font of the movie leaves the
  // current font in place.
  if (T()) T()->SetFontByName(Intern(T()->m_pLibrary, p));
}
float TextRef::GetFontHeight() const { return T() ? T()->GetFontHeight() : 0.0f; }
void TextRef::SetFontHeight(float f) {
  if (T()) T()->SetFontHeight(f);
}
float TextRef::GetLayoutWidth() const { return T() ? T()->GetLayoutWidth() : 0.0f; }
void TextRef::SetLayoutWidth(float f) {
  if (T()) T()->SetLayoutWidth(f);
}
float TextRef::GetLayoutHeight() const { return T() ? T()->GetLayoutHeight() : 0.0f; }
void TextRef::SetLayoutHeight(float f) {
  if (T()) T()->SetLayoutHeight(f);
}
uint16_t TextRef::GetMaxLength() const { return T() ? T()->m_nMaxLength : 0; }
void TextRef::SetMaxLength(uint16_t n) {
  if (T()) T()->m_nMaxLength = n;
}
const InternedName* TextRef::GetAutoSize() const { return T() ? T()->GetAutoSize() : nullptr; }
void TextRef::SetAutoSize(const InternedName* p) {
  if (T()) T()->SetAutoSize(p);
}
void TextRef::SetAutoSize(bool b) {
  if (T()) T()->SetAutoSize(b);
}
// There are two flags; an index outside 0 to 1 reads as false, and SetFlag ignores it.
bool TextRef::GetFlag(int i) const { return T() && i >= 0 && i < 2 && T()->m_abFlags[i]; }
void TextRef::SetFlag(int i, bool b) {
  if (T() && i >= 0 && i < 2) T()->m_abFlags[i] = b;
}

// ---- text utilities -------------------------------------------------------------------------

uint32_t PackUtf8(uint32_t c) {
  if (c < 0x80) return c;
  // Five bits go into the lead byte and six into the second: 0xE9 gives 0xC3 and 0xA9, packed as
  // 0xC3A9.
  if (c < 0x800) return ((0xC0 | (c >> 6)) << 8) | (0x80 | (c & 0x3F));
  // The mask keeps c >> 12 within four bits, so the lead byte stays between 0xE0 and 0xEF. For
  // example, 0x20AC becomes 0xE282AC.
  c &= 0xFFFF;
  return ((0xE0 | (c >> 12)) << 16) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | (0x80 | (c & 0x3F));
}

int UnpackUtf8(uint32_t v, char* pBuffer) {
  int n = 1;
  // One byte is counted even for 0, then one more for each further byte up to the highest that is
  // not zero: 0xC3A9 counts 2.
  for (uint32_t rest = v >> 8; rest; rest >>= 8) ++n;
  // The buffer needs room for n + 1 bytes, at most 4. With four packed bytes nothing is written,
  // yet 4 is still returned.
  if (pBuffer && n < 4) {
    for (int i = 0; i < n; ++i) pBuffer[i] = char(v >> (8 * (n - 1 - i)));
    pBuffer[n] = 0;
  }
  return n;
}

int PutUtf16Unit(uint16_t nUnit, uint16_t* p, size_t nCapacity) {
  if (!p || nCapacity < 1) return 0;
  p[0] = nUnit;
  if (nCapacity >= 2) p[1] = 0;
  return 1;
}

int32_t ParseInteger(const char* p, int nBase, bool* pComplete) {
  if (!p) {
    if (pComplete) *pComplete = false;
    return 0;
  }
  char* pEnd = nullptr;
  errno = 0;
  // Base 0 lets the prefix decide: "0x10" is 16 and "010" is 8. A base strtoll does not support
  // skips the call, so pEnd stays null and the text counts as incomplete.
  const long long v = (nBase == 0 || (nBase >= 2 && nBase <= 36)) ? std::strtoll(p, &pEnd, nBase) : 0;
  // The test of *p is needed because for empty text pEnd also points at the terminator. "12px"
  // gives 12 but is not complete.
  if (pComplete) *pComplete = *p != 0 && pEnd && *pEnd == 0;
  return int32_t(v);
}

int32_t ParseInteger(const InternedName* p, int nBase, bool* pComplete) {
  return ParseInteger(p ? p->Text() : nullptr, nBase, pComplete);
}

double ParseNumber(const char* p, bool* pComplete) {
  if (!p) {
    if (pComplete) *pComplete = false;
    return 0.0;
  }
  char* pEnd = nullptr;
  const double v = std::strtod(p, &pEnd);
  // strtod sets pEnd on each call, so no null test is needed here. "1e3" is complete and gives
  // 1000; "1.5em" gives 1.5 and is not.
  if (pComplete) *pComplete = *p != 0 && *pEnd == 0;
  return v;
}

double ParseNumber(const InternedName* p, bool* pComplete) { return ParseNumber(p ? p->Text() : nullptr, pComplete); }

}  // namespace vexil
