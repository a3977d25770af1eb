#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace dalu::print::test {

// The text of every page of a PDF file as Ghostscript's text device reads
// it back, one string a page: its lines, each ended by a line feed, without
// leading blanks and with one blank between words.
std::vector<std::string> PdfPageTexts(const std::filesystem::path& pdf);

// Renders the pages of a PDF file as PNG pictures <stem>-<n>.png in
// `directory` (pdftoppm) and answers their paths in page order.
std::vector<std::filesystem::path> PdfPagePictures(const std::filesystem::path& pdf,
                                                   const std::filesystem::path& directory,
                                                   const std::string& stem, int dotsPerInch);

}  // namespace dalu::print::test
