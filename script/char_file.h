#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "script/collections.h"
#include "script/lookahead_stream.h"
#include "script/scanners.h"
#include "script/sl_object.h"

namespace dalu::script {

// A read-only file of 8-bit characters, read through a 1024-byte window.
class TSLCharFile : public TSLObject {
public:
  static constexpr const char* kClassName = "TSLCharFile";
  static constexpr std::size_t kBufferSize = 1024;
  TSLCharFile() = default;
  ~TSLCharFile() override;
  const char* ClassName() const override { return kClassName; }

  void SetFileName(const std::string& name) { fileName_ = name; }
  const std::string& FileName() const { return fileName_; }
  // Opens the stored name for reading; raises when that fails.
  void Open();
  // Opens with the operating system's open flags; the handle, or a negative
  // value (without raising) when the open fails.
  int OpenFile(const std::string& name, int mode);
  bool IsOpen() const { return opened_; }

  char ReadChar();
  // Reads up to the first character of the set (consumed, not part of the
  // answer); the answer holds at most 255 characters. The character that
  // ended the text is stored in *terminator when one is given (0 at the end
  // of the file).
  std::string ReadUntil(const CharSet& set, char* terminator = nullptr);
  void Seek(std::int32_t target);
  std::int32_t Position() const { return position_; }
  bool Eof() const { return eof_; }
  std::int32_t Size();
  // The number of valid bytes in the window.
  std::size_t BufferFill() const { return bufferFill_; }

  // 0 the stored name, 1 name and extension, 2 the directory with its
  // trailing separator, 3 the extension with its dot; otherwise empty.
  std::string FileNamePart(int kind) const;

private:
  void Opened(int handle);
  void Close();

  std::string fileName_;
  int handle_ = -1;
  bool opened_ = false;
  std::array<char, kBufferSize> buffer_{};
  std::size_t bufferFill_ = 0;
  std::size_t bufferIndex_ = 0;
  std::int32_t position_ = 0;
  bool eof_ = false;
  std::int32_t size_ = 0;
};

// The lookahead stream over a file that the scanners read.
class TSLLookaheadFileStream : public TSLLookaheadStream {
public:
  static constexpr const char* kClassName = "TSLLookaheadFileStream";
  explicit TSLLookaheadFileStream(TSLCharFile* file) : file_(file) {}
  const char* ClassName() const override { return kClassName; }

  char ReadChar() override;
  void Mark() override { mark_ = file_->Position(); }
  void ResetToMark() override { file_->Seek(mark_); }
  void Skip(std::int32_t count) override { file_->Seek(file_->Position() + count); }
  bool Eof() const override { return file_->Eof(); }
  std::int32_t Position() const override { return file_->Position(); }
  TSLCharFile& File() const { return *file_; }

private:
  Ref<TSLCharFile> file_;
  std::int32_t mark_ = 0;
  bool markPending_ = true;
};

// Searches a file for a text.
class TSLFileScanner : public TSLObject {
public:
  static constexpr const char* kClassName = "TSLFileScanner";
  const char* ClassName() const override { return kClassName; }
  // From the file's position: the position right after the first complete
  // occurrence of the text, or -1 when the file ends first.
  static std::int32_t FindText(TSLCharFile& file, const std::string& text);
};

// The embedded file sections of a package: a line "%@FILE:" and a name,
// after a line end; the section's data starts right after the name line.
class TSLFileIndexer : public TSLObject {
public:
  static constexpr const char* kClassName = "TSLFileIndexer";
  static constexpr const char* kMarker = "\r\n%@FILE:";
  const char* ClassName() const override { return kClassName; }

  // Indexes from the file's current position.
  void IndexFile(TSLCharFile& file);
  // -1 before indexing; raises for a name that was not indexed.
  std::int32_t PositionOf(const std::string& name) const;

private:
  Ref<TSLDictionary> sections_;
  bool indexed_ = false;
};

}  // namespace dalu::script
