/*
 * Turns a PDF into per-page texts or pictures by running external programs and collecting the
 * numbered files they leave. Both entry points clear old output first, run the tool through Run,
 * which throws on failure, and let Numbered put the results in page order. Texts additionally pass
 * through PlainLines, so that tests can search them without regard to the spacing of the layout.
 */
#include "tests/print/pdf_text.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <QProcess>
#include <QStringList>

#include "platform/rtl/exception.h"
#include "tests/support/test_env.h"

namespace dalu::print::test {

namespace {

void Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // The wait is in milliseconds, two minutes in all. It also answers false when the program could
  // not be started, so a tool that is not installed ends in the exception too.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    throw rtl::Exception(program.toStdString() +
                         " failed: " + process.readAllStandardError().toStdString());
  }
}

// The files dir/<stem>-<n><suffix> in the order of n (pdftoppm pads n with
// zeros to the digits of the page count).
std::vector<std::filesystem::path> Numbered(const std::filesystem::path& directory,
                                            const std::string& stem, const std::string& suffix) {
  // The number leads the pair so that the sort is numeric: page-10 comes after page-2, while
  // sorting by name would put it before.
  std::vector<std::pair<int, std::filesystem::path>> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    const std::string prefix = stem + "-";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
    // For page-12.txt this takes 11 - 5 - 4 = 2 characters from position 5, "12".
    const std::string digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Skips files that merely share the stem, such as page-a-1.txt, and keeps std::stoi from
    // meeting text it cannot convert.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](unsigned char c) { return std::isdigit(c) != 0; }))
      continue;
    found.emplace_back(std::stoi(digits), entry.path());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> pages;
  for (const auto& [number, path] : found) pages.push_back(path);
  return pages;
}

// The lines of a page with every run of blanks and tabs made one blank
// (the text device puts tabs between words that a PDF places apart).
std::string PlainLines(const std::string& page) {
  std::string plain;
  // A blank is only remembered here and written before the next visible character, so blanks at
  // the start and end of a line vanish: "\t a \t b \n" becomes "a b\n".
  bool blank = false;
  for (const char c : page) {
    if (c == '\r') continue;
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (c == '\n') {
      plain += '\n';
    } else {
      if (blank && !plain.empty() && plain.back() != '\n') plain += ' ';
      plain += c;
    }
    blank = false;
  }
  return plain;
}

}  // namespace

std::vector<std::string> PdfPageTexts(const std::filesystem::path& pdf) {
  const std::filesystem::path directory = dalu::test::TestRoot() / (pdf.stem().string() + "-text");
  // Page files left by an earlier, longer document would otherwise be counted as pages of this
  // one.
  std::filesystem::remove_all(directory);
  std::filesystem::create_directories(directory);
  Run("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=txtwrite",
             QString::fromStdString("-sOutputFile=" + (directory / "page-%d.txt").string()),
             QString::fromStdString(pdf.string())});
  std::vector<std::string> texts;
  for (const auto& page : Numbered(directory, "page", ".txt"))
    texts.push_back(PlainLines(dalu::test::ReadFile(page)));
  return texts;
}

std::vector<std::filesystem::path> PdfPagePictures(const std::filesystem::path& pdf,
                                                   const std::filesystem::path& directory,
                                                   const std::string& stem, int dotsPerInch) {
  std::filesystem::create_directories(directory);
  // Only numbered pictures of this stem go; the caller's directory may hold other files.
  for (const auto& old : Numbered(directory, stem, ".png")) std::filesystem::remove(old);
  Run("pdftoppm", {"-png", "-r", QString::number(dotsPerInch), QString::fromStdString(pdf.string()),
                   QString::fromStdString((directory / stem).string())});
  return Numbered(directory, stem, ".png");
}

}  // namespace dalu::print::test
