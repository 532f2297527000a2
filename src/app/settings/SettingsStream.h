// Small text streams over settings files: key lookup by substring with tokenised values, and a
// writer of text, numbers and booleans.
#pragma once
#include <cstdint>
#include <fstream>

class CSettingsReader {
 public:
  static constexpr int kBufferSize = 1024;

  // Opens the file named by a UTF-16 path for reading.
  explicit CSettingsReader(const char16_t* pszPath);
  ~CSettingsReader();
  CSettingsReader(const CSettingsReader&) = delete;
  CSettingsReader& operator=(const CSettingsReader&) = delete;

  bool IsOpen() const;
  void Close();

  // From the top of the file: token nIndex (0-based) of the text after the first "=" that follows
  // pszKey on the first line that contains the key and has that token. Null when none. A line too
  // long for the buffer ends the search. The line found becomes the current line.
  const char* FindValue(const char* pszKey, int32_t nIndex, const char* pszDelims);
  const char* FindValueDefault(const char* pszKey, int32_t nIndex);

  // Token nIndex of the current line counted from the start of the line (the key is token 0).
  const char* GetToken(int32_t nIndex, const char* pszDelims);
  const char* GetTokenString(int32_t nIndex);
  int32_t GetTokenInt(int32_t nIndex);
  int32_t GetTokenInt(int32_t nIndex, const char* pszDelims);
  float GetTokenFloat(int32_t nIndex);
  // True when the token is exactly "true" or "TRUE".
  bool GetTokenBool(int32_t nIndex);

  // Reads the next line into the line buffer; false at the end of the file.
  bool ReadLine();
  // Lines from the start of the file.
  int32_t CountLines();

 private:
  std::ifstream m_stream;
  char m_szLine[kBufferSize];
  char m_szWork[kBufferSize];
  char m_szToken[kBufferSize];
};

class CSettingsWriter {
 public:
  // Opens the file named by a UTF-16 path for writing, replacing it. Backslashes in paths are
  // folder separators.
  explicit CSettingsWriter(const char16_t* pszPath);
  ~CSettingsWriter();
  CSettingsWriter(const CSettingsWriter&) = delete;
  CSettingsWriter& operator=(const CSettingsWriter&) = delete;

  bool IsOpen() const;
  // True while every write so far succeeded.
  bool IsGood() const;
  bool Close();

  void WriteText(const char* pszText);
  void WriteInt(int32_t nValue);
  void WriteUInt(uint32_t nValue);
  void WriteFloat(float fValue);
  void WriteBool(bool bValue);      // "true\n" or "false\n"
  void WriteBoolWord(bool bValue);  // "true" or "false"
  // The same followed by a line feed and a flush.
  void WriteTextLine(const char* pszText);
  void WriteIntLine(int32_t nValue);
  void WriteUIntLine(uint32_t nValue);
  void WriteFloatLine(float fValue);

 private:
  std::ofstream m_stream;
};
