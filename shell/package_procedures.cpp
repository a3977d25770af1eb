/*
 * Implements the procedures through which a package script reaches its archive, the log and the
 * controller. Each takes its operands from the interpreter's operand stack, and those with a
 * result push it back there. A download finds the named section through the index, moves the
 * archive to it and picks a loader by file extension; the reader then works from that archive
 * position, so the seek has to come first. Failures found here are raised as script errors.
 */
#include "shell/package_procedures.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "devicelink/script_image_readers.h"
#include "devicelink/tick_timer.h"
#include "platform/rtl/format.h"
#include "platform/rtl/tick_source.h"
#include "script/class_check.h"
#include "script/interpreter.h"
#include "script/sl_error.h"
#include "script/values.h"

namespace dalu::shell {
namespace {

using script::MakeRef;
using script::Ref;
using script::TSLCharFile;
using script::TSLFileIndexer;
using script::TSLInterpreter;
using script::TSLLongint;
using script::TSLString;

script::TSLStack& Operands(TSLInterpreter& interpreter) { return interpreter.Context().OperandStack(); }

std::string TakeString(TSLInterpreter& interpreter) {
  return Operands(interpreter).TakeTyped<TSLString>()->Text();
}

std::int32_t TakeLongint(TSLInterpreter& interpreter) {
  return Operands(interpreter).TakeTyped<TSLLongint>()->Value();
}

void PushLongint(TSLInterpreter& interpreter, std::int32_t value) {
  Operands(interpreter).Push(MakeRef<TSLLongint>(value));
}

// The section's data position in the archive; a name that the package does
// not hold is a corrupt package (the index itself would only say that its
// dictionary has no such name).
std::int32_t SectionPosition(const TSLFileIndexer& indexer, const std::string& name) {
  // An unknown name and a position of 0 or less end in the same error, so callers only receive
  // positions above 0.
  std::int32_t position = -1;
  try {
    position = indexer.PositionOf(name);
  } catch (const script::EScriptError&) {
    position = -1;
  }
  if (position <= 0) script::Raise(rtl::Format("Corrupt install package! File: %s not found.", name));
  return position;
}

// Opens the reader on the archive at its position; a rejected image is a
// file that could not be opened.
void OpenReader(devicelink::TScriptImageReader& reader, TSLCharFile& archive, const std::string& name) {
  if (reader.Open(archive) != 0) script::Raise(rtl::Format("Couldn't open file: %s", name));
}

}  // namespace

std::string UpperExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  // A dot before the last slash belongs to a directory: "a.b/c" has its dot at 1 and its slash at
  // 3, so the result is empty, while "pkg/main.h86" gives ".H86".
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = name.substr(dot);
  // The unsigned char parameter matters, because toupper is undefined for negative char values.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return extension;
}

void TSLDownloadProcedure::Execute(TSLInterpreter& interpreter) {
  script::TSLContext& context = interpreter.Context();
  auto& archive = script::CastTo<TSLCharFile>(context.ResolveName(std::string("FileArchive")));
  auto& indexer = script::CastTo<TSLFileIndexer>(context.ResolveName(std::string("FileIndexer")));
  const std::string name = TakeString(interpreter);
  const std::string extension = UpperExtension(name);
  // A missing section is reported before the extension is looked at, so an unknown file type is
  // raised only for a section that exists.
  archive.Seek(SectionPosition(indexer, name));
  if (extension == ".H86" || extension == ".HEX") {
    LoadProgram(archive, name);
  } else if (extension == ".GRD" || extension == ".GR2") {
    LoadGrid(archive, name);
  } else if (extension == ".HEM") {
    LoadMemoryImage(archive, name);
  } else {
    script::Raise(rtl::Format("Unknown file type: %s", extension));
  }
}

// The readers are locals: whatever ends the load, the image goes with them.
void TSLDownloadProcedure::LoadProgram(TSLCharFile& archive, const std::string& name) {
  devicelink::THexReaderSL reader;
  // The image is opened before the controller is touched: a rejected file leaves the running
  // program and the flash as they were. Then the program is stopped before its sectors are erased,
  // and the same reader serves both the erase and the load.
  OpenReader(reader, archive, name);
  Device().StopProgram(DeviceIndex());
  Device().EraseForReader(DeviceIndex(), reader, progress_);
  Device().LoadFromReader(DeviceIndex(), reader, true, progress_);
}

void TSLDownloadProcedure::LoadGrid(TSLCharFile& archive, const std::string& name) {
  devicelink::TGrdReaderSL reader;
  OpenReader(reader, archive, name);
  // Unlike LoadProgram, this neither stops the program nor erases anything.
  Device().LoadFromReader(DeviceIndex(), reader, false, progress_);
}

void TSLDownloadProcedure::LoadMemoryImage(TSLCharFile& archive, const std::string& name) {
  // Uses the same reader class as LoadProgram, but loads as LoadGrid does, without stop or erase.
  devicelink::THexReaderSL reader;
  OpenReader(reader, archive, name);
  Device().LoadFromReader(DeviceIndex(), reader, false, progress_);
}

void TSLOpenFileProcedure::Execute(TSLInterpreter& interpreter) {
  auto file = MakeRef<TSLCharFile>();
  const std::string name = TakeString(interpreter);
  file->SetFileName(name);
  file->OpenFile(name, 0);
  Operands(interpreter).Push(file);
}

void TSLIndexFileProcedure::Execute(TSLInterpreter& interpreter) {
  // Taking the file removes it from the stack and only the index is pushed, so a script that needs
  // the file again must keep its own reference.
  Ref<TSLCharFile> file = Operands(interpreter).TakeTyped<TSLCharFile>();
  auto indexer = MakeRef<TSLFileIndexer>();
  indexer->IndexFile(*file);
  Operands(interpreter).Push(indexer);
}

void TSLStartProcedure::Execute(TSLInterpreter& interpreter) {
  Device().StartProgram(DeviceIndex(), TakeLongint(interpreter));
}

// The thread sleeps in the kernel until the deadline; a virtual tick source
// moves its time there at once.
void TSLSleepProcedure::Execute(TSLInterpreter& interpreter) {
  const std::int32_t milliseconds = TakeLongint(interpreter);
  devicelink::TTickTimer timer;
  timer.Start(milliseconds);
  const std::int64_t deadline = rtl::TickNow() + milliseconds;
  while (!timer.Expired()) {
    // True means the tick source moved its own time, so the timer is checked again without a real
    // sleep.
    if (rtl::Ticks().SkipIdleTime(deadline + 1)) continue;
    // Aims one tick past the deadline: from tick 1000 with 50 ms, the deadline is 1050 and the
    // first sleep 51 ms. The minimum of 1 keeps the loop from spinning if the timer has not
    // expired by then.
    const std::int64_t left = std::max<std::int64_t>(deadline + 1 - rtl::TickNow(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(left));
  }
}

// The procedure needs a real callback, as calling an empty std::function throws.
void TSLLogProcedure::Execute(TSLInterpreter& interpreter) { logLine_(TakeString(interpreter)); }

void TSLReadMemoryProcedure::Execute(TSLInterpreter& interpreter) {
  std::int32_t value = 0;
  // If the read raises an error, nothing is pushed, so a script never sees the initial 0 as a
  // result of a failed read.
  Device().ReadValue(DeviceIndex(), TakeLongint(interpreter), value);
  PushLongint(interpreter, value);
}

void TSLDeviceQueryProcedure::PushResult(TSLInterpreter& interpreter, std::int32_t value) {
  PushLongint(interpreter, value);
}

// TSLDeviceQuery passes bool through uncast to reach this overload; other integers are cast to
// int32 first, which keeps the choice of overload unambiguous.
void TSLDeviceQueryProcedure::PushResult(TSLInterpreter& interpreter, bool value) {
  PushLongint(interpreter, value ? 1 : 0);
}

// A query must return std::string to arrive here: a const char* would convert to bool instead and
// push 1.
void TSLDeviceQueryProcedure::PushResult(TSLInterpreter& interpreter, const std::string& value) {
  Operands(interpreter).Push(MakeRef<TSLString>(value));
}

}  // namespace dalu::shell
