// A stand-in for the free-sector count of the drives, in place for the lifetime
// of the guard: DataDriveFree then counts through it, and the counter that was
// there before comes back at the guard's end.
#pragma once

#include <cstdint>

#include "platform/file_routines.h"

namespace rx::test {

class FreeSectorStandIn {
  public:
    using Counter = uint32_t (*)(int driveNumber);
    explicit FreeSectorStandIn(Counter counter) : saved_(FreeSectorCounter) {
        FreeSectorCounter = counter;
    }
    ~FreeSectorStandIn() { FreeSectorCounter = saved_; }
    FreeSectorStandIn(const FreeSectorStandIn&) = delete;
    FreeSectorStandIn& operator=(const FreeSectorStandIn&) = delete;

  private:
    Counter saved_;
};

} // namespace rx::test
