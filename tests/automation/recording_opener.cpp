/*
 * Makes a registry with "Word.Basic" the current automation run time and puts the previous one
 * back on destruction.
 */
#include "tests/automation/recording_opener.h"

#include "platform/automation/word_basic.h"

namespace dalu::automation::test {

WordBasicRuntime::WordBasicRuntime() : previous_(SetOleRuntime(&registry)) {
  registry.Register(kWordBasicProgramId, WordBasicClass(opener));
}

WordBasicRuntime::~WordBasicRuntime() { SetOleRuntime(previous_); }

}  // namespace dalu::automation::test
