// A drive of limited size for tests: a child process mounts a small tmpfs over
// a drive's folder (in mount and user namespaces of its own, so nothing
// outside sees it) and runs a body there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rx::test {

// Runs body in a child with a tmpfs of kb kilobytes mounted at folder; result
// is what body returned (0 for success). False when this machine lets no test
// mount one (then body did not run).
bool RunOnSmallDrive(const std::string& folder, unsigned kb, const std::function<int()>& body,
                     int& result);

// Whether a file of bytes would fit in folder now: it is written and removed.
bool FileFits(const std::string& folder, uint64_t bytes);

} // namespace rx::test
