#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dalu::automation::test {

// A paragraph of an OpenDocument text as its content.xml holds it: the text
// in runs of one weight (tabs as '\t').
struct OdtRun {
  std::string text;
  bool bold = false;
  bool operator==(const OdtRun&) const = default;
};

struct OdtParagraph {
  std::vector<OdtRun> runs;

  std::string Text() const;
  // Every character of the paragraph is bold (and there is one).
  bool AllBold() const;
  bool AnyBold() const;
};

// The paragraphs of an .odt file, read with python3's zipfile and parsed
// here; raises when the file is no OpenDocument text.
std::vector<OdtParagraph> OdtParagraphs(const std::filesystem::path& odt);

// The content.xml of an .odt file.
std::string OdtContent(const std::filesystem::path& odt);

}  // namespace dalu::automation::test
