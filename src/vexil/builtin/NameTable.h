// The interned-name table of a library instance: one record per distinct text, compared by
// address. Texts are filed under MurmurHash2A (incremental form, seed 0xdeadbeef).
#pragma once
#include <cstddef>
#include <cstdint>

namespace vexil {

class MemoryContext;

struct InternedName {
  enum : uint16_t { kFlagHeapText = 1 };
  static constexpr uint32_t kInlineMax = 15;

  InternedName* pNext;
  uint32_t nHash;
  uint32_t nLength;
  uint16_t nFlags;
  union {
    char acText[kInlineMax + 1];
    char* pText;
  };

  const char* Text() const { return (nFlags & kFlagHeapText) ? pText : acText; }
  uint32_t Length() const { return nLength; }
};

// The names every instance interns first, in this order (indexes 0 to 55).
enum CommonName : int {
  kName_x, kName_y, kName_xscale, kName_yscale, kName_currentframe, kName_totalframes, kName_alpha,
  kName_visible, kName_width, kName_height, kName_rotation, kName_taget, kName_framesloaded, kName_name,
  kName_droptarget, kName_url, kName_highquality, kName_focusrect, kName_soundbuftime, kName_quality,
  kName_xmouse, kName_ymouse, kName_parent, kName_root, kName_level0, kName_global, kNameThis, kNameSuper,
  kNameArguments, kNameNull, kNameUndefined, kNameTrue, kNameFalse, kNameToString, kNameOnLoad, kNameOnUnload,
  kNameOnEnterFrame, kNameOnMouseMove, kNameOnMouseDown, kNameOnMouseUp, kNameOnKeyDown, kNameOnKeyUp,
  kNameOnData, kNameOnPress, kNameOnRelease, kNameOnReleaseOutside, kNameOnRollOut, kNameOnRollOver,
  kNameOnDragOut, kNameOnDragOver, kNamePrototype, kName__proto__, kNameConstructor, kName__constructor__,
  kNameObject, kNameFunction,
  kCommonNameCount
};

class NameTable {
public:
  // False when memory ran out while interning the common names.
  bool Init(MemoryContext* pMemory);
  void Destroy();

  static uint32_t Hash(const char* pText, size_t nLength);
  // The record of the text, or null when it was never interned.
  const InternedName* Find(uint32_t nHash, const char* pText, size_t nLength) const;
  // The record of the text, added when absent; null when memory ran out.
  const InternedName* Intern(uint32_t nHash, const char* pText, size_t nLength);
  const InternedName* Intern(const char* pText, size_t nLength) { return Intern(Hash(pText, nLength), pText, nLength); }
  const InternedName* Intern(const char* pText);

  const InternedName* Common(CommonName n) const { return m_apCommon[n]; }
  uint32_t Count() const { return m_nCount; }

private:
  bool Grow();

  MemoryContext* m_pMemory = nullptr;
  InternedName** m_ppBuckets = nullptr;
  uint32_t m_nBuckets = 0;
  uint32_t m_nCount = 0;
  const InternedName* m_apCommon[kCommonNameCount] = {};
};

// The texts of the common names.
extern const char* const kCommonNameTexts[kCommonNameCount];

}  // namespace vexil
