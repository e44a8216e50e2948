#pragma once
// `chomp prefs`: read and edit the store from a shell.
#include <iosfwd>
#include <string>
#include <vector>

namespace chomp {

class Store;

// `args` are the words after "prefs":
//   list                  every entry, one line each ("KEY int N" / "KEY string TEXT"), by key
//   get KEY               the entries of KEY in the same form; 1 when it has none
//   set-int KEY N         N a 32-bit signed decimal integer
//   set-string KEY TEXT
//   delete KEY            both kinds; 1 when it has none
// Control characters in printed text are escaped (\n, \t, \xNN) so an entry stays one line.
// Bad usage or a bad number: one line on `err`, 2. A write the store could not keep: 1.
extern const char* const kPrefsUsage;
int runPrefsCommand(const std::vector<std::string>& args, Store& store, std::ostream& out,
                    std::ostream& err);

}  // namespace chomp
