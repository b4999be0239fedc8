#pragma once
// The entry fields of the registration form: the base record's fields and
// tools, the holdings fields, the individual-library defaults and the
// local classification.
namespace kv {

class Program;

// Wires every handler of base_fields.h, base_tools.h, holdings_fields.h,
// kobetu_defaults.h and local_bunrui.h. PROGRAM must outlive the form's
// use of them.
void WireEntryFields(Program& program);

}  // namespace kv
