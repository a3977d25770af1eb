/*
 * Reads the paragraphs of an OpenDocument text back as runs of bold and plain text. A python3
 * child process unpacks content.xml, and ContentParser walks the XML once from front to back.
 * Style definitions fill a map from style name to boldness, and paragraphs and spans look their
 * style up there, so a style has to be defined ahead of its use. A stack of weights, the
 * paragraph's at the bottom and one for each open span above it, decides which run a piece of text
 * joins.
 */
#include "tests/automation/odt_text.h"

#include <map>

#include <QProcess>
#include <QXmlStreamReader>

#include "platform/rtl/exception.h"

namespace dalu::automation::test {

namespace {

// Takes the word or a number: "700" is bold, "400" and "normal" are not, and neither is the empty
// view of an absent attribute.
bool IsBoldWeight(const QStringView weight) {
  bool number = false;
  const int value = weight.toInt(&number);
  return weight == u"bold" || (number && value >= 600);
}

// The names of the automatic text styles that make text bold.
class ContentParser {
public:
  explicit ContentParser(const QByteArray& xml) : reader_(xml) {}

  std::vector<OdtParagraph> Paragraphs() {
    while (!reader_.atEnd()) {
      reader_.readNext();
      if (reader_.isStartElement()) Start();
      if (reader_.isEndElement()) End();
      if (reader_.isCharacters() && inParagraph_) Add(reader_.text().toString());
    }
    // atEnd() is also true after a parse error, so this check is what tells broken XML from a
    // complete document.
    if (reader_.hasError())
      throw rtl::Exception("content.xml: " + reader_.errorString().toStdString());
    return paragraphs_;
  }

private:
  void Start() {
    const auto name = reader_.qualifiedName();
    const auto attributes = reader_.attributes();
    if (name == u"style:style") {
      style_ = attributes.value("style:name").toString();
    } else if (name == u"style:text-properties" && !style_.isEmpty()) {
      boldStyles_[style_] = IsBoldWeight(attributes.value("fo:font-weight"));
    } else if (name == u"text:p" || name == u"text:h") {
      inParagraph_ = true;
      paragraphs_.emplace_back();
      // The paragraph's own weight stays at the bottom of the stack, so Add() finds a weight for
      // text outside any span.
      spans_.assign(1, Bold(attributes.value("text:style-name").toString()));
    } else if (name == u"text:span" && inParagraph_) {
      const auto style = attributes.value("text:style-name").toString();
      // A span with an unknown style takes the weight around it. It is pushed all the same,
      // because End() pops one entry for each span.
      spans_.push_back(boldStyles_.count(style) > 0 ? boldStyles_[style] : spans_.back());
    } else if (name == u"text:tab" && inParagraph_) {
      Add("\t");
    } else if (name == u"text:s" && inParagraph_) {
      const auto count = attributes.value("text:c").toInt();
      // Without text:c the count reads as 0 and stands for one space; text:c="3" gives three.
      Add(QString(count > 0 ? count : 1, ' '));
    } else if (name == u"text:line-break" && inParagraph_) {
      Add("\n");
    }
  }

  void End() {
    const auto name = reader_.qualifiedName();
    if (name == u"style:style") style_.clear();
    if (name == u"text:span" && spans_.size() > 1) spans_.pop_back();
    if (name == u"text:p" || name == u"text:h") inParagraph_ = false;
  }

  bool Bold(const QString& style) { return boldStyles_.count(style) > 0 && boldStyles_[style]; }

  void Add(const QString& text) {
    auto& runs = paragraphs_.back().runs;
    const bool bold = spans_.back();
    // A run ends only where the weight changes: plain text, a tab and more plain text make one
    // run.
    if (runs.empty() || runs.back().bold != bold) runs.push_back(OdtRun{"", bold});
    runs.back().text += text.toStdString();
  }

  QXmlStreamReader reader_;
  std::map<QString, bool> boldStyles_;
  QString style_;
  bool inParagraph_ = false;
  std::vector<bool> spans_;
  std::vector<OdtParagraph> paragraphs_;
};

}  // namespace

std::string OdtParagraph::Text() const {
  std::string text;
  for (const OdtRun& run : runs) text += run.text;
  return text;
}

bool OdtParagraph::AllBold() const {
  bool any = false;
  for (const OdtRun& run : runs) {
    if (run.text.empty()) continue;
    if (!run.bold) return false;
    any = true;
  }
  return any;
}

bool OdtParagraph::AnyBold() const {
  for (const OdtRun& run : runs) {
    if (run.bold && !run.text.empty()) return true;
  }
  return false;
}

std::string OdtContent(const std::filesystem::path& odt) {
  QProcess python;
  python.start("python3",
               {"-c",
                "import sys, zipfile\n"
                "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('content.xml'))",
                QString::fromStdString(odt.string())});
  // waitForFinished() is also false when python3 cannot be started, so that case raises here too.
  if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
      python.exitCode() != 0) {
    throw rtl::Exception("python3 zipfile cannot read " + odt.string() + ": " +
                         python.readAllStandardError().toStdString());
  }
  return python.readAllStandardOutput().toStdString();
}

std::vector<OdtParagraph> OdtParagraphs(const std::filesystem::path& odt) {
  return ContentParser(QByteArray::fromStdString(OdtContent(odt))).Paragraphs();
}

}  // namespace dalu::automation::test
