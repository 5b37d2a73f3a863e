// The stamp of the shipped files in drive A and the refresh of an existing
// home: a catalogue or help file that is exactly what this program (or an
// earlier version) shipped is replaced by this version's, so that a new
// version starts on an old home; a file the user changed, or removed, stays so.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "common/data_layout.h"
#include "platform/home.h"
#include "platform/host_files.h"
#include "platform/program_file_lock.h"
#include "platform/sha256.h"

namespace rx {

namespace {

// Far larger than any shipped file: a bigger file is not one of them.
constexpr long long kLargestShippedFile = 1 << 20;
constexpr std::size_t kLargestStamp = 1 << 14;

bool IsHexDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The stamp's lines "<digest>  <name>", name -> digest. A damaged line is
// ignored: its file then counts as changed by the user and is kept.
std::map<std::string, std::string> ReadStamp(const std::string& path) {
    std::map<std::string, std::string> stamp;
    std::string text;
    if (!ReadPlainHostFile(path, kLargestStamp, text) || text.size() > kLargestStamp) return stamp;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.size() > 66 && IsHexDigest(line.substr(0, 64)) && line.substr(64, 2) == "  ")
            stamp[std::string(line.substr(66))] = std::string(line.substr(0, 64));
    }
    return stamp;
}

std::string StampText(const std::map<std::string, std::string>& stamp) {
    std::string text;
    for (const auto& [name, digest] : stamp) text += digest + "  " + name + "\n";
    return text;
}

std::string DigestOf(const ShippedFile& file) {
    return file.sha256 != nullptr ? std::string(file.sha256) : Sha256Hex(file.data, file.size);
}

// The file holds exactly the bytes shipped with this version: compared byte
// for byte, so that the usual start, on an unchanged home, hashes nothing.
bool SameAsShipped(const std::string& content, const ShippedFile& file) {
    return content.size() == file.size &&
           std::equal(content.begin(), content.end(), reinterpret_cast<const char*>(file.data));
}

bool EarlierVersion(const Shipped& shipped, const std::string& name, const std::string& digest) {
    for (int i = 0; i < shipped.earlierCount; ++i)
        if (name == shipped.earlier[i].name && digest == shipped.earlier[i].sha256) return true;
    return false;
}

std::string Joined(const std::string& list, const std::string& name) {
    return list.empty() ? name : list + " and " + name;
}

} // namespace

std::string ShippedStamp(const Shipped& shipped) {
    std::map<std::string, std::string> stamp;
    for (int i = 0; i < shipped.count; ++i)
        if (shipped.files[i].refreshed) stamp[shipped.files[i].name] = DigestOf(shipped.files[i]);
    return StampText(stamp);
}

void RefreshShippedFiles(const std::string& driveDirectory, const Shipped& shipped,
                         std::string& notice) {
    notice.clear();
    if (driveDirectory.empty()) return;
    const std::string stampPath = driveDirectory + "/" + kShippedStampName;
    const std::map<std::string, std::string> before = ReadStamp(stampPath);
    std::map<std::string, std::string> after = before;
    std::string replaced;
    std::string failed;
    for (int i = 0; i < shipped.count; ++i) {
        const ShippedFile& file = shipped.files[i];
        if (!file.refreshed) continue;
        // Only a plain file under the shipped name: a missing file stays missing
        // (its start-up message stays reachable), a link stays the user's.
        const std::string path = driveDirectory + "/" + file.name;
        std::string content;
        std::string error;
        if (!ReadPlainHostFile(path, static_cast<std::size_t>(kLargestShippedFile), content))
            continue;
        const std::string current = DigestOf(file);
        if (SameAsShipped(content, file)) {
            after[file.name] = current;
            continue;
        }
        const std::string digest =
            Sha256Hex(reinterpret_cast<const unsigned char*>(content.data()), content.size());
        const auto stamped = before.find(file.name);
        const bool shippedBefore = (stamped != before.end() && stamped->second == digest) ||
                                   EarlierVersion(shipped, file.name, digest);
        if (!shippedBefore) continue; // changed by the user: kept as it is
        const std::string_view data(reinterpret_cast<const char*>(file.data), file.size);
        if (WriteHostFile(path, data, error)) {
            after[file.name] = current;
            replaced = Joined(replaced, file.name);
        } else {
            failed = Joined(failed, file.name);
        }
    }
    if (after != before) {
        std::string error;
        static_cast<void>(WriteHostFile(stampPath, StampText(after), error));
    }
    if (!replaced.empty())
        notice +=
            "Rosterix: " + replaced + " in " + driveDirectory + " replaced by this version's.\n";
    if (!failed.empty())
        notice += "Rosterix: " + failed + " in " + driveDirectory +
                  " is of an older version and could not be replaced.\n";
}

void AddShippedPrinters(const std::string& driveDirectory, const Shipped& shipped,
                        std::string& notice) {
    const ShippedFile* sys = nullptr;
    for (int i = 0; i < shipped.count; ++i)
        if (std::string_view(shipped.files[i].name) == "ROSTERIX.SYS") sys = &shipped.files[i];
    if (sys == nullptr || driveDirectory.empty()) return;
    const std::string path = driveDirectory + "/ROSTERIX.SYS";
    // Only a table of whole printer records is the program's: anything else is
    // left as it is, for the start-up to judge.
    const auto printers = [](std::size_t size) {
        return size > static_cast<std::size_t>(kPrinterTableStart) &&
                       (size - kPrinterTableStart) % kPrinterRecordSize == 0
                   ? static_cast<int>((size - kPrinterTableStart) / kPrinterRecordSize)
                   : -1;
    };
    const int shippedCount = printers(sys->size);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLargestShippedFile)
        return;
    const int listed = printers(static_cast<std::size_t>(st.st_size));
    if (listed < 1 || shippedCount <= listed) return; // the usual start: nothing to add
    // The file is read and written under the lock a save of the settings takes,
    // so that another copy's save is neither undone nor split. A copy that keeps
    // the lock leaves the printers to a later start.
    const ProgramFileLock lock("SYS");
    if (!lock.held) return;
    std::string content;
    if (!ReadPlainHostFile(path, static_cast<std::size_t>(kLargestShippedFile), content)) return;
    std::string error;
    const int have = printers(content.size());
    if (have < 1 || shippedCount <= have) return;
    const std::size_t from =
        kPrinterTableStart + static_cast<std::size_t>(have) * kPrinterRecordSize;
    content.append(reinterpret_cast<const char*>(sys->data) + from, sys->size - from);
    const std::string added = shippedCount - have == 1 ? "printer " + std::to_string(shippedCount)
                                                       : "printers " + std::to_string(have + 1) +
                                                             " to " + std::to_string(shippedCount);
    if (WriteHostFile(path, content, error))
        notice += "Rosterix: " + added + " of this version added to ROSTERIX.SYS in " +
                  driveDirectory + "; your settings are kept.\n";
    else
        notice += "Rosterix: " + added + " of this version could not be added to ROSTERIX.SYS in " +
                  driveDirectory + ".\n";
}

} // namespace rx
