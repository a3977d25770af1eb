/*
 * Writes script objects as one line of text. ObjectText starts an empty string, and AppendText
 * picks the form by the object's class, calling itself through the array and dictionary helpers
 * for their elements. All of them append to that one string, so nested values need no joining of
 * partial results.
 */
#include "script/object_text.h"

#include "script/collections.h"
#include "script/values.h"

namespace dalu::script {

// The escape sign is itself doubled, otherwise a plain @ followed by n would read back as a line
// break. The text it's becomes 'it@'s'.
std::string QuotedString(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    switch (c) {
      case '\'': quoted += "@'"; break;
      case '@': quoted += "@@"; break;
      case '\r': quoted += "@n"; break;
      case '\n': quoted += "@l"; break;
      default: quoted += c;
    }
  }
  return quoted + "'";
}

namespace {

void AppendText(std::string& out, const TSLObject* object);

void AppendArray(std::string& out, const TSLArray& array) {
  out += array.IsProcedure() ? "{" : "[";
  for (int i = 0; i < array.GetCount(); ++i) {
    out += ' ';
    AppendText(out, array.ElementAt(i));
  }
  out += array.IsProcedure() ? " }" : " ]";
}

void AppendDictionary(std::string& out, const TSLDictionary& dictionary) {
  out += "<";
  for (int i = 0; i < dictionary.GetCount(); ++i) {
    out += " /" + dictionary.NameAtIndex(i) + " ";
    AppendText(out, dictionary.ObjectAtIndex(i));
  }
  out += " >";
}

void AppendText(std::string& out, const TSLObject* object) {
  // Null and the nil object look the same in the text. Null has to leave here, because the guard
  // below dereferences the object.
  if (!object || object == TSLNil::Instance()) {
    out += "@";
    return;
  }
  NestingGuard guard(*object);
  if (auto* number = As<TSLNumber>(object))
    out += number->GetString();
  else if (auto* string = As<TSLString>(object))
    out += QuotedString(string->Text());
  else if (auto* name = As<TSLName>(object))
    out += (name->IsExecutable() ? "" : "/") + name->Text();
  else if (auto* array = As<TSLArray>(object))
    AppendArray(out, *array);
  else if (auto* dictionary = As<TSLDictionary>(object))
    AppendDictionary(out, *dictionary);
  else
    out += std::string("-") + object->ClassName() + "-";
}

}  // namespace

std::string ObjectText(const TSLObject* object) {
  std::string out;
  AppendText(out, object);
  return out;
}

}  // namespace dalu::script
