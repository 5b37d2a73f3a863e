// Files named by a path of the host system, outside the drives: what the
// command line reads and writes (the text of an import, the output of an export).
#pragma once

#include <string>
#include <string_view>

namespace rx {

// The whole file. false with the reason (as the system words it) when it
// cannot be read.
bool ReadHostFile(const std::string& path, std::string& data, std::string& error);

// Writes data as the whole content of path: into a new file beside it that
// then replaces path, so that a failure leaves no partial file.
bool WriteHostFile(const std::string& path, std::string_view data, std::string& error);

// Standard output and standard error, written whole.
bool WriteToStandardOutput(std::string_view data);
void WriteToStandardError(std::string_view data);

} // namespace rx
