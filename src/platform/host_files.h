// Files named by a path of the host system, outside the drives: what the
// command line reads and writes (the text of an import, the output of an export).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rx {

// The whole file. false with the reason (as the system words it) when it
// cannot be read.
bool ReadHostFile(const std::string& path, std::string& data, std::string& error);
// The whole file when it is a plain file of at most largest bytes under that
// very name (not a link); false otherwise, or when it cannot be read.
bool ReadPlainHostFile(const std::string& path, std::size_t largest, std::string& data);

// Writes data as the whole content of path: into a new file beside it that
// then replaces path, so that a failure leaves no partial file.
bool WriteHostFile(const std::string& path, std::string_view data, std::string& error);

// The names of the regular files in a folder, sorted. false with the reason
// when the folder cannot be read.
bool ListHostDirectory(const std::string& path, std::vector<std::string>& names,
                       std::string& error);
// Makes the folder unless it exists. false with the reason.
bool MakeHostDirectory(const std::string& path, std::string& error);
// Renames a file over another. false with the reason.
bool RenameHostFile(const std::string& from, const std::string& to, std::string& error);
// Removes a file. false with the reason.
bool RemoveHostFile(const std::string& path, std::string& error);

// Standard output and standard error, written whole.
bool WriteToStandardOutput(std::string_view data);
void WriteToStandardError(std::string_view data);

} // namespace rx
