// QueryLists: the records whose values hold a text, with their name and
// e-mail address as the vCard mapping finds them.
#include "exchange/list_query.h"

#include <span>

#include "exchange/list_exchange.h"
#include "platform/cp437.h"
#include "platform/home.h"
#include "platform/host_files.h"
#include "storage/record_search.h"

namespace rx {

namespace {

std::string Capitals(std::string cp437) {
    UpcaseText(std::span(reinterpret_cast<uint8_t*>(cp437.data()), cp437.size()));
    return cp437;
}

// The text in CP437, or false when a character has no equivalent (then no value can hold it).
bool InCp437(std::string_view utf8, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < utf8.size();) {
        const int32_t cp = DecodeUtf8At(utf8, i);
        const int b = cp < 0 ? -1 : UnicodeToCp437(static_cast<char32_t>(cp));
        if (b < 0) return false;
        out += static_cast<char>(b);
    }
    return true;
}

// The names of the lists on a drive: its NAME.DOC files, in name order.
std::vector<std::string> ListsOnDrive(char drive) {
    std::vector<std::string> files, lists;
    std::string ignored;
    if (!ListHostDirectory(DriveDirectory(drive - 'A' + 1), files, ignored)) return lists;
    for (const std::string& f : files) {
        if (f.size() < 5 || f.size() > 12) continue;
        const std::string upper = VcardUpcased(f);
        if (upper.substr(upper.size() - 4) != ".DOC") continue;
        lists.push_back(upper.substr(0, upper.size() - 4));
    }
    return lists;
}

void Search(const ListContents& table, const std::string& text, const QueryRequest& request,
            std::vector<QueryMatch>& matches) {
    std::vector<std::string> fields;
    for (const std::string& f : table.names) fields.push_back(Cp437ToUtf8(f));
    for (const std::vector<std::string>& record : table.records) {
        bool holds = false;
        for (const std::string& v : record)
            holds = holds || (!v.empty() && Capitals(v).find(text) != std::string::npos);
        if (!holds) continue;
        std::vector<std::string> values;
        for (const std::string& v : record) values.push_back(Cp437ToUtf8(v));
        // The record as its card, read back for its FN and first EMAIL.
        std::vector<Vcard> cards;
        std::string ignored;
        if (!ParseVcards(RecordCard(fields, values, "-", request.mapping), cards, ignored))
            continue;
        QueryMatch m;
        for (const VcardProperty& p : cards[0].properties) {
            if (p.name == "FN" && m.name.empty()) m.name = VcardText(p.value);
            if (p.name == "EMAIL" && m.email.empty()) m.email = VcardText(p.value);
        }
        if (m.email.empty()) continue;
        m.list = table.name;
        matches.push_back(std::move(m));
    }
}

} // namespace

bool QueryLists(const QueryRequest& request, std::vector<QueryMatch>& matches,
                std::vector<std::string>& skipped, std::string& error) {
    matches.clear();
    skipped.clear();
    std::string text;
    const bool representable = InCp437(request.text, text);
    text = Capitals(text);
    const bool every = request.lists.empty();
    for (const std::string& name : every ? ListsOnDrive(request.drive) : request.lists) {
        ListContents table;
        std::string problem;
        if (!ReadListContents(name, request.drive, table, problem)) {
            if (!every) {
                error = problem;
                return false;
            }
            skipped.push_back(problem);
            continue;
        }
        if (representable) Search(table, text, request, matches);
    }
    return true;
}

} // namespace rx
