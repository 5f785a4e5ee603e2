// The library table: what the game registers with YoxiLibraryCreateFromMemory.
// The library only records the URL under a fresh id and hands the id back;
// nothing else reads the table.
#pragma once

#include <cstdint>
#include <string>

namespace shim {

// Adds the URL (null: empty text, logged as "(null)") and returns its id:
// 1 for the first call of the process, then 2, 3, ...
std::int32_t createLibrary(const char* url);

// Removes the entry of that id; an unknown id is ignored.
void destroyLibrary(std::int32_t id);

// Whether an entry of that id exists.
bool libraryExists(std::int32_t id);

// Tests only: removes every entry (ids keep counting).
void clearLibraryTableForTesting();

}  // namespace shim
