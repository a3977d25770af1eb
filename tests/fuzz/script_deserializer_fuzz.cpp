// Any bytes as a package file: the section indexer and the deserializer
// read it to the end or raise a script or file error; never a crash, a leak
// or a hang.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "script/char_file.h"
#include "script/deserializer.h"
#include "tests/fuzz/script_fuzz_support.h"

using namespace dalu::script;

namespace {

// A file in memory with the bytes, named through /proc.
class MemoryFile {
public:
  MemoryFile(const std::uint8_t* data, std::size_t size) : fd_(memfd_create("package", MFD_CLOEXEC)) {
    fuzz::Check(fd_ >= 0 && ::write(fd_, data, size) == static_cast<ssize_t>(size));
  }
  ~MemoryFile() { ::close(fd_); }
  std::string Name() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
  int fd_;
};

void Decode(TSLCharFile& file, std::int32_t start) {
  auto decoder = MakeRef<TSLDeserializer>();
  fuzz::Bound(decoder->Interpreter());
  try {
    file.Seek(start);
    decoder->Open(file);
    while (Ref<TSLObject> object = decoder->DecodeObject()) fuzz::Exercise(object.get());
  } catch (const std::exception&) {
  }
  if (decoder->IsOpen()) decoder->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InitScriptRuntime();
  MemoryFile memory(data, size);
  auto file = MakeRef<TSLCharFile>();
  file->SetFileName(memory.Name());
  file->Open();
  fuzz::Check(file->Size() == static_cast<std::int32_t>(size));

  TSLFileIndexer indexer;
  try {
    indexer.IndexFile(*file);
  } catch (const std::exception&) {
  }
  Decode(*file, 0);
  TSLAutoreleasePool::Current().Drain();
  return 0;
}
