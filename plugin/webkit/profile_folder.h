#pragma once

#include <string>
#include <vector>

namespace quill::plugin::webkit {

// Readies the profile's folder before the engine opens it. A database in it that cannot be read
// (not an SQLite file, or unreadable) is moved aside as NAME.damaged, or NAME.2.damaged and so on
// (never deleted, never overwritten), with a line in the log, so the engine starts it afresh and
// keeps what comes next. A folder that cannot be made or written is said in the log; the program
// goes on without keeping its data.
void prepareProfileFolder(const std::string& folder, const std::vector<std::string>& databases);

}  // namespace quill::plugin::webkit
