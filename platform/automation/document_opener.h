#pragma once

#include <filesystem>
#include <string>

namespace dalu::automation {

// How a document is handed to the desktop's program for its kind.
class DocumentOpener {
public:
  virtual ~DocumentOpener() = default;
  // Whether the desktop has a program for documents of that MIME type.
  virtual bool HasHandler(const std::string& mimeType) = 0;
  // Opens the document in that program; raises when it cannot be started.
  virtual void Open(const std::filesystem::path& document) = 0;
};

// The freedesktop.org way: xdg-mime answers the default program of a type,
// xdg-open starts it.
class DesktopOpener : public DocumentOpener {
public:
  bool HasHandler(const std::string& mimeType) override;
  void Open(const std::filesystem::path& document) override;
};

}  // namespace dalu::automation
