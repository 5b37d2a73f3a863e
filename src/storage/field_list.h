// Field lists: the ordered fields of a form or a record buffer with their
// screen positions, and the six shared instances.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/types.h"

namespace rx {

inline constexpr int kMaxFields = 10;
inline constexpr int kCommandBox = 11; // entry 11: the form's two-character command box
inline constexpr uint16_t kNameCapacity = 8;
inline constexpr uint16_t kValueCapacity = 40;

// Input mode of an entry in a form.
enum class InputMode : uint8_t {
    Skipped = 0,      // shown but passed over
    BackwardStop = 1, // a stop only when moving backwards, not numbered
    Stop = 2,         // a normal editable field
};

struct FieldEntry {
    EditText value;        // never longer than capacity
    uint16_t capacity = 0; // maximum length of value
    uint16_t row = 0;
    uint16_t column = 0;
    InputMode inputMode = InputMode::Stop;
    uint8_t include = 1; // 1: written when records are formatted

    // Sets the value, cut to the capacity.
    void set(std::string_view s) { value.assign(s.size() > capacity ? s.substr(0, capacity) : s); }
};

struct FieldList {
    std::array<FieldEntry, kCommandBox> entries{}; // entry i (1-based) is entries[i - 1]
    uint16_t count = 0;                            // fields in use, 0 to 10

    FieldEntry& entry(int i) { return entries[static_cast<std::size_t>(i - 1)]; }
    const FieldEntry& entry(int i) const { return entries[static_cast<std::size_t>(i - 1)]; }
};

// The shared instances, created once at start-up.
extern FieldList NameMap;     // field names of the open list
extern FieldList ChosenNames; // names chosen as sort or selection keys
extern FieldList LoadBuf;     // record values parsed from file blocks
extern FieldList SaveBuf;     // record values being formatted for writing
extern FieldList WorkRec;     // the record shown in the entry and edit form
extern FieldList KeyRec;      // a second work record

// Gives a list its capacities: count 0, fields of the capacity, empty; entry 11
// the command box (capacity 2, row 21, column 55).
void InitialiseFieldList(FieldList& list, uint16_t capacity);

void ClearFieldList(FieldList& list);
void ResetFieldList(FieldList& list, int n, uint16_t capacity);
void AppendEmptyFields(FieldList& list, int n, uint16_t capacity);
void DropLastFields(FieldList& list, int n);
// The first entry from entry from on whose name is not empty and equals the
// name of an entry before it; 0 when there is none. Names are compared as
// stored (in capitals once a form has upcased them).
int RepeatedFieldName(const FieldList& list, int from = 1);
// numbers: field numbers ended by 0.
void SelectFields(const FieldList& source, const uint16_t* numbers, FieldList& target);

} // namespace rx
