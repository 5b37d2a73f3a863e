// Formatting and parsing of data records, the list header and the block
// transfers of list files.
#include "storage/record_transfer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "storage/record_cache.h"

namespace rx {

void AppendFieldPair(uint8_t*& dest, std::string_view name, std::string_view value) {
    *dest++ = kFieldMark;
    dest = std::copy(name.begin(), name.end(), dest);
    *dest++ = kFieldMark;
    *dest++ = kValueMark;
    dest = std::copy(value.begin(), value.end(), dest);
    *dest++ = kFieldMark;
    *dest++ = kValueMark;
}

TransferCounts StorageTransfers;

namespace {

constexpr std::size_t kFieldRoom = kRecordFieldRoom;

std::string_view Cut(std::string_view s, std::size_t n) {
    return s.substr(0, std::min(s.size(), n));
}

} // namespace

bool ReadFileRecords(Fcb& fcb, unsigned first, uint8_t* buffer, unsigned count) {
    fcb.setRecordSize(kFileRecordSize);
    fcb.setRandomRecord(first);
    BlockRead(fcb, buffer, static_cast<uint16_t>(count));
    ++StorageTransfers.reads;
    StorageTransfers.recordsRead += count;
    // A transfer advances the random record past what it delivered (the last
    // record filled up with zeros); the records it did not deliver read as zeros.
    const unsigned delivered =
        fcb.randomRecord() >= first ? std::min(count, fcb.randomRecord() - first) : 0;
    std::memset(buffer + std::size_t{delivered} * kFileRecordSize, 0,
                std::size_t{count - delivered} * kFileRecordSize);
    const bool complete = fcb.randomRecord() == first + count;
    if (!complete) ++StorageTransfers.incomplete;
    return complete;
}

bool WriteFileRecords(Fcb& fcb, unsigned first, const uint8_t* buffer, unsigned count) {
    fcb.setRecordSize(kFileRecordSize);
    fcb.setRandomRecord(first);
    BlockWrite(fcb, buffer, static_cast<uint16_t>(count));
    ++StorageTransfers.writes;
    StorageTransfers.recordsWritten += count;
    const bool complete = fcb.randomRecord() == first + count;
    if (!complete) ++StorageTransfers.incomplete;
    return complete;
}

void FormatRecord(const FieldList& list, RecordBytes dest) {
    std::copy(RecordPrefix.begin(), RecordPrefix.end(), dest.begin());
    const int n = std::min<int>({list.count, NameMap.count, kMaxFields});
    // Room the names and marks of fields i..n take: what must stay free for them
    // while the values before them are written.
    std::array<std::size_t, kMaxFields + 2> namesFrom{};
    for (int i = n; i >= 1; --i) {
        const FieldEntry& name = NameMap.entry(i);
        namesFrom[i] =
            namesFrom[i + 1] +
            (name.include ? std::size_t{kPairMarks} + Cut(name.value.view(), kNameCapacity).size()
                          : 0);
    }
    uint8_t* p = dest.data() + RecordPrefix.size();
    std::size_t used = 0;
    for (int i = 1; i <= n; ++i) {
        const FieldEntry& name = NameMap.entry(i);
        if (!name.include) continue;
        const std::string_view nameText = Cut(name.value.view(), kNameCapacity);
        const std::size_t room = kFieldRoom - used - namesFrom[i];
        const std::string_view value = Cut(Cut(list.entry(i).value.view(), kValueCapacity), room);
        AppendFieldPair(p, nameText, value);
        used += std::size_t{kPairMarks} + nameText.size() + value.size();
    }
    std::fill(p, dest.data() + dest.size(), uint8_t{0});
}

int RecordFieldBytes(const FieldList& record) {
    int bytes = 0;
    for (int i = 1; i <= record.count && i <= NameMap.count; ++i)
        if (NameMap.entry(i).include)
            bytes += kPairMarks + NameMap.entry(i).value.len + record.entry(i).value.len;
    return bytes;
}

namespace {

// The first field mark in [from, end), or end.
const uint8_t* FindMark(const uint8_t* from, const uint8_t* end) {
    const void* at = std::memchr(from, kFieldMark, static_cast<std::size_t>(end - from));
    return at != nullptr ? static_cast<const uint8_t*>(at) : end;
}

} // namespace

void ParseRecord(ConstRecordBytes source, FieldList& list, const RecordLayout& layout,
                 uint16_t capacity) {
    std::array<uint8_t, kFileRecordSize> block;
    std::copy(source.begin(), source.end(), block.begin());
    const bool rebuild = layout.b[3] == 0;
    const std::size_t drop = layout.b[3];
    if (rebuild) {
        list.count = 0;
    } else {
        // Fill mode keeps the count: entries the record does not reach are empty.
        for (int i = 1; i <= std::min<int>(list.count, kMaxFields); ++i)
            list.entry(i).value.clear();
    }
    const auto* firstMark = FindMark(block.data(), block.data() + block.size());
    if (firstMark == block.end()) return;

    // Run 1 is the byte before the first C3 (the AE that ends the prefix); every
    // later run starts after the C3 that ended the one before.
    std::size_t start =
        firstMark == block.begin() ? 0 : static_cast<std::size_t>(firstMark - block.begin()) - 1;
    int f = 0;
    for (unsigned c = 1;; ++c) {
        if (!rebuild && f >= std::min<int>(list.count, kMaxFields)) return;
        const auto* end = FindMark(block.data() + start, block.data() + block.size());
        if (end == block.end()) return; // the rest of the block is not a run
        const std::size_t length = static_cast<std::size_t>(end - block.begin()) - start;
        if (layout.b[c % 3] == 2) {
            if (rebuild) {
                if (list.count >= kMaxFields) return; // fields beyond ten are ignored
                AppendEmptyFields(list, 1, capacity);
            }
            ++f;
            std::string_view run(reinterpret_cast<const char*>(block.data() + start), length);
            run.remove_prefix(std::min(drop, run.size()));
            list.entry(f).set(Cut(run, capacity));
        }
        start = static_cast<std::size_t>(end - block.begin()) + 1;
    }
}

void ReadListHeader() {
    ListFcb.setRecordSize(kFileRecordSize);
    ListFcb.setRandomRecord(0);
    BlockRead(ListFcb, ListHeader.b.data(), 2);
    ++StorageTransfers.reads;
    StorageTransfers.recordsRead += 2;
    if (ListFcb.randomRecord() != 2) ++StorageTransfers.incomplete;

    // Only a damaged or foreign file needs these.
    if (ListHeader.RecordCount() > kMaxRecords) ListHeader.RecordCount() = kMaxRecords;
    for (int k = 1; k <= ListHeader.RecordCount(); ++k) {
        if (ListHeader.RecordTable(k) < 2) ListHeader.RecordTable(k) = static_cast<uint8_t>(k + 1);
    }
}

void WriteListHeader() {
    ListHeader.b[HeaderOffset::One] = 1;
    std::copy_n(kBanner, sizeof kBanner - 1, ListHeader.b.begin() + HeaderOffset::Banner);
    WriteFileRecords(ListFcb, 0, ListHeader.b.data(), 2);
}

bool WriteChangedListHeader() {
    ListHeaderBytes file;
    if (ListFcb.fileSize() < kHeaderSize || !ReadFileRecords(ListFcb, 0, file.b.data(), 2))
        return false;
    const uint32_t fileRecords = (ListFcb.fileSize() + kFileRecordSize - 1) / kFileRecordSize;
    if (file.RecordCount() > kMaxRecords) return false;
    for (int k = 1; k <= file.RecordCount(); ++k)
        if (file.RecordTable(k) < 2 || file.RecordTable(k) >= fileRecords) return false;
    ListHeaderBytes written = ListHeader;
    written.b[HeaderOffset::One] = 1;
    std::copy_n(kBanner, sizeof kBanner - 1, written.b.begin() + HeaderOffset::Banner);
    if (written.b == file.b) return false;
    WriteListHeader();
    return true;
}

} // namespace rx
