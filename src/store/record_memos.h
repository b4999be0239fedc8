#pragma once
// The two stored records of a number, read into Mbsyosi and Mlsyosi, parsed
// into the form with the running program's values: the bibliographic state
// and fetched record, the creator pages' host of the program's settings, the
// holdings values, the open item's web display level, withdrawal state and
// price rates. Every opening of a number and the reference to another
// record load them this way.
namespace kv {

class Program;

// LoadSyosiRecordToForm on Mbsyosi.
void LoadSyosiMemoToForm(Program& program);
// LoadKobetuRecordToForm on Mlsyosi.
void LoadKobetuMemoToForm(Program& program);

}  // namespace kv
