// The members of the MovieClip, Button and TextField classes beyond the shared display
// properties: timeline control, clip creation and removal, loading, depths, hits, the transform
// view and the event-handler properties; the button handlers; the text-field members.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "vexil/Button.h"
#include "vexil/DynamicText.h"
#include "vexil/Interpreter.h"
#include "vexil/NativeFrame.h"
#include "vexil/PlayerState.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/DisplayList.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {
namespace {

using A = const Value*;

// Missing arguments read as undefined, so the members below convert a[i] without checking n
// themselves. The reference points into the caller's arguments or at the shared undefined value.
const Value& Arg(A a, int n, int i) { return (a && i >= 0 && i < n) ? a[i] : UndefinedValue(); }

// The sprite of a movie-clip receiver (class test on the MovieClip type), or null.
Sprite* SpriteOf(const Value& self) {
  MovieClip* m = CastMovieClip(self);
  return m ? m->GetSprite() : nullptr;
}
// Null for a wrapper that has no display object as well as for a foreign receiver. The type test
// has to come before the static_cast, because a wrapper's display object may be of another kind.
Button* ButtonOf(const Value& self) {
  ButtonObject* w = CastToButton(self);
  DisplayObject* d = w ? w->Display() : nullptr;
  return (d && d->GetType() == kDisplayButton) ? static_cast<Button*>(d) : nullptr;
}
DynamicText* TextOf(const Value& self) {
  // Null has two meanings here: the receiver is not a text field, or it is one whose wrapper has
  // no display object. Getters that answer differently for the two test IsOfType on their own
  // first.
  DisplayObjectWrapper* w = IsOfType(self, TypeTable(kTypeTextField)) ? CastDisplayWrapper(self) : nullptr;
  DisplayObject* d = w ? w->Display() : nullptr;
  return (d && d->GetType() == kDisplayDynamicText) ? static_cast<DynamicText*>(d) : nullptr;
}

// The bytes of an atom, string or String object; false for other kinds.
bool TextBytes(const Value& v, const char** pp, uint32_t* pn) {
  // No reference is taken on the value, so use the bytes only while v is alive. On false, *pp and
  // *pn are left unset.
  const String* s = nullptr;
  if (v.Code() == kTypeName && v.u.pName) {
    *pp = v.u.pName->Text();
    *pn = v.u.pName->Length();
    return true;
  }
  if (v.Code() == kTypeString) s = static_cast<const String*>(v.u.pObject);
  else if (v.Code() == kTypeStringObject && v.u.pObject) s = static_cast<const StringObject*>(v.u.pObject)->GetString();
  // Reached with null for every other kind of value, and for a String object that holds no string.
  if (!s) return false;
  *pp = s->Text();
  *pn = s->Length();
  return true;
}

// The C library's integer reading with automatic base over a counted text: true only when the
// text is not empty and is read to its end.
bool ReadWholeInteger(const char* p, uint32_t n, int32_t* pOut) {
  // The copy exists to give strtoll a terminated text: 64 characters plus the zero fill ac
  // exactly. Longer texts are refused, which makes GotoFrameArgument treat them as labels.
  if (n == 0 || n > 64) return false;
  char ac[65];
  for (uint32_t i = 0; i < n; ++i) {
    if (p[i] == 0) return false;
    ac[i] = p[i];
  }
  ac[n] = 0;
  char* pEnd = nullptr;
  // Base 0 reads "12" as 12, "0x10" as 16 and "010" as 8. Leading blanks are accepted, but "12 "
  // fails because reading stops before the end, and a text of blanks alone fails because nothing
  // is read. The result keeps the low 32 bits: "4294967297" gives 1.
  const long long v = std::strtoll(ac, &pEnd, 0);
  if (pEnd != ac + n) return false;
  *pOut = int32_t(uint32_t(uint64_t(v)));
  return true;
}

// Frame resolution of gotoAndPlay and gotoAndStop; whether a frame was reached.
bool GotoFrameArgument(InterpreterContext* c, Sprite* s, const Value& v) {
  int32_t nFrame = 0;
  const char* p;
  uint32_t nLength;
  // Numbers win over labels: 5 and "5" both mean frame 5, while "intro" falls through to the label
  // search. A label that itself reads as an integer therefore cannot be reached by name.
  if (v.IsNumeric() || v.Code() == kTypeNumberObject) {
    nFrame = ToInteger(v);
  } else if (!(TextBytes(v, &p, &nLength) && ReadWholeInteger(p, nLength, &nFrame))) {
    // Values that are neither number nor text also land here and are looked up as a label under
    // their atom. The && in the condition above keeps p and nLength from being read when TextBytes
    // has not set them.
    const InternedName* pLabel = ToAtom(c, v);
    return pLabel && s->GotoLabel(pLabel);
  }
  // Script frames count from 1, so 0 and negative numbers reach nothing. There is no upper check:
  // a number past the last frame is handed to GotoFrame and still reported as reached.
  if (nFrame <= 0) return false;
  s->GotoFrame(nFrame);
  return true;
}

// Shared ending of the members that create clips: a null from the sprite reaches the script as
// undefined, not as null.
void Result(Value& r, InterpreterContext* c, DisplayObject* d) {
  if (d) r = GetScriptObject(c, d);
  else r.SetUndefined();
}

// --- MovieClip -----------------------------------------------------------------------------------

#define ORV_MC(name) void name(InterpreterContext* c, const Value& self, A a, int n, Value& r)

ORV_MC(McGetLockRoot) {
  (void)c; (void)a; (void)n;
  if (Sprite* s = SpriteOf(self)) r.SetBoolean(s->GetLockRoot());
  else r.SetUndefined();
}
ORV_MC(McSetLockRoot) {
  (void)c;
  if (Sprite* s = SpriteOf(self)) s->SetLockRoot(ToBoolean(Arg(a, n, 0)));
  r.SetUndefined();
}
ORV_MC(McGetTransform) {
  (void)a; (void)n;
  MovieClip* m = CastMovieClip(self);
  // A clip whose sprite is gone is treated like a foreign receiver here, unlike the frame and byte
  // counts below, which tell the two apart.
  if (!m || !m->GetSprite()) return r.SetUndefined();
  r = NewTransform(c, m);
  // Codes below kTypeObject are not objects, so a view that could not be made is answered as null.
  if (r.Code() < kTypeObject) r.SetNull();
}
ORV_MC(McSetTransform) {
  // The answer is set first so that each early return below leaves r defined.
  r.SetUndefined();
  MovieClip* m = CastMovieClip(self);
  const Value& arg = Arg(a, n, 0);
  // The argument has to be a transform itself; a plain object with the same member names is
  // ignored.
  if (!m || !m->GetSprite() || !CastTransform(arg)) return;
  // Through this clip's own transform view: the matrix, the colour, then the pixel bounds.
  Value view = NewTransform(c, m);
  if (view.Code() < kTypeObject) return;
  const InternedName* apNames[] = {c->Names().Intern("matrix"), c->Names().Intern("colorTransform"),
                                   c->Names().Intern("pixelBounds")};
  for (const InternedName* pName : apNames) {
    // A name that could not be interned is skipped, and the other parts are still copied.
    if (!pName) continue;
    Value v = GetMemberOfValue(c, arg, pName);
    // Only object values are carried over. A part that reads as undefined, null or a plain number
    // leaves this clip's own part as it was.
    if (v.Code() >= kTypeObject) SetMemberOfValue(c, view, pName, v);
  }
}
ORV_MC(McTotalFrames) {
  (void)c; (void)a; (void)n;
  MovieClip* m = CastMovieClip(self);
  if (!m) return r.SetUndefined();
  Sprite* s = m->GetSprite();
  // Two different empty answers: undefined when the receiver is no movie clip, 0 when it is a clip
  // without a sprite. McCurrentFrame, McBytes and McNextHighestDepth follow the same rule.
  r.SetInteger(s ? s->GetFrameCount() : 0);
}
ORV_MC(McCurrentFrame) {
  (void)c; (void)a; (void)n;
  MovieClip* m = CastMovieClip(self);
  if (!m) return r.SetUndefined();
  Sprite* s = m->GetSprite();
  // The sprite counts frames from 0 and scripts from 1, so index 0 is shown as 1. An index of -1
  // would be shown as 0, the same answer as for a missing sprite.
  r.SetInteger(s ? s->GetCurrentFrame() + 1 : 0);
}
ORV_MC(McPlay) {
  (void)c; (void)a; (void)n;
  if (Sprite* s = SpriteOf(self)) s->Play();
  r.SetUndefined();
}
ORV_MC(McStop) {
  (void)c; (void)a; (void)n;
  if (Sprite* s = SpriteOf(self)) s->Stop();
  r.SetUndefined();
}
template <bool kStop>
void McGoto(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  Sprite* s = SpriteOf(self);
  // An argument that resolves to no frame leaves the play state alone too: gotoAndStop with an
  // unknown label does not stop a running clip.
  if (!s || !GotoFrameArgument(c, s, Arg(a, n, 0))) return;
  if (kStop) s->Stop();
  else s->Play();
}
ORV_MC(McNextFrame) {
  (void)c; (void)a; (void)n;
  if (Sprite* s = SpriteOf(self)) {
    // Stepping also halts the clip, as in McPrevFrame; the stop comes after the move.
    s->NextFrame();
    s->Stop();
  }
  r.SetUndefined();
}
ORV_MC(McPrevFrame) {
  (void)c; (void)a; (void)n;
  if (Sprite* s = SpriteOf(self)) {
    const int32_t nTotal = s->GetFrameCount();
    // Guards the remainder below against division by zero. A clip without frames is still stopped.
    if (nTotal > 0) {
      // An index below 0 counts as the first frame. The 64-bit type keeps the sum below from
      // overflowing when the frame count is large.
      const int64_t nIndex = s->GetCurrentFrame() < 0 ? 0 : s->GetCurrentFrame();
      // Steps back with wrap-around, then turns the index into GotoFrame's count from 1. With 10
      // frames, index 4 gives 13 % 10 = 3, so frame 4; index 0 gives 9 % 10 = 9, so frame 10, the
      // last.
      s->GotoFrame(int32_t((nIndex + nTotal - 1) % nTotal) + 1);
    }
    s->Stop();
  }
  r.SetUndefined();
}
ORV_MC(McAttachMovie) {
  Sprite* s = SpriteOf(self);
  if (!s) return r.SetUndefined();
  const InternedName* pId = ToAtom(c, Arg(a, n, 0));
  const InternedName* pName = ToAtom(c, Arg(a, n, 1));
  // Arguments are identifier, new name, depth. Missing ones are converted from undefined and
  // passed on, so it is AttachMovie that decides whether they will do.
  Result(r, c, s->AttachMovie(pId, pName, ToInteger(Arg(a, n, 2))));
}
ORV_MC(McDuplicate) {
  Sprite* s = SpriteOf(self);
  if (!s) return r.SetUndefined();
  Result(r, c, s->DuplicateMovieClip(ToAtom(c, Arg(a, n, 0)), ToInteger(Arg(a, n, 1))));
}
ORV_MC(McCreateEmpty) {
  Sprite* s = SpriteOf(self);
  if (!s) return r.SetUndefined();
  Result(r, c, s->CreateEmptyMovieClip(ToAtom(c, Arg(a, n, 0)), ToInteger(Arg(a, n, 1))));
}
ORV_MC(McRemove) {
  (void)c; (void)a; (void)n;
  if (Sprite* s = SpriteOf(self)) RemoveMovieClip(s);
  r.SetUndefined();
}
ORV_MC(McLoadMovie) {
  r.SetUndefined();
  Sprite* s = SpriteOf(self);
  // A clip without a parent ignores loadMovie.
  if (!s || !s->m_pParent) return;
  // The load service decides what a URL may name; a text is never opened as a path here.
  if (const InternedName* pURL = ToAtom(c, Arg(a, n, 0))) s->LoadMovie(pURL, nullptr);
}
ORV_MC(McUnloadMovie) {
  (void)c; (void)a; (void)n;
  if (Sprite* s = SpriteOf(self)) s->UnloadMovie();
  r.SetUndefined();
}
template <bool kTotal>
void McBytes(InterpreterContext*, const Value& self, A, int, Value& r) {
  MovieClip* m = CastMovieClip(self);
  if (!m) return r.SetUndefined();
  Sprite* s = m->GetSprite();
  r.SetInteger(!s ? 0 : kTotal ? s->GetBytesTotal() : s->GetBytesLoaded());
}
ORV_MC(McNextHighestDepth) {
  (void)c; (void)a; (void)n;
  MovieClip* m = CastMovieClip(self);
  if (!m) return r.SetUndefined();
  Sprite* s = m->GetSprite();
  r.SetInteger(s ? s->TakeCounter() : 0);
}
ORV_MC(McInstanceAtDepth) {
  Sprite* s = SpriteOf(self);
  if (!s) return r.SetUndefined();
  // Depths outside the slots and 0..kMaxScriptDepth find nothing.
  DisplayObject* d = s->Children().FindAtDepth(ToInteger(Arg(a, n, 0)));
  // Buttons and text fields can occupy a depth too; only a sprite is handed out, and anything else
  // reads as undefined.
  if (d && d->GetType() == kDisplaySprite) r = GetScriptObject(c, d);
  else r.SetUndefined();
}
ORV_MC(McSwapDepths) {
  (void)c;
  r.SetUndefined();
  Sprite* s = SpriteOf(self);
  if (!s) return;
  const Value& v = Arg(a, n, 0);
  int32_t nTarget;
  // A clip argument is reduced to its depth, so both forms end in the same SwapDepths call.
  if (v.Code() == kTypeMovieClip) {
    DisplayObject* pOther = DisplayObjectOf(v);
    // Depths only compare within one parent's children, so a clip under another parent is refused.
    if (!pOther || pOther->m_pParent != s->m_pParent) return;
    nTarget = pOther->m_nDepth;
  } else if (v.IsNumeric() || v.Code() == kTypeNumberObject) {
    nTarget = ToInteger(v);
  } else {
    // Text is not converted: swapDepths("5") does nothing, and neither does a call without
    // arguments.
    return;
  }
  SwapDepths(s, nTarget);
}
ORV_MC(McHitTest) {
  (void)c;
  MovieClip* m = CastMovieClip(self);
  Sprite* s = m ? m->GetSprite() : nullptr;
  if (!m) return r.SetUndefined();
  bool bHit = false;
  // The argument count picks the form: one argument is another object, two are a point. With any
  // other count the answer stays false, and a[0] is read only because n is known to be 1.
  if (s && n == 1) {
    // Unlike the point form, this call is not held back here when bounds tracking is off.
    bHit = HitTestObject(s, DisplayObjectOf(a[0]));
  } else if (s && n == 2 && s->m_pPlayer->m_pState->bBoundsTracking) {
    // The point test relies on the hit shapes that DisplayObject::ComputeBoundsFromCorners
    // records, and that method records nothing while bBoundsTracking is off.
    bHit = s->Children().HitTestPoint(ArgNumber(a, n, 0), ArgNumber(a, n, 1));
  }
  r.SetBoolean(bHit);
}
#undef ORV_MC

// Event-handler properties by name id: the function value of the slot's closure, on the clip
// or button the receiver's finder gives.
template <class T, T* (*kOf)(const Value&), int kNameId>
void GetHandler(InterpreterContext*, const Value& self, A, int, Value& r) {
  // The finder and the name id are template arguments, so each table row gets its own function and
  // no event name has to be looked up at run time. SpriteOf or ButtonOf decides which receivers
  // are served.
  T* o = kOf(self);
  Closure* h = o ? o->GetEventHandler(kNameId) : nullptr;
  // Scripts get back the function value alone; the closure around it stays internal.
  if (h) r = h->m_callable;
  else r.SetUndefined();
}
template <class T, T* (*kOf)(const Value&), int kNameId>
void SetHandler(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  // A call without an argument passes undefined on as the new handler.
  if (T* o = kOf(self)) o->SetEventHandler(Arg(a, n, 0), kNameId);
  r.SetUndefined();
}

// --- TextField -----------------------------------------------------------------------------------

template <bool kHeight>
void TextSize(InterpreterContext*, const Value& self, A, int, Value& r) {
  // The class test separates two cases that TextOf merges: a foreign receiver reads as undefined,
  // while a text field without a display object reads as NaN here, 0 in TextLength and the
  // colours, and false in the flags.
  if (!IsOfType(self, TypeTable(kTypeTextField))) return r.SetUndefined();
  DynamicText* t = TextOf(self);
  r.SetNumber(!t ? NAN : kHeight ? t->GetHeight() : t->GetWidth());
}
void TextLength(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (!IsOfType(self, TypeTable(kTypeTextField))) return r.SetUndefined();
  DynamicText* t = TextOf(self);
  r.SetInteger(t ? int32_t(t->GetTextLength()) : 0);
}
void TextGetText(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DynamicText* t = TextOf(self);
  if (!t) return r.SetUndefined();
  String* s = NewString(c, t->GetText(), t->GetTextLength());
  // The new string is handed over to r, so no Release follows as it does in TextSetText. Null
  // means the string could not be made.
  if (s) r.AdoptObject(TypeTable(kTypeString), s);
  else r.SetNull();
}
void TextSetText(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  DynamicText* t = TextOf(self);
  if (!t) return;
  String* s = ToString(c, Arg(a, n, 0));
  if (!s) return;
  t->SetText(s->Text(), s->Length());
  // Has to come after SetText, which is given the string's own bytes. The return above is taken
  // only when there is no string to release.
  Release(s);
}
enum ColorKind { kTextColor, kBackgroundColor, kBorderColor };
template <ColorKind K>
void TextGetColor(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (!IsOfType(self, TypeTable(kTypeTextField))) return r.SetUndefined();
  DynamicText* t = TextOf(self);
  const uint32_t v = !t ? 0 : K == kTextColor ? t->GetTextColor() : K == kBackgroundColor ? t->GetBackgroundColor()
                                                                                         : t->GetBorderColor();
  // The 32 bits are kept but read as signed, so a colour with its top bit set comes out negative:
  // 0xFF0000FF reads as -16776961. TextSetColor casts back to unsigned, so writing that number
  // restores the same bits.
  r.SetInteger(int32_t(v));
}
template <ColorKind K>
void TextSetColor(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  DynamicText* t = TextOf(self);
  if (!t) return;
  const uint32_t v = uint32_t(ToInteger(Arg(a, n, 0)));
  if (K == kTextColor) t->SetTextColor(v);
  else if (K == kBackgroundColor) t->SetBackgroundColor(v);
  else t->SetBorderColor(v);
}
void TextGetVariable(InterpreterContext*, const Value& self, A, int, Value& r) {
  DynamicText* t = TextOf(self);
  if (!t) return r.SetUndefined();
  const InternedName* p = t->GetVariable();
  // An empty variable name is reported as null, just like none at all.
  if (p && p->Length() > 0) r.SetName(p);
  else r.SetNull();
}
void TextSetVariable(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  if (DynamicText* t = TextOf(self)) t->SetVariable(ToAtom(c, Arg(a, n, 0)));
}
void TextGetAutoSize(InterpreterContext* c, const Value& self, A, int, Value& r) {
  DynamicText* t = TextOf(self);
  if (!t) return r.SetUndefined();
  // A field that has no auto-size name set reads as "none", so scripts see a word and not null.
  const InternedName* p = t->GetAutoSize() ? t->GetAutoSize() : c->Names().Intern("none");
  if (p) r.SetName(p);
  else r.SetUndefined();
}
void TextSetAutoSize(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  DynamicText* t = TextOf(self);
  if (!t) return;
  const Value& v = Arg(a, n, 0);
  const intptr_t k = v.Code();
  // Text must be one of the four words; any other kind of value goes through ToBoolean to the
  // boolean form of SetAutoSize.
  if (k == kTypeName || k == kTypeString || k == kTypeStringObject) {
    const InternedName* p = ToAtom(c, v);
    const char* apNames[] = {"none", "left", "right", "center"};
    bool bKnown = false;
    // Interned names are unique, so comparing pointers compares the texts. The match is exact:
    // "Left" is not "left".
    for (const char* q : apNames) bKnown = bKnown || (p && p == c->Names().Intern(q));
    if (bKnown) t->SetAutoSize(p);
    else t->RequestLayout();
  } else {
    t->SetAutoSize(ToBoolean(v));
  }
}
template <bool kBorder>
void TextGetFlag(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (!IsOfType(self, TypeTable(kTypeTextField))) return r.SetUndefined();
  DynamicText* t = TextOf(self);
  r.SetBoolean(t && (kBorder ? t->m_bBorder : t->m_bBackground));
}
template <bool kBorder>
void TextSetFlag(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  // The conditional picks one of two members as the target of the assignment, so the flag is
  // written directly, without a setter on the text object.
  if (DynamicText* t = TextOf(self)) (kBorder ? t->m_bBorder : t->m_bBackground) = ToBoolean(Arg(a, n, 0));
}

// The button events; a movie clip answers them too.
#define ORV_BUTTON_HANDLERS                               \
  ORV_HANDLER("onPress", kNameOnPress),                   \
  ORV_HANDLER("onRelease", kNameOnRelease),               \
  ORV_HANDLER("onReleaseOutside", kNameOnReleaseOutside), \
  ORV_HANDLER("onRollOut", kNameOnRollOut),               \
  ORV_HANDLER("onRollOver", kNameOnRollOver),             \
  ORV_HANDLER("onDragOut", kNameOnDragOut),               \
  ORV_HANDLER("onDragOver", kNameOnDragOver),
// ORV_BUTTON_HANDLERS names ORV_HANDLER without fixing its meaning; it is expanded where the list
// is used. Defining ORV_HANDLER anew before each table lets one event list serve sprites here and
// buttons below.
#define ORV_HANDLER(name, id) \
  {name, FrameNative<GetHandler<Sprite, SpriteOf, id>>, FrameNative<SetHandler<Sprite, SpriteOf, id>>, nullptr}
// Columns are name, getter, setter, method. A property fills the second and, if it can be written,
// the third; a method fills only the last.
const NativeMember kMovieClipMembers[] = {
    {"_lockroot", FrameNative<McGetLockRoot>, FrameNative<McSetLockRoot>, nullptr},
    {"transform", FrameNative<McGetTransform>, FrameNative<McSetTransform>, nullptr},
    {"_totalframes", FrameNative<McTotalFrames>, nullptr, nullptr},
    {"_currentframe", FrameNative<McCurrentFrame>, nullptr, nullptr},
    {"play", nullptr, nullptr, FrameNative<McPlay>},
    {"stop", nullptr, nullptr, FrameNative<McStop>},
    {"gotoAndPlay", nullptr, nullptr, FrameNative<McGoto<false>>},
    {"gotoAndStop", nullptr, nullptr, FrameNative<McGoto<true>>},
    {"nextFrame", nullptr, nullptr, FrameNative<McNextFrame>},
    {"prevFrame", nullptr, nullptr, FrameNative<McPrevFrame>},
    {"attachMovie", nullptr, nullptr, FrameNative<McAttachMovie>},
    {"duplicateMovieClip", nullptr, nullptr, FrameNative<McDuplicate>},
    {"createEmptyMovieClip", nullptr, nullptr, FrameNative<McCreateEmpty>},
    {"removeMovieClip", nullptr, nullptr, FrameNative<McRemove>},
    {"loadMovie", nullptr, nullptr, FrameNative<McLoadMovie>},
    {"unloadMovie", nullptr, nullptr, FrameNative<McUnloadMovie>},
    {"getBytesLoaded", nullptr, nullptr, FrameNative<McBytes<false>>},
    {"getBytesTotal", nullptr, nullptr, FrameNative<McBytes<true>>},
    {"getNextHighestDepth", nullptr, nullptr, FrameNative<McNextHighestDepth>},
    {"getInstanceAtDepth", nullptr, nullptr, FrameNative<McInstanceAtDepth>},
    {"swapDepths", nullptr, nullptr, FrameNative<McSwapDepths>},
    {"hitTest", nullptr, nullptr, FrameNative<McHitTest>},
    ORV_HANDLER("onLoad", kNameOnLoad),
    ORV_HANDLER("onUnload", kNameOnUnload),
    ORV_HANDLER("onEnterFrame", kNameOnEnterFrame),
    ORV_HANDLER("onMouseMove", kNameOnMouseMove),
    ORV_HANDLER("onMouseDown", kNameOnMouseDown),
    ORV_HANDLER("onMouseUp", kNameOnMouseUp),
    ORV_HANDLER("onData", kNameOnData),
    ORV_BUTTON_HANDLERS
};
#undef ORV_HANDLER
// Same rows as above, now bound to Button and ButtonOf.
#define ORV_HANDLER(name, id) \
  {name, FrameNative<GetHandler<Button, ButtonOf, id>>, FrameNative<SetHandler<Button, ButtonOf, id>>, nullptr}
const NativeMember kButtonMembers[] = {
    ORV_BUTTON_HANDLERS
};
#undef ORV_HANDLER
#undef ORV_BUTTON_HANDLERS
// The background flag is the false form of TextGetFlag and TextSetFlag and the border flag the
// true form; getter and setter of a row must agree on it.
const NativeMember kTextFieldMembers[] = {
    {"_height", FrameNative<TextSize<true>>, nullptr, nullptr},
    {"_width", FrameNative<TextSize<false>>, nullptr, nullptr},
    {"length", FrameNative<TextLength>, nullptr, nullptr},
    {"text", FrameNative<TextGetText>, FrameNative<TextSetText>, nullptr},
    {"textColor", FrameNative<TextGetColor<kTextColor>>, FrameNative<TextSetColor<kTextColor>>, nullptr},
    {"variable", FrameNative<TextGetVariable>, FrameNative<TextSetVariable>, nullptr},
    {"autoSize", FrameNative<TextGetAutoSize>, FrameNative<TextSetAutoSize>, nullptr},
    {"background", FrameNative<TextGetFlag<false>>, FrameNative<TextSetFlag<false>>, nullptr},
    {"backgroundColor", FrameNative<TextGetColor<kBackgroundColor>>, FrameNative<TextSetColor<kBackgroundColor>>,
     nullptr},
    {"border", FrameNative<TextGetFlag<true>>, FrameNative<TextSetFlag<true>>, nullptr},
    {"borderColor", FrameNative<TextGetColor<kBorderColor>>, FrameNative<TextSetColor<kBorderColor>>, nullptr},
};

// Takes the function that yields a table and not the table itself, so the shared table from
// DisplayWrapperMembers and the three below go through the same path.
void Install(InterpreterContext* c, Object* p, const NativeMember* (*pfnTable)(size_t*)) {
  size_t n = 0;
  const NativeMember* m = pfnTable(&n);
  InstallMembers(c, p, m, n);
}

}  // namespace

// These accessors are the only way to the tables from outside, since the arrays have internal
// linkage. The count travels with the pointer because the array length is lost in it.
const NativeMember* MovieClipMembers(size_t* pCount) { return TableOf(kMovieClipMembers, pCount); }
const NativeMember* ButtonMembers(size_t* pCount) { return TableOf(kButtonMembers, pCount); }
const NativeMember* TextFieldMembers(size_t* pCount) { return TableOf(kTextFieldMembers, pCount); }

void RegisterDisplayProperties(InterpreterContext* c, Object* p) { Install(c, p, DisplayWrapperMembers); }
void RegisterMovieClipMembers(InterpreterContext* c, Object* p) {
  // The shared display properties go in first and the class's own members second, in all three
  // class registrations. Keep that order: should a name occur in both tables, it is the class's
  // entry that is installed last.
  RegisterDisplayProperties(c, p);
  Install(c, p, MovieClipMembers);
}
void RegisterButtonMembers(InterpreterContext* c, Object* p) {
  RegisterDisplayProperties(c, p);
  Install(c, p, ButtonMembers);
}
void RegisterTextFieldMembers(InterpreterContext* c, Object* p) {
  RegisterDisplayProperties(c, p);
  Install(c, p, TextFieldMembers);
}

}  // namespace vexil
