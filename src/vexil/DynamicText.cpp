/*
 * Implements an editable text field: it loads its settings from a definition record, keeps its
 * text in step with a script variable, breaks the text into lines and draws them. Setters that
 * affect line breaking only raise m_bNeedsLayout; UpdateTransform then pulls in the variable's
 * value and lays out once for all changes. Render relies on the lines, world matrix and colour
 * left by that update. A bound variable works both ways, since SetText writes it and each update
 * reads it.
 */
#include "vexil/DynamicText.h"

#include <cmath>
#include <cstring>
#include <new>

#include "vexil/Interpreter.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vexil/Object.h"
#include "vexil/Renderer.h"
#include "vexil/Shape.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {
// Texts a field takes are cut to this many bytes.
constexpr size_t kMaxFieldText = String::kMaxLength;

const InternedName* Name(System* s, const char* p) { return s->InternName(p); }

// The type code decides whether the payload may be treated as an Object. Codes below kTypeObject,
// code 20 and a null payload all give null.
Object* ObjectOfValue(const Value& v) {
  const intptr_t c = v.Code();
  if (c < kTypeObject || c == 20 || !v.u.pObject) return nullptr;
  return static_cast<Object*>(v.u.pObject);
}
}  // namespace

DynamicText::DynamicText(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId,
                         int32_t nPlacementId, int32_t nDepth, const uint8_t* d)
    : DisplayObject(pPlayer, pMovie, pParent, nCharacterId, nPlacementId, nDepth),
      m_pDefinition(d),
      m_pFont(nullptr),
      m_text(PoolAllocator<char>(pPlayer->m_pLibrary->m_pMemory)),
      m_lines(PoolAllocator<TextLine>(pPlayer->m_pLibrary->m_pMemory)) {
  const MovieData& m = *pMovie;
  const uint32_t nFont = ReadU32(d, 20), nColor = ReadU32(d, 24), nRect = ReadU32(d, 28);
  // Each index from the record is checked against its table; one out of range leaves the member at
  // its initial value, here a null font.
  if (nFont < m.nFonts) m_pFont = m.Font(nFont);
  if (nColor < m.nColors)
    for (int i = 0; i < 3; ++i) m_aTextColor[i] = int16_t(ReadU16(m.Color(nColor), size_t(i) * 2));
  m_aTextColor[3] = 256;
  if (nRect < m.nRects)
    for (int i = 0; i < 4; ++i) m_afRect[i] = ReadF32(m.Rect(nRect), size_t(i) * 4);
  m_fLayoutWidth = m_afRect[2] - m_afRect[0];
  m_fLayoutHeight = m_afRect[3] - m_afRect[1];
  m_fLeftInset = std::fmax(0.0f, ReadF32(d, 56) + ReadF32(d, 64));
  if (std::isnan(m_fLeftInset)) m_fLeftInset = 0.0f;
  m_fRightInset = ReadF32(d, 60);
  m_fLeading = ReadF32(d, 68);
  const float fHeight = ReadF32(d, 52);
  // Converting a float outside the int32_t range is undefined, so the range is tested first; NaN
  // and infinities give 0. Only the low eight bits of the whole part remain: 12.7 becomes 12 and
  // 300 becomes 44.
  m_fFontHeight = std::isfinite(fHeight) && std::fabs(fHeight) < 2147483520.0f ? float(int32_t(fHeight) & 0xFF) : 0.0f;
  m_nAlign = ReadU8(d, 40);
  m_nMaxLength = ReadU16(d, 42);
  m_abFlags[0] = ReadU8(d, 44) != 0;
  m_abFlags[1] = ReadU8(d, 46) != 0;
  m_bBorder = ReadU8(d, 50) != 0;
  // Background and border start out in the text colour, so m_aTextColor must be complete by now,
  // including the 256 set for its alpha.
  std::memcpy(m_field.aBackground, m_aTextColor, sizeof(m_aTextColor));
  std::memcpy(m_field.aBorder, m_aTextColor, sizeof(m_aTextColor));
  m_field.afArea[0] = m_afRect[0] + m_fLeftInset;
  m_field.afArea[1] = m_afRect[1];
  m_field.afArea[2] = m_afRect[2] - m_fRightInset;
  m_field.afArea[3] = m_afRect[3];
  m_pAutoSize = Name(m_pLibrary, "none");
  size_t n = 0;
  const char* p = InitialText(&n);
  try {
    m_text.assign(p, n);
  } catch (const std::bad_alloc&) {
  }
  const uint32_t nVariable = ReadU32(d, 32);
  // Comes last because SetVariable uses the definition and the text. If it falls back to the
  // initial text, SetText normally finds it already in place and does nothing.
  SetVariable(nVariable < m.nStrings && m.ppInternedStrings ? m.InternedString(nVariable) : nullptr);
}

const char* DynamicText::InitialText(size_t* pLength) const {
  const uint32_t nText = ReadU32(m_pDefinition, 16);
  if (nText >= m_pMovie->nStrings) {
    *pLength = 0;
    return "";
  }
  *pLength = m_pMovie->pStrings[nText].nLength;
  // The bytes belong to the movie's string table and are not copied; callers copy them into m_text
  // or a script string.
  return m_pMovie->pStrings[nText].pText;
}

void DynamicText::SetText(const char* p, size_t n) {
  if (n > kMaxFieldText) n = kMaxFieldText;
  // Comparing after the cut means that setting the same overlong text twice also counts as no
  // change. Equal text costs neither a new layout nor a write to the variable.
  if (m_text.size() == n && std::memcmp(m_text.data(), p, n) == 0) return;
  try {
    m_text.assign(p, n);
  } catch (const std::bad_alloc&) {
    return;
  }
  m_bNeedsLayout = true;
  // Without this, the next UpdateTransform would read the variable's old value and put it back
  // over the new text.
  WriteVariable();
}

void DynamicText::WriteVariable() {
  if (!m_pVariable || m_pVariable->Length() == 0 || !m_pParent) return;
  InterpreterContext* c = m_pLibrary->m_pInterpreter;
  Value parent = vexil::GetScriptObject(c, m_pParent);
  String* s = NewString(c, m_text.data(), m_text.size());
  if (!s) return;
  Value v;
  // The value takes over the new string, which is why no Release follows.
  v.AdoptObject(TypeTable(kTypeString), s);
  SetMemberOfValue(c, parent, m_pVariable, v);
}

void DynamicText::SetVariable(const InternedName* pName) {
  m_pVariable = pName;
  const uint32_t nVariable = ReadU32(m_pDefinition, 32);
  // A field whose definition names no variable just stores the binding; its text stays and no
  // member is created on the parent.
  if (nVariable == kNoIndex || nVariable >= m_pMovie->nStrings) return;
  if (!pName || pName->Length() == 0) {
    size_t n = 0;
    const char* p = InitialText(&n);
    SetText(p, n);
    return;
  }
  if (!m_pParent) return;
  InterpreterContext* c = m_pLibrary->m_pInterpreter;
  Value parent = vexil::GetScriptObject(c, m_pParent);
  Object* o = ObjectOfValue(parent);
  // A member that already exists wins, and the next update shows its value. Otherwise the member
  // is created with the field's initial text.
  if (!o || HasOwnMember(o, pName)) return;
  size_t n = 0;
  const char* p = InitialText(&n);
  String* s = NewString(c, p, n);
  if (!s) return;
  Value v;
  v.AdoptObject(TypeTable(kTypeString), s);
  SetMemberOfValue(c, parent, pName, v);
}

void DynamicText::SetAutoSize(const InternedName* pName) {
  if (!pName) {
    if (m_bAutoSize) {
      m_bAutoSize = false;
      m_pAutoSize = Name(m_pLibrary, "none");
    }
    return;
  }
  // Interned names are unique per text, so comparing pointers is enough here and in the tests
  // below.
  if (pName == m_pAutoSize) return;
  if (pName == Name(m_pLibrary, "none")) {
    m_bAutoSize = false;
  } else if (pName == Name(m_pLibrary, "left")) {
    m_bAutoSize = true;
    m_nAlign = kAlignLeft;
  } else if (pName == Name(m_pLibrary, "right")) {
    m_bAutoSize = true;
    m_nAlign = kAlignRight;
  } else if (pName == Name(m_pLibrary, "center")) {
    m_bAutoSize = true;
    m_nAlign = kAlignCenter;
  }
  // "none" leaves the alignment chosen by an earlier mode, and the new layout uses it within the
  // current rectangle.
  m_pAutoSize = pName;
  m_bNeedsLayout = true;
}

void DynamicText::SetAutoSize(bool b) {
  if (b == m_bAutoSize) return;
  // True stands for "left" and so also sets the alignment. A field already sized by "center" or
  // "right" has returned above and keeps its mode.
  SetAutoSize(Name(m_pLibrary, b ? "left" : "none"));
}

bool DynamicText::SetFontByName(const InternedName* pName) {
  const MovieData& m = *m_pMovie;
  if (!pName || !m.ppInternedStrings) return false;
  for (uint32_t i = 0; i < m.nFonts; ++i) {
    const uint32_t nString = ReadU32(m.Font(i), 4);
    // Fonts with a bad name index are skipped, and the first font with the name wins.
    if (nString >= m.nStrings || m.InternedString(nString) != pName) continue;
    if (m.Font(i) != m_pFont) {
      m_pFont = m.Font(i);
      m_bNeedsLayout = true;
    }
    return true;
  }
  return false;
}

const InternedName* DynamicText::GetFontName() const {
  const MovieData& m = *m_pMovie;
  if (!m_pFont || !m.ppInternedStrings) return nullptr;
  const uint32_t nString = ReadU32(m_pFont, 4);
  return nString < m.nStrings ? m.InternedString(nString) : nullptr;
}

void DynamicText::SetLayoutWidth(float f) {
  if (f == m_fLayoutWidth) return;
  m_fLayoutWidth = f;
  m_bNeedsLayout = true;
}

void DynamicText::Layout(Renderer* r) {
  m_lines.clear();
  if (m_text.empty() || !r) return;
  r->SetPlayer(m_pPlayer);
  // BreakLines measures through GetGlyphAdvance, which depends on the font selected here, so this
  // must come first.
  r->SetFont(m_pFont, m_fFontHeight, m_aTextColor);
  // An auto-sized field breaks lines against a width of 4096 instead of its own. Otherwise a
  // layout width of 200 with insets of 5 and 5 leaves 190 for the text.
  const LayoutInput in{m_text.data(), m_text.size(),
                       (m_bAutoSize ? 4096.0f : m_fLayoutWidth) - m_fLeftInset - m_fRightInset, m_fLetterSpacing,
                       m_bAutoSize};
  float fWidest = 0.0f;
  try {
    BreakLines(in, m_lines, [r](const char* c) { return r->GetGlyphAdvance(c); }, &fWidest);
  } catch (const std::bad_alloc&) {
    m_lines.clear();
    return;
  }
  float* rc = m_afRect;
  const float fLineStep = m_fFontHeight + m_fLeading;
  if (m_bAutoSize) {
    if (m_nAlign == kAlignCenter) {
      // The centre is taken before either edge moves. With edges 0 and 100, insets of 2 and a
      // widest line of 40, c is 50 and the new edges are 28 and 72.
      const float c = (rc[2] - rc[0]) / 2 + rc[0];
      rc[0] = c - fWidest / 2 - m_fLeftInset;
      rc[2] = m_fRightInset + c + fWidest / 2;
    } else if (m_nAlign == kAlignRight) {
      rc[0] = rc[2] - (fWidest + m_fLeftInset + m_fRightInset);
    } else {
      rc[2] = fWidest + rc[0] + m_fLeftInset + m_fRightInset;
    }
    // The leading after the last line is taken off again: three lines of height 12 with leading 2
    // give 3 * 14 - 2 = 40.
    rc[3] = rc[1] + float(m_lines.size()) * fLineStep - m_fLeading;
    m_field.afArea[0] = rc[0] + m_fLeftInset;
    m_field.afArea[1] = rc[1];
    m_field.afArea[2] = rc[2] - m_fRightInset;
    m_field.afArea[3] = rc[3];
  }
  for (size_t i = 0; i < m_lines.size(); ++i) {
    TextLine& l = m_lines[i];
    l.fY = rc[1] + float(i) * fLineStep;
    // Lines are placed against the rectangle as resized above, so this loop has to follow the
    // auto-size step.
    if (m_nAlign == kAlignRight) l.fX = rc[2] - m_fRightInset - l.fWidth;
    else if (m_nAlign == kAlignCenter)
      l.fX = rc[0] + m_fLeftInset + ((rc[2] - m_fRightInset) - (rc[0] + m_fLeftInset) - l.fWidth) / 2;
    else l.fX = rc[0] + m_fLeftInset;
  }
}

void DynamicText::UpdateTransform() {
  UpdateTransformFrom(m_afRect, true);
  if (m_pVariable && m_pVariable->Length() && m_pParent) {
    InterpreterContext* c = m_pLibrary->m_pInterpreter;
    // "path:name" or "path.name" reads a member of the object the path names.
    const char* t = m_pVariable->Text();
    const uint32_t n = m_pVariable->Length();
    // nSplit ends up just past the last separator, or at 0 without one. For "panel.score" it is 6:
    // the path is the first 5 bytes and the member is "score".
    uint32_t nSplit = n;
    while (nSplit > 0 && t[nSplit - 1] != ':' && t[nSplit - 1] != '.') --nSplit;
    DisplayObject* pHolder = m_pParent;
    const InternedName* pMember = m_pVariable;
    if (nSplit > 0) {
      pHolder = ResolvePath(m_pParent, t, nSplit - 1);
      pMember = m_pLibrary->m_pInterpreter->Names().Find(NameTable::Hash(t + nSplit, n - nSplit), t + nSplit,
                                                            n - nSplit);
    }
    if (pHolder && pMember) {
      Value holder = vexil::GetScriptObject(c, pHolder);
      Value v = GetMemberOfValue(c, holder, pMember);
      // An undefined member leaves the text alone, so the field keeps what it shows until a script
      // assigns the variable.
      if (v.Code() != kTypeUndefined) {
        if (String* s = ToString(c, v)) {
          const size_t nLength = s->Length() < kMaxFieldText ? s->Length() : kMaxFieldText;
          if (m_text.size() != nLength || std::memcmp(m_text.data(), s->Text(), nLength) != 0) {
            try {
              // Assigned directly and not through SetText, which would write the value just read
              // back to the variable.
              m_text.assign(s->Text(), nLength);
              m_bNeedsLayout = true;
            } catch (const std::bad_alloc&) {
            }
          }
          Release(s);
        }
      }
    }
  }
  // Done after the variable is read, so that a changed value is laid out in this same update.
  if (m_bNeedsLayout) {
    Layout(m_pPlayer->m_pRenderer);
    m_bNeedsLayout = false;
  }
}

void DynamicText::Render(Renderer* r) {
  if (!m_bVisible) return;
  r->SetZ(m_fWorldZ);
  r->SetMatrix(m_afWorld);
  r->SetColorTransform(&m_worldColor.mul[0]);
  r->BeginText();
  r->SetFont(m_pFont, m_fFontHeight, m_aTextColor);
  // When the renderer draws the whole field itself it answers true and the glyph loop is skipped;
  // EndText still closes BeginText on both paths.
  if (!r->DrawTextField(m_pInstanceName, m_text.c_str(), m_field.aBackground)) {
    const char* t = m_text.data();
    const size_t n = m_text.size();
    char acChar[8];
    for (const TextLine& l : m_lines) {
      float x = l.fX;
      size_t i = l.nFirst;
      uint32_t nDrawn = 0;
      // nDrawn counts drawn bytes only, while i also moves over tags. For "a<b>c" with nBytes 2,
      // "a" is drawn, three tag bytes are skipped, then "c" is drawn.
      while (nDrawn < l.nBytes && i < n) {
        if (t[i] == '<') {
          bool bParagraph = false;
          i = text_detail::SkipTags(t, n, i, &bParagraph);
          continue;
        }
        const size_t nChar = Utf8CharLength(t + i, n - i);
        // At most seven bytes are copied, which leaves room for the terminator; i still advances
        // by the full nChar.
        const size_t nCopy = nChar < sizeof(acChar) - 1 ? nChar : sizeof(acChar) - 1;
        std::memcpy(acChar, t + i, nCopy);
        acChar[nCopy] = 0;
        r->DrawGlyph(acChar, x, l.fY);
        x += r->GetGlyphAdvance(acChar) + m_fLetterSpacing;
        nDrawn += uint32_t(nChar);
        i += nChar;
      }
    }
  }
  r->EndText();
}

}  // namespace vexil
