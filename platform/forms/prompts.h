#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dalu::forms {

// Message boxes, beeps and file dialogs: every window asks the user through
// the program's Prompts, so that tests answer with scripted ones and record
// what was shown.
enum class BoxType { Warning, Error, Information, Confirmation, Plain };
enum class Button { Ok, Cancel, Yes, No, Abort, Retry, Ignore, All };
// The plain (default) beep of a refused click or key, and the error beep
// that comes before an error message.
enum class BeepKind { Default, Error };

struct MessageBox {
  BoxType type = BoxType::Plain;
  std::string text;
  std::vector<Button> buttons{Button::Ok};
};

struct FileDialog {
  std::string title;       // empty: the platform's own title
  std::string filter;      // "desc|pattern|desc|pattern", patterns like "*.cfg;*.txt"
  int filterIndex = 1;     // 1-based
  std::string defaultExt;  // without the dot; added when the name has none
  std::string initialDir;
  std::string fileName;    // proposed name
};

// The print dialog: the range to print and where to (a printer or a PDF
// file).
enum class PrintRange { All, Selection };

struct PrintDialog {
  bool selectionEnabled = true;  // the range "Selection" may be chosen
  PrintRange range = PrintRange::All;
};

struct PrintChoice {
  PrintRange range = PrintRange::All;
  std::string printerName;  // empty: the default printer
  std::string outputFile;   // not empty: a PDF file instead of a printer
};

class Prompts {
public:
  virtual ~Prompts() = default;
  // Shows the box and answers the button pressed. Closing the box without a
  // button answers Cancel when the box has one, else No, else its last button.
  virtual Button Show(const MessageBox& box) = 0;
  virtual void Beep(BeepKind kind) = 0;
  // The chosen file, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> OpenFile(const FileDialog& dialog) = 0;
  virtual std::optional<std::string> SaveFile(const FileDialog& dialog) = 0;
  // The printer and range chosen, or nothing when the dialog was cancelled.
  virtual std::optional<PrintChoice> Print(const PrintDialog& dialog) = 0;
};

// The program's prompts. Raises when none is installed.
Prompts& CurrentPrompts();
// Installs `prompts` (not owned, may be nil) and answers the previous ones.
Prompts* SetPrompts(Prompts* prompts);

// The answer a box gets when it is closed without a button.
Button EscapeButton(const std::vector<Button>& buttons);

// Short forms over CurrentPrompts().
Button Ask(BoxType type, const std::string& text, std::vector<Button> buttons);
// A plain box with OK.
void ShowMessage(const std::string& text);
// The error beep, then an error box with the text and OK: how a window shows
// a failure.
void ShowError(const std::string& text);
void Beep(BeepKind kind = BeepKind::Default);

}  // namespace dalu::forms
