// Keeps an object's transform and attribute flags while a cut-scene moves it, and puts them
// back afterwards; the cinema binds an object through it.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"

namespace ORV {

class COrv7ObjBase;

class COrv7Obj_Cinema {
public:
  explicit COrv7Obj_Cinema(COrv7ObjBase* pOwner);
  virtual ~COrv7Obj_Cinema() = default;

  // Saves the transform and flags, clears flag 0x200, sets 0x8 and returns the owner to its
  // idle motion. A second call overwrites what the first saved.
  void BeginCinema();
  // Restores the flags, makes the saved transform the next one, commits it and enters the
  // owner's action motion.
  void EndCinema();
  // The owner's next transform becomes the saved one.
  void CaptureNextTransform();
  // Writes the position of a transform (null does nothing).
  static void CopyPosition(float* pfOut, const zylib::CZyLocator& from);

  COrv7ObjBase* GetObject() const { return m_pOwner; }
  // Gives back what BeginCinema took (EndCinema), once; nothing when it was not taken. The follow
  // byte clears.
  void ResetCinemaState();
  // The effects the cinema's flight inputs started fade out: the inputs of the effect component
  // (or of the player-effect component) become 0 and are applied.
  void ReleaseEffects();

  COrv7ObjBase* m_pOwner = nullptr;
  zylib::CZyLocator m_saved;
  uint32_t m_uSavedFlags = 0;
  int32_t m_nWord = 0;
  // Set: the bound object follows the player.
  uint8_t m_bFollow = 0;
  // Set from BeginCinema until the state is given back.
  uint8_t m_bControl = 0;
};

}  // namespace ORV
