// The motion sets a tree plays from and the actor it poses, with the actor's bind pose.
#pragma once
#include <cstdint>

#include "engine/motion/tree/PoseBuffer.h"

namespace ORV {

class COrv7Actor;
class MotionClip;
class MotionSet;

// Up to three motion sets, searched in the order they were added.
class COrv7MotionLibrary {
public:
  static constexpr int32_t kSets = 3;

  COrv7MotionLibrary() { Reset(); }
  // The set's index, or -1 (nothing written) when three sets are in the list or the set is null.
  int32_t AddSet(MotionSet* pSet);
  void RemoveLastSet();
  // The first clip of the name, from the first set added; null for none.
  MotionClip* FindMotion(const char* pName) const;
  MotionClip* GetMotion(int32_t nSet, int32_t nMotion) const;
  void Reset();
  int32_t GetCount() const { return m_nUsed; }

private:
  struct Entry {
    int32_t nPrev;
    int32_t nNext;
    MotionSet* pSet;
  };
  Entry m_aEntries[kSets];
  int32_t m_nFirstUsed = -1;
  int32_t m_nLastUsed = -1;
  int32_t m_nFirstFree = 0;
  int32_t m_nUsed = 0;
  int32_t m_nFree = 0;
};

class COrv7MotionPlayer {
public:
  ~COrv7MotionPlayer() { Release(); }
  // Stores the actor and fills the bind pose from frame 0 of clip 0 of the actor's own set.
  void Bind(COrv7Actor* pActor);
  // Copies the bind pose into the buffer (as many transforms as both hold).
  void CopyBindPose(COrv7PoseBuffer& pose) const;
  void Release();

  COrv7Actor* m_pActor = nullptr;
  COrv7PoseBuffer* m_pBindPose = nullptr;
  COrv7MotionLibrary m_library;
};

}  // namespace ORV
