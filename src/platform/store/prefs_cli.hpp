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
// Bad usage or a bad number: one line on `err`, 2. A write the store could not keep, or a
// store that could not be opened (so that nothing would reach the file): one line, 1.
extern const char* const kPrefsUsage;
int runPrefsCommand(const std::vector<std::string>& args, Store& store, std::ostream& out,
                    std::ostream& err);
// Opens the store file at `storePath` and runs the command on it. The store's own warnings
// (a damaged file moved aside) go to `err` as they are; its errors are told once, by the
// command's one line.
int runPrefsCommand(const std::vector<std::string>& args, const std::string& storePath,
                    std::ostream& out, std::ostream& err);

}  // namespace chomp
