// The names a directory holds, read with the fewest system calls.
#pragma once

#include <string>
#include <vector>

namespace rx {

// Every name in the directory dirFd (with "." and ".."), in the order the
// system gives them; false when the directory cannot be read. dirFd's
// position is left at the end, as reading its own copy leaves it.
bool DirectoryNames(int dirFd, std::vector<std::string>& names);

} // namespace rx
