/*
 * Writes brackets back out: a mark as its own character, a procedure's end as "}".
 */
#include "script/brackets.h"

#include <string>

namespace dalu::script {

void TSLMark::EncodeWithCoder(TSLCoder& coder) const { coder.EncodeString(std::string(1, bracket_)); }

void TSLProcedureBuilder::EncodeWithCoder(TSLCoder& coder) const { coder.EncodeString("}"); }

}  // namespace dalu::script
