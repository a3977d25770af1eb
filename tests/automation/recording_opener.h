#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/automation/document_opener.h"
#include "platform/automation/ole.h"

namespace dalu::automation::test {

// A desktop for tests: it has a word processor or not, and records the
// documents it is asked to open instead of opening them.
class RecordingOpener : public DocumentOpener {
public:
  bool HasHandler(const std::string& mimeType) override {
    askedTypes.push_back(mimeType);
    return hasWordProcessor;
  }
  void Open(const std::filesystem::path& document) override { opened.push_back(document); }

  bool hasWordProcessor = true;
  std::vector<std::string> askedTypes;
  std::vector<std::filesystem::path> opened;
};

// The program's automation run time with "Word.Basic" on that desktop,
// installed for the test's scope.
class WordBasicRuntime {
public:
  WordBasicRuntime();
  ~WordBasicRuntime();
  WordBasicRuntime(const WordBasicRuntime&) = delete;
  WordBasicRuntime& operator=(const WordBasicRuntime&) = delete;

  RecordingOpener opener;
  ClassRegistry registry;

private:
  OleRuntime* previous_;
};

}  // namespace dalu::automation::test
