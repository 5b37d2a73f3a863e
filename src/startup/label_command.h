// The command line's label sheets: "rosterix labels" makes the PDF of a label
// run (or the alignment page) without the screen; "--list-sheets" lists the
// sheets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rx {

// The sheets, one a line: name, paper, labels across and down, label size, description.
std::string SheetListText();

// rosterix labels ...: args are the arguments after "labels". Returns the exit
// status; a refusal writes one line to standard error and returns 1 (a usage
// fault 2). prepareHome as RunCommandLine has it.
int RunLabelsCommand(const std::vector<std::string_view>& args,
                     bool (*prepareHome)(std::string& error));

} // namespace rx
