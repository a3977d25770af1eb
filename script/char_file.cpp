/*
 * Reads a file character by character from a window that pread refills, and builds a text search
 * and a section index on top of those reads. The logical position lives in position_, not in the
 * descriptor; while the window holds bytes, buffer_[0] lies at file offset position_ -
 * bufferIndex_, and both reading and seeking keep that relation. The indexer finds a marker
 * through the scanner, reads the name behind it and stores the position where the data begins.
 */
#include "script/char_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "script/collections.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::script {

// --- TSLCharFile

TSLCharFile::~TSLCharFile() { Close(); }

void TSLCharFile::Close() {
  if (handle_ >= 0) ::close(handle_);
  handle_ = -1;
  opened_ = false;
}

void TSLCharFile::Opened(int handle) {
  Close();
  handle_ = handle;
  opened_ = true;
  bufferFill_ = bufferIndex_ = 0;
  position_ = 0;
  // Size asks the descriptor only while opened_ is set, so the handle and the flag are stored
  // first.
  Size();
  // An empty file is at its end from the start.
  eof_ = position_ >= size_;
}

void TSLCharFile::Open() {
  int handle = fileName_.empty() ? -1 : ::open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status;
  // A directory can be opened read-only too, so the file type is checked here. A file opened
  // earlier stays in use until Opened replaces it.
  if (handle >= 0 && (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(handle);
    handle = -1;
  }
  if (handle < 0) Raise(std::string(ClassName()) + " error: File '" + fileName_ + "' couldn't be opened");
  Opened(handle);
}

int TSLCharFile::OpenFile(const std::string& name, int mode) {
  int handle = ::open(name.c_str(), mode | O_CLOEXEC);
  if (handle < 0) return handle;
  fileName_ = name;
  Opened(handle);
  return handle;
}

std::int32_t TSLCharFile::Size() {
  struct stat status;
  if (opened_ && ::fstat(handle_, &status) == 0)
    size_ = static_cast<std::int32_t>(std::min<off_t>(status.st_size, INT32_MAX));
  return size_;
}

char TSLCharFile::ReadChar() {
  if (!opened_) Raise("File not opened");
  if (eof_) Raise("Try to read past the end of the file");
  // The refill starts at position_, which puts the next character at index 0. Getting no bytes
  // although eof_ is unset means that the read failed or the file is now shorter than size_.
  if (bufferIndex_ >= bufferFill_) {
    ssize_t count = ::pread(handle_, buffer_.data(), kBufferSize, position_);
    if (count <= 0) Raise(std::string(ClassName()) + " error: tried to read past the end of file");
    bufferFill_ = static_cast<std::size_t>(count);
    bufferIndex_ = 0;
  }
  char c = buffer_[bufferIndex_++];
  ++position_;
  if (position_ >= size_) eof_ = true;
  return c;
}

std::string TSLCharFile::ReadUntil(const CharSet& set, char* terminator) {
  std::string text;
  if (terminator) *terminator = 0;
  while (!Eof()) {
    char c = ReadChar();
    if (Contains(set, c)) {
      if (terminator) *terminator = c;
      break;
    }
    // Characters beyond the limit are dropped but still consumed, so the file ends up behind the
    // terminator however long the text is.
    if (text.size() < kMaxTextLength) text += c;
  }
  return text;
}

void TSLCharFile::Seek(std::int32_t target) {
  if (target == position_ && target >= 0) return;
  if (target > size_) Size();  // the file may have grown
  if (target > size_) Raise("Try to seek past the end of the file");
  if (target < 0) Raise("Try to seek to a position less than zero");
  // With position_ 1500 and bufferIndex_ 476 the window starts at 1024: target 1030 gives index 6
  // and keeps the window, while target 1000 gives -24 and discards it.
  std::int64_t index = static_cast<std::int64_t>(bufferIndex_) + target - position_;
  if (index >= 0 && index < static_cast<std::int64_t>(bufferFill_))
    bufferIndex_ = static_cast<std::size_t>(index);
  else
    bufferFill_ = bufferIndex_ = 0;
  position_ = target;
  eof_ = target >= size_;
}

std::string TSLCharFile::FileNamePart(int kind) const {
  std::size_t slash = fileName_.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string name = fileName_.substr(nameStart);
  switch (kind) {
    case 0: return fileName_;
    case 1: return name;
    case 2: return fileName_.substr(0, nameStart);
    // The dot is looked up in the name alone, so "/a.d/b" has no extension and "/a/b.tar.gz" gives
    // ".gz".
    case 3: {
      std::size_t dot = name.rfind('.');
      return dot == std::string::npos ? std::string() : name.substr(dot);
    }
    default: return {};
  }
}

// --- TSLLookaheadFileStream

char TSLLookaheadFileStream::ReadChar() {
  // The first read marks the position before it, so that ResetToMark can return there without an
  // earlier call of Mark.
  if (markPending_) {
    mark_ = file_->Position();
    markPending_ = false;
  }
  return file_->ReadChar();
}

// --- TSLFileScanner

std::int32_t TSLFileScanner::FindText(TSLCharFile& file, const std::string& text) {
  if (text.empty()) return file.Position();
  // The last characters read, as many as the text has: a match that starts
  // inside a partial match is found as well.
  std::string window;
  while (!file.Eof()) {
    window += file.ReadChar();
    // Searching "aab" in "aaab", the window goes through "a", "aa" and "aaa", then drops its first
    // character and matches at position 4.
    if (window.size() > text.size()) window.erase(0, 1);
    if (window == text) return file.Position();
  }
  return -1;
}

// --- TSLFileIndexer

void TSLFileIndexer::IndexFile(TSLCharFile& file) {
  sections_ = MakeRef<TSLDictionary>();
  static const CharSet lineEnd = MakeCharSet("\r\n");
  while (TSLFileScanner::FindText(file, kMarker) >= 0) {
    char terminator = 0;
    std::string name = file.ReadUntil(lineEnd, &terminator);
    if (name.empty()) break;
    // The data starts right after the actual line end: CR LF, a lone LF or
    // a lone CR.
    if (terminator == '\r' && !file.Eof()) {
      // For a marker at offset 0 followed by "a", CR, LF, the name starts at 9 and the data at 12.
      // With a lone CR the character read as a probe is data, so the seek goes back to 11.
      std::int32_t afterCr = file.Position();
      if (file.ReadChar() != '\n') file.Seek(afterCr);
    }
    sections_->AddObjectWithName(MakeRef<TSLLongint>(file.Position()).get(), name);
  }
  indexed_ = true;
}

std::int32_t TSLFileIndexer::PositionOf(const std::string& name) const {
  if (!indexed_) return -1;
  return sections_->LongintWithName(name)->Value();
}

}  // namespace dalu::script
