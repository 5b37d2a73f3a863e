// Record access through the cache of packed records.
#pragma once

#include <array>
#include <cstdint>

namespace rx {

// Eight 512-byte file records: the block being read or written. The help
// viewer also loads its topic here.
inline constexpr std::size_t kTransferBufferSize = 8 * 512;
extern std::array<uint8_t, kTransferBufferSize> TransferBuffer;

} // namespace rx
