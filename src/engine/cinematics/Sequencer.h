// The in-game cinematics sequencer: plays one scene at a time, steps it through initialisation,
// positioning, loading and playback, and hands every record of every frame to the game's object.
#pragma once
#include <cstddef>
#include <cstdint>

namespace QX::FW::IngameCinematics {

class Allocator {
 public:
  virtual ~Allocator() = default;
  virtual void* Alloc(size_t nSize) = 0;
  virtual void Free(void* p) = 0;
};

// Allocation base of everything the sequencer creates: the installed allocator, else the program
// heap.
class Base {
 public:
  // Null on failure (the new-expression then builds nothing).
  static void* operator new(size_t nSize) noexcept;
  static void operator delete(void* p) noexcept;
};

class IResource {
 public:
  class Context {
   public:
    virtual ~Context() = default;
    virtual uint32_t GetSceneID() const = 0;
  };
  virtual ~IResource() = default;
  // Called again on later updates until true.
  virtual bool LoadSegment(Context* pContext, uint32_t uSegmentID) = 0;
  virtual void ReleaseSegment(Context* pContext, uint32_t uSegmentID) = 0;
  virtual bool GetCutData(Context* pContext, const void** ppData, uint64_t* puSize, uint32_t uSegmentID,
                          uint32_t uCutID) = 0;
};

class IObject {
 public:
  class Context {
   public:
    virtual ~Context() = default;
    // The name stored in that cut's file for the id, or null.
    virtual const char* GetInstanceName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const = 0;
    virtual const char* GetInstanceKindName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const = 0;
    virtual const char* GetParameterName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const = 0;
    virtual const char* GetObjectName(uint32_t uSegmentID, uint32_t uCutID, uint16_t uID) const = 0;
  };
  virtual ~IObject() = default;
  virtual void BindInstance(Context* pContext, uint32_t uSegmentID, uint32_t uCutID, uint16_t uInstanceID,
                            uint16_t uKindID, const void* pData, uint32_t uSize) = 0;
  virtual void BindParameter(Context* pContext, uint32_t uSegmentID, uint32_t uCutID, uint16_t uParameterID,
                             const void* pData, uint32_t uSize) = 0;
  virtual bool CanChangeMode(Context* pContext, int32_t nMode) = 0;
  virtual bool ChangeMode(Context* pContext, int32_t nMode) = 0;
  // The bool answers are "done"; false makes the sequencer ask again on a later update.
  virtual bool OnInit(Context* pContext) = 0;
  virtual bool OnLocate(Context* pContext, uint32_t uSegmentID, uint32_t uFrame) = 0;
  virtual bool OnSpeed(Context* pContext, float fSpeed) = 0;
  virtual void OnRecord(Context* pContext, uint32_t uSegmentID, uint32_t uTrackID, uint32_t uCutID, float fFrame,
                        uint16_t uCode, const void* pData, uint32_t uSize) = 0;
};

class Sequencer {
 public:
  class Config {
   public:
    virtual ~Config() = default;
    // Told the header's version bytes and format code; the answers are advisory.
    virtual bool CheckCutFormat(uint8_t uVersionA, uint8_t uVersionB, uint8_t uFormat) = 0;
    virtual bool CheckSceneFormat(uint8_t uVersionA, uint8_t uVersionB, uint8_t uFormat) = 0;
    virtual bool IsTrackDisabled(uint32_t uTrackID) { return false; }
  };
  class Impl;

  static void SetAllocator(Allocator* pAllocator);
  static Allocator* GetAllocator();

  Sequencer(Config* pConfig, IResource* pResource, IObject* pObject);
  ~Sequencer();
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  // False when the bytes are no valid scene or the cinema cannot be allocated; no cinema then.
  bool LoadScene(const void* pData, uint64_t uSize);
  bool Unload();
  bool SeekFrame(float fFrame);
  bool SetSpeed(float fSpeed);
  int32_t Update();

  // Every query answers 0 while no cinema is loaded.
  bool IsInitialized() const;
  uint32_t GetEndFrame() const;
  uint32_t GetFrame() const;
  float GetFramePosition() const;
  uint32_t GetSegmentID() const;
  uint32_t GetCutID(uint32_t uTrackNumber) const;
  float GetSubFrame() const;
  void SetSubFrame(float fSubFrame);

 private:
  Impl* m_pImpl;
};

}  // namespace QX::FW::IngameCinematics
