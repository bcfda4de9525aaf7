#pragma once
// The commands of zorkan-prot. Each returns the exit status and throws
// TToolError when it cannot do its work at all.

#include <ostream>
#include <string>
#include <vector>

// Prints the protocol file at path: every section and line as stored, each
// escaped (EscapeText). Protocols are read within their limits
// (LoadProtocolWithinLimits) by every command.
int DumpProtocol(const std::string& path, std::ostream& out);

// Writes a CSV table of the protocol files ("NNN-NNN.p", ProtocolNames) of folder, one row
// per file in the order of their names, to out. A file that does not load
// gets a row with its name and the error, and a message on err; the status
// is then 1.
int WriteProtocolTable(const std::string& folder, std::ostream& out, std::ostream& err);

// The names of the protocol files of folder ("NNN-NNN.p", the ".p" in
// either case), sorted; throws TToolError when the folder cannot be read.
std::vector<std::string> ProtocolNames(const std::string& folder);
