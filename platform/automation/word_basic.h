#pragma once

#include <filesystem>

#include <QTextCursor>
#include <QTextDocument>

#include "platform/automation/ole.h"

namespace dalu::automation {

class DocumentOpener;

inline constexpr const char* kWordBasicProgramId = "Word.Basic";
inline constexpr const char* kOpenDocumentText = "application/vnd.oasis.opendocument.text";

// What stands in for the word processor's "Word.Basic" object: the commands
// "Insert" (one text: written at the insertion point, a carriage return
// ends the paragraph) and "Bold" (no arguments: bold on or off at the
// insertion point) build a document; when the client lets the object go,
// a document with text in it is written as a new OpenDocument text file in
// the temporary directory and opened in the desktop's word processor.
class WordBasicDocument : public Dispatch {
public:
  static constexpr DispId kInsert = 1;
  static constexpr DispId kBold = 2;

  explicit WordBasicDocument(DocumentOpener& opener);

  HResult GetIDsOfNames(std::string_view name, std::uint32_t locale, DispId& member) override;
  HResult Invoke(DispId member, std::uint32_t locale, std::uint16_t flags,
                 const DispParams& parameters, Variant* result, ExcepInfo& exception,
                 unsigned& argumentError) override;
  void Release() override;

  const QTextDocument& Document() const { return document_; }

private:
  HResult Insert(const DispParams& parameters, ExcepInfo& exception, unsigned& argumentError);
  HResult ToggleBold(const DispParams& parameters, ExcepInfo& exception);
  std::filesystem::path WriteDocument();

  DocumentOpener& opener_;
  QTextDocument document_;
  QTextCursor cursor_{&document_};
  bool bold_ = false;
  bool written_ = false;
};

// The class of "Word.Basic": registered while the desktop has a program for
// OpenDocument text.
ClassEntry WordBasicClass(DocumentOpener& opener);

}  // namespace dalu::automation
