// A small program for the printer tests: sends its arguments to the printer in
// order. "--ready" prints ready=1 or ready=0, "--end" ends the job, "--empty"
// writes zero bytes, "--nul" writes one NUL byte, "--fill N" writes N bytes 'x'
// in one call; any other argument is written as it is.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/console.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--ready") == 0) {
            rx::WriteStandardOutput(rx::PrinterReady() ? "ready=1\n" : "ready=0\n");
        } else if (std::strcmp(arg, "--end") == 0) {
            rx::PrinterEndJob();
        } else if (std::strcmp(arg, "--empty") == 0) {
            static const uint8_t nothing[1] = {'!'};
            rx::PrinterWrite(nothing, 0);
        } else if (std::strcmp(arg, "--nul") == 0) {
            static const uint8_t nul[1] = {0};
            rx::PrinterWrite(nul, 1);
        } else if (std::strcmp(arg, "--fill") == 0 && i + 1 < argc) {
            const std::vector<uint8_t> bytes(std::strtoul(argv[++i], nullptr, 10), 'x');
            rx::PrinterWrite(bytes.data(), static_cast<int>(bytes.size()));
        } else {
            rx::PrinterWrite(reinterpret_cast<const uint8_t*>(arg),
                             static_cast<int>(std::strlen(arg)));
        }
    }
    rx::WriteStandardOutput("done\n");
    return 0;
}
