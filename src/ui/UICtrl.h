// Menu controllers: the game-side logic of one kind of screen, and the manager that lists the
// live ones, creates them by id (1 to 11) from the UI heap and hands them every movie message.
#pragma once
#include <cstdint>

#include "ui/VexilListener.h"

class COrv7UIManager;

// One value of a movie message. An argument carries an integer, a number or a string (cut to
// 63 bytes); an answer carries the integer the script gets back, or, for the string forms, the
// caller's buffer the text answer is copied into.
struct SUIMovieValue {
  enum EKind : int32_t { kInt, kNumber, kString };
  static constexpr uint32_t kTextBytes = 64;
  int32_t nValue = 0;
  int32_t nKind = kInt;
  float fValue = 0.0f;
  char szText[kTextBytes] = {};
  // Set when the string was longer than the value holds and was cut.
  uint8_t bCut = 0;
  char* pszAnswer = nullptr;
  uint32_t uAnswerSize = 0;

  static SUIMovieValue Int(int32_t n) { return SUIMovieValue{n}; }
  static SUIMovieValue String(const char* psz);
  // A movie's value: a float is a number, a string or buffer a string, others an integer.
  static SUIMovieValue From(const COrv7VexilListenerValue& v);
  // The value read as an integer: numbers truncate, strings read their leading decimal digits.
  int32_t AsInt() const;
  // The string of a string value; "" for others.
  const char* AsText() const { return nKind == kString ? szText : ""; }
  // Copies the text into the answer buffer (cut and NUL-terminated); nothing without one.
  void SetText(const char* psz);
};

// Every controller is a movie listener: a movie's message reaches it through the listener's
// slot, which reads the movie's values into message records for the controller's own handler
// and writes its answer back.
class COrv7UICtrl : public COrv7VexilListener {
public:
  static constexpr uint32_t kWordCount = 32;
  COrv7UICtrl() = default;
  explicit COrv7UICtrl(int32_t nId) : m_nId(nId) {}
  ~COrv7UICtrl() override = default;
  // The listener's message: the arguments as integers, numbers or strings (cut to 63 bytes), the
  // argument count the highest given parameter makes (a run of one kind is one group, which would
  // hide every argument after the first), and the UI manager's record of the movie (null when it
  // has none) in place of the player movie; an integer or number answer returns, and a text the
  // controller writes fills a buffer answer.
  void OnMovieMessage(COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer, int32_t nGroups,
                      COrv7VexilListenerValue* pArgs) final;
  // The controller's handler of a message: the movie record, the answer and the arguments.
  virtual void OnMovieMessage(void* /*pMovie*/, int32_t /*nMessageId*/, SUIMovieValue* /*pAnswer*/,
                              int32_t /*nArgs*/, const SUIMovieValue* /*pArgs*/) {}
  // Stores the controller's own id.
  virtual void SetCtrlId() {}
  // 1 in the base; controllers give 0 on success, -1 on failure.
  virtual int32_t Open() { return 1; }
  virtual void Close() {}
  virtual void Update() {}
  virtual void RequestClose() {}
  virtual int32_t IsReleasable(int32_t nForce) { return nForce == 1 ? 1 : 0; }

  void Mark() { ++m_nMarks; }
  int32_t GetCtrlId() const { return m_nId; }
  COrv7UIManager* m_pOwner = nullptr;
  int32_t m_nId = 0;
  int32_t m_nRefCount = 0;
  // Numbered words that the screens read and the modes write.
  int32_t m_anWord[kWordCount] = {};
  int32_t m_nMarks = 0;
};

// Controllers whose screens are not built yet: they answer nothing.
template <int32_t kId>
class COrv7UICtrlLeast : public COrv7UICtrl {
public:
  COrv7UICtrlLeast() : COrv7UICtrl(kId) {}
  void SetCtrlId() override { m_nId = kId; }
};

class COrv7UICtrlManager {
public:
  static constexpr uint32_t kCapacity = 64;
  static constexpr int32_t kFirstId = 1;
  static constexpr int32_t kLastId = 11;

  // Stores the owner, creates controllers 1 and 2 and makes sure 5 and 6 exist; 0.
  int32_t Initialize(COrv7UIManager* pOwner);
  // The listed controller of the id with its count raised, else a new one from the UI heap;
  // null for an id outside 1 to 11, a full list or an exhausted heap.
  COrv7UICtrl* CreateCtrl(int32_t nId);
  COrv7UICtrl* FindCtrl(int32_t nId) const;
  // False when the list is full (nothing changes then).
  bool AddCtrl(COrv7UICtrl* pCtrl);
  void BroadcastMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                        const SUIMovieValue* pArgs);
  // A movie's message to every listed controller, in list order, through its listener slot.
  void BroadcastMessage(COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer, int32_t nGroups,
                        COrv7VexilListenerValue* pArgs);
  void Update();
  void ReleaseUnused();
  // Drains the count of every controller of the id and releases those that agree; 1 when none
  // refused. Asked while a message goes round (a controller releasing itself or another), the
  // release waits until every controller has seen the message, and the answer is 1.
  int32_t Release(int32_t nId);
  // 1 when the list became empty; refusing controllers stay listed unless forced.
  int32_t ReleaseAll(int32_t nForce);
  void Finalize();
  uint32_t GetCount() const { return m_uCount; }
  COrv7UICtrl* GetAt(uint32_t uIndex) const { return uIndex < m_uCount ? m_apCtrl[uIndex] : nullptr; }
  COrv7UIManager* GetOwner() const { return m_pOwner; }

private:
  // Close, destroy, give back to the UI heap (when it came from there) and unlink.
  void ReleaseAt(uint32_t uIndex);

  static constexpr uint32_t kMaxDeferred = 16;
  COrv7UIManager* m_pOwner = nullptr;
  COrv7UICtrl* m_apCtrl[kCapacity] = {};
  uint32_t m_uCount = 0;
  // Releases asked for while a message goes round run once it has reached every controller.
  int32_t m_nBroadcastDepth = 0;
  int32_t m_anDeferred[kMaxDeferred] = {};
  uint32_t m_uDeferred = 0;
};
