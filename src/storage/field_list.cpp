// Field lists and their operations.
#include "storage/field_list.h"

#include <algorithm>

namespace rx {

// Holds the shared field lists and edits them in place: entries stay put while values are cleared
// or copied and count moves. InitialiseFieldList has to run first, since the other operations
// leave capacities alone and a capacity of 0 would cut each value set to nothing.
FieldList NameMap;
FieldList ChosenNames;
FieldList LoadBuf;
FieldList SaveBuf;
FieldList WorkRec;
FieldList KeyRec;

void InitialiseFieldList(FieldList& list, uint16_t capacity) {
    list.count = 0;
    for (int i = 1; i <= kMaxFields; ++i) {
        FieldEntry& e = list.entry(i);
        e = FieldEntry{};
        e.capacity = capacity;
    }
    FieldEntry& box = list.entry(kCommandBox);
    box = FieldEntry{};
    box.capacity = 2;
    box.row = 21;
    box.column = 55;
}

void ClearFieldList(FieldList& list) {
    if (list.count >= 11) return;
    for (int i = 1; i <= list.count; ++i) list.entry(i).value.clear();
    list.count = 0;
}

void ResetFieldList(FieldList& list, int n, uint16_t capacity) {
    list.count = 0;
    AppendEmptyFields(list, n, capacity);
}

void AppendEmptyFields(FieldList& list, int n, uint16_t /*capacity: entries keep theirs*/) {
    // With 8 fields in use and n = 5 this stops at 10, so the command box in entry 11 is never
    // taken.
    for (int k = 0; k < n && list.count < kMaxFields; ++k) {
        FieldEntry& e = list.entry(++list.count);
        e.value.clear();
        e.inputMode = InputMode::Stop;
        e.include = 1;
    }
}

void DropLastFields(FieldList& list, int n) {
    for (int k = 0; k < n && list.count > 0; ++k) list.entry(list.count--).value.clear();
}

// Numbers 3, 1, 0 give source fields 3 and 1, count 2. The target must be a different list, or
// entry 1 is overwritten before it is read.
void SelectFields(const FieldList& source, const uint16_t* numbers, FieldList& target) {
    int i = 0;
    for (; i < kMaxFields && numbers[i] != 0; ++i) {
        const int from = numbers[i];
        FieldEntry& t = target.entry(i + 1);
        if (from >= 1 && from <= kMaxFields) {
            t.set(source.entry(from).value.view());
            t.include = source.entry(from).include;
        } else {
            // A number out of range still takes its place, empty.
            t.value.clear();
        }
        t.inputMode = InputMode::Skipped;
    }
    target.count = static_cast<uint16_t>(i);
}

int RepeatedFieldName(const FieldList& list, int from) {
    // Entry 1 has none before it; names A, B, A give 3.
    for (int i = std::max(from, 2); i <= list.count; ++i) {
        const std::string_view name = list.entry(i).value.view();
        if (name.empty()) continue;
        for (int j = 1; j < i; ++j)
            if (list.entry(j).value.view() == name) return i;
    }
    return 0;
}

} // namespace rx
