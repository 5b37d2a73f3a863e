// The extraction of a selection: the test of one record against the criteria,
// the selection in place in the record cache of the open source list, and the
// writing of the selected records as a new list file. The source list file is
// never changed.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "storage/far_pool.h"
#include "storage/field_list.h"

namespace rx {

// A selection has 1 to 3 criterion lines.
inline constexpr int kMaxCriteria = 3;

// How criterion line k is joined to line k + 1.
enum class Connective : uint8_t {
    And = 0,
    Or = 1,
    Xor = 2,
};

// The operator of each criterion line, op[k - 1] for line k, and the
// connective that joins line k to line k + 1, conn[k - 1] (k < the number of
// lines). The field each line tests is fields[k - 1], a field number of the
// open list as the field picker leaves it; WordSelector[k] says which word of
// that field line k uses; the value of line k is entry k of values.
using CriteriaOperators = std::array<CompareOp, kMaxCriteria>;
using CriteriaConnectives = std::array<Connective, kMaxCriteria>;

// True when record satisfies the values.count criteria: each line compares the
// chosen word of its field, in capitals (two blanks when empty), with its
// value (prepared by PrepareValues) as single-precision numbers when
// both read as numbers, otherwise as text over the shorter length. Lines are
// joined left to right, every line evaluated: (A c1 B) c2 C.
bool RecordMatches(const CriteriaConnectives& conn, const CriteriaOperators& op,
                   const FieldList& values, const FieldList& record,
                   std::span<const uint16_t> fields);

// Puts the values of the criteria in the form RecordMatches takes them: in
// capitals, an empty one as two blanks.
void PrepareValues(FieldList& values);

// Keeps in the record cache of the open list the records that satisfy the
// criteria, renumbered 1 to m in their order, by moving cache chains: record m
// takes over the chain of the r-th record and its place in the file. The
// others are released, the tables beyond m cleared and RecordCount set to m.
// The values are prepared first (PrepareValues).
// Nothing is written to the list file: a moved record still holds what its
// file record holds, so it is not marked changed and an eviction only drops it.
void FilterRecords(const CriteriaConnectives& conn, const CriteriaOperators& op, FieldList& values,
                   std::span<const uint16_t> fields);

// How an extraction ended.
enum class ExtractResult : uint8_t {
    Written,      // the new list was committed
    NoRoom,       // not enough free sectors for m + 2 file records (block 36)
    NoMatch,      // no record satisfied the criteria (block 77)
    CreateFailed, // the new file could not be created (block 36)
    ReadFailed,   // a read of the source was given up: nothing was written (block 140)
    WriteFailed,  // the new list could not be written whole, so it was dropped (block 140)
};

// Carries out a selection on the open source list (ListFcb) into the new list
// named SecondListName (SecondListFcb, not yet created): filters the records,
// checks the room on DataDrive, creates the new file, copies the selected
// records that are not resident file record to file record, and saves the
// rest with the new name in the header through CloseList. The new list appears
// whole or not at all; the source file is only read, and its control block is
// let go without committing anything. Every failure is shown to the user.
ExtractResult ExtractList(const CriteriaConnectives& conn, const CriteriaOperators& op,
                          FieldList& values, std::span<const uint16_t> fields);

} // namespace rx
