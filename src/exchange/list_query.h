// Address lookups for mail programs: the records of one or more lists whose
// values hold a text, as e-mail address, name and list.
#pragma once

#include <string>
#include <vector>

#include "exchange/vcard_mapping.h"

namespace rx {

struct QueryRequest {
    std::string text;               // UTF-8, as typed
    std::vector<std::string> lists; // empty: every list on the drive
    char drive = 'B';
    std::vector<FieldMapping> mapping = DefaultVcardMapping(); // which fields are name and e-mail
};

struct QueryMatch {
    std::string email, name, list; // UTF-8
};

// The records with an e-mail address whose values hold the text, compared in
// capitals as Find compares, list by list in record order. A named list that
// cannot be read gives false and the reason; when every list is searched, one
// that cannot be read is skipped with its reason in skipped.
bool QueryLists(const QueryRequest& request, std::vector<QueryMatch>& matches,
                std::vector<std::string>& skipped, std::string& error);

} // namespace rx
