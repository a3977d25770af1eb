/*
 * Builds a rich text document from two named commands and hands it over as a file once the client
 * lets the object go. GetIDsOfNames turns a command's name into a member number, and Invoke sends
 * that number on to Insert or ToggleBold. The two share the bold switch, which affects only later
 * insertions. Release writes the document and passes its path to the opener, but only if an Insert
 * has succeeded since the last Release.
 */
#include "platform/automation/word_basic.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryFile>
#include <QTextCharFormat>
#include <QTextDocumentWriter>

#include "platform/automation/document_opener.h"
#include "platform/rtl/exception.h"

namespace dalu::automation {

namespace {

// Fills in the error details and hands the result back, so that a refusal is a single return
// statement.
HResult Refuse(HResult result, ExcepInfo& exception, const std::string& description) {
  exception.source = kWordBasicProgramId;
  exception.description = description;
  return result;
}

// The text of a string argument, by value or by reference.
const BStr* TextOf(const Variant& argument) {
  // The pointer leads into the argument itself, so it must not be kept beyond the call.
  if (argument.vt == VT_BSTR) return &argument.text;
  if (argument.vt == (VT_BSTR | VT_BYREF) && argument.reference != nullptr)
    return argument.reference.get();
  return nullptr;
}

}  // namespace

WordBasicDocument::WordBasicDocument(DocumentOpener& opener) : opener_(opener) {}

HResult WordBasicDocument::GetIDsOfNames(std::string_view name, std::uint32_t, DispId& member) {
  // The length is passed along because a string_view need not end in a null character.
  const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
  if (wanted.compare("Insert", Qt::CaseInsensitive) == 0) {
    member = kInsert;
  } else if (wanted.compare("Bold", Qt::CaseInsensitive) == 0) {
    member = kBold;
  } else {
    return DISP_E_UNKNOWNNAME;
  }
  return S_OK;
}

HResult WordBasicDocument::Invoke(DispId member, std::uint32_t, std::uint16_t flags,
                                  const DispParams& parameters, Variant* result,
                                  ExcepInfo& exception, unsigned& argumentError) {
  // Cleared before any check, so a refused call leaves an initialised result too.
  if (result != nullptr) VariantInit(*result);
  // The flags are a bit mask: a call that combines the method bit with others is accepted.
  if ((flags & DISPATCH_METHOD) == 0) {
    return Refuse(DISP_E_MEMBERNOTFOUND, exception, "Commands are called as methods");
  }
  switch (member) {
    case kInsert: return Insert(parameters, exception, argumentError);
    case kBold: return ToggleBold(parameters, exception);
    default: return Refuse(DISP_E_MEMBERNOTFOUND, exception, "Unknown command");
  }
}

HResult WordBasicDocument::Insert(const DispParams& parameters, ExcepInfo& exception,
                                  unsigned& argumentError) {
  if (parameters.arguments.size() != 1) {
    return Refuse(DISP_E_BADPARAMCOUNT, exception, "Insert takes one text");
  }
  const BStr* text = TextOf(parameters.arguments[0]);
  if (text == nullptr) {
    argumentError = 0;
    return Refuse(DISP_E_TYPEMISMATCH, exception, "Insert takes one text");
  }
  QTextCharFormat format;
  format.setFontWeight(bold_ ? QFont::Bold : QFont::Normal);
  const QStringList paragraphs = QString::fromStdString(BStrToString(*text)).split('\r');
  for (qsizetype i = 0; i < paragraphs.size(); ++i) {
    // A new block goes only between pieces: "a\rb" gives two paragraphs, while "a\r" gives "a" and
    // an empty piece, so the next Insert continues in the new paragraph.
    if (i > 0) cursor_.insertBlock();
    cursor_.insertText(paragraphs[i], format);
  }
  written_ = true;
  return S_OK;
}

HResult WordBasicDocument::ToggleBold(const DispParams& parameters, ExcepInfo& exception) {
  if (!parameters.arguments.empty()) {
    return Refuse(DISP_E_BADPARAMCOUNT, exception, "Bold takes no arguments");
  }
  bold_ = !bold_;
  return S_OK;
}

std::filesystem::path WordBasicDocument::WriteDocument() {
  // An unusable TMPDIR gives an empty path, which would put the document in
  // the working directory.
  const QString directory = QDir::tempPath();
  if (directory.isEmpty()) throw rtl::EInOutError("No temporary directory for the document");
  QTemporaryFile file(QDir(directory).filePath("cordalu-XXXXXX.odt"));
  // The file has to outlive this object, since the program that opens it reads it later.
  file.setAutoRemove(false);
  if (!file.open())
    throw rtl::EInOutError("Cannot create a document in " + directory.toStdString());
  // The name is final only after open, which replaces the X characters.
  const QString path = file.fileName();
  file.close();
  QTextDocumentWriter writer(path, "odf");
  if (!writer.write(&document_)) {
    // With automatic removal off, a failed write has to delete its own file.
    QFile::remove(path);
    throw rtl::EInOutError("Cannot write " + path.toStdString());
  }
  return path.toStdString();
}

void WordBasicDocument::Release() {
  if (!written_) return;
  // Cleared before writing, so another Release does not write the document again, even when
  // WriteDocument throws.
  written_ = false;
  opener_.Open(WriteDocument());
}

ClassEntry WordBasicClass(DocumentOpener& opener) {
  // Both functions hold the opener by reference, so it must outlive the entry and each document
  // made from it.
  return ClassEntry{[&opener] { return opener.HasHandler(kOpenDocumentText); },
                    [&opener] { return std::make_shared<WordBasicDocument>(opener); }};
}

}  // namespace dalu::automation
