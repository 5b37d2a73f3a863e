// Record access through the cache of packed records.
#include "storage/record_cache.h"

namespace rx {

std::array<uint8_t, kTransferBufferSize> TransferBuffer{};

} // namespace rx
