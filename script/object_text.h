#pragma once

#include <string>

#include "script/sl_object.h"

namespace dalu::script {

// A string as script text: between single quotes, with the scanner's escapes
// (@' @@ @n @l), so that scanning the result gives the string back.
std::string QuotedString(const std::string& text);

// One line of text for an object: a longint in decimal, a double as its
// GetString text, a string quoted, a name as its text (a leading / when
// literal), nil as @, an array as [ elements ] (a procedure as { }), a
// dictionary as < /key value ... >, and anything else as -ClassName-.
std::string ObjectText(const TSLObject* object);

}  // namespace dalu::script
