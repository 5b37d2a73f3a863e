// SHA-256, for recognising the shipped data files in a home.
#pragma once

#include <cstddef>
#include <string>

namespace rx {

// The digest of size bytes at data as 64 lower-case hexadecimal digits, the
// form sha256sum prints.
std::string Sha256Hex(const unsigned char* data, std::size_t size);

} // namespace rx
