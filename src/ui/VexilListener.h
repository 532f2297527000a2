// The movie message channel's values and the listener interface every menu controller has.
#pragma once
#include <cstdint>

class COrv7VexilMovie;

// A tagged value: an integer, a float, a string pointer (parameters), or a caller's string
// buffer (string answers). Formatting a number keeps its text in the value's own buffer.
class COrv7VexilListenerValue {
public:
  enum EKind : int32_t { kNone = 0, kInteger = 1, kFloat = 2, kBuffer = 3, kString = 4 };
  static constexpr int32_t kNumberSize = 64;

  COrv7VexilListenerValue() = default;
  COrv7VexilListenerValue(const COrv7VexilListenerValue&) = delete;
  COrv7VexilListenerValue& operator=(const COrv7VexilListenerValue&) = delete;
  virtual ~COrv7VexilListenerValue() = default;

  void SetNone() { Reset(kNone); }
  void SetInt(int32_t n) {
    Reset(kInteger);
    m_nInt = n;
  }
  void SetFloat(float f) {
    Reset(kFloat);
    m_fFloat = f;
  }
  // The pointer is kept (it must outlive the value's use); null reads as "".
  void SetString(const char* psz) {
    Reset(kString);
    m_pszString = psz;
  }
  // A zeroed answer buffer of the capacity.
  void SetBuffer(char* pBuffer, int32_t nCapacity);
  // "%d" / "%f" into the value's own buffer, which the value then points at.
  void FormatInt(int32_t n);
  void FormatFloat(float f);
  // Copies the text into the answer buffer, cut to its capacity and terminated; false when the
  // value holds no buffer.
  bool WriteString(const char* psz);

  EKind GetKind() const { return m_nKind; }
  int32_t GetInt() const { return m_nKind == kFloat ? static_cast<int32_t>(m_fFloat) : m_nInt; }
  float GetFloat() const { return m_nKind == kInteger ? static_cast<float>(m_nInt) : m_fFloat; }
  // The text of a string or buffer value; "" for others.
  const char* GetString() const;
  int32_t GetCapacity() const { return m_nCapacity; }

private:
  void Reset(EKind k) {
    m_nKind = k;
    m_nInt = 0;
    m_fFloat = 0.0f;
    m_pszString = nullptr;
    m_pBuffer = nullptr;
    m_nCapacity = 0;
  }

  EKind m_nKind = kNone;
  int32_t m_nInt = 0;
  float m_fFloat = 0.0f;
  const char* m_pszString = nullptr;
  char* m_pBuffer = nullptr;
  int32_t m_nCapacity = 0;
  char m_szNumber[kNumberSize] = {};
};

class COrv7VexilListener {
public:
  virtual ~COrv7VexilListener() = default;
  // A message of a movie: its id (-1 when the message string was not "M" and five digits), the
  // answer, the number of runs of equal parameter kinds, and the ten parameters.
  virtual void OnMovieMessage(COrv7VexilMovie* /*pMovie*/, int32_t /*nMessageId*/, COrv7VexilListenerValue* /*pAnswer*/,
                              int32_t /*nGroups*/, COrv7VexilListenerValue* /*pArgs*/) {}
};
