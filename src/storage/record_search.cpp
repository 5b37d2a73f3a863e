// FindNext, UpcaseText and the search state.
#include "storage/record_search.h"

#include <algorithm>

#include "storage/field_list.h"
#include "storage/letters.h"
#include "storage/list_file.h"
#include "storage/record_cache.h"

namespace rx {

bool SearchActive = false;
PString<40> SearchText;
uint16_t SearchField = 1;
uint16_t SearchMatchField = 0;

namespace {

// Whether text occurs in value (both in capitals). An empty value contains
// nothing; an empty text is in every value that is not empty.
bool Contains(std::string_view value, std::string_view text) {
    for (std::size_t i = 0; i < value.size(); ++i)
        if (value.substr(i, text.size()) == text && i + text.size() <= value.size()) return true;
    return false;
}

} // namespace

void FindNext(uint16_t /*capacity: KeyRec holds 40*/, const PString<40>& text, uint16_t field,
              bool& found) {
    ResetFieldList(KeyRec, NameMap.count, kValueCapacity);
    const uint16_t start = CurrentRecord;
    found = false;
    SearchMatchField = 0;
    // Field 0 searches every field of the record, from the first.
    const int first = field == kEveryField ? 1 : field;
    const int last = field == kEveryField ? KeyRec.count : field;
    for (int r = start; r <= ListHeader.RecordCount() && !found; ++r) {
        CurrentRecord = static_cast<uint16_t>(r);
        ReadRecord(KeyRec);
        for (int f = std::max(first, 1); f <= last && f <= KeyRec.count; ++f) {
            EditText& value = KeyRec.entry(f).value;
            UpcaseText(value);
            if (Contains(value.view(), text.view())) {
                found = true;
                SearchMatchField = static_cast<uint16_t>(f);
                break;
            }
        }
    }
    ClearFieldList(KeyRec);
    if (!found) CurrentRecord = static_cast<uint16_t>(start > 0 ? start - 1 : 0);
}

void UpcaseText(std::span<uint8_t> s) {
    for (uint8_t& c : s) c = CapitalOf(c);
}

} // namespace rx
