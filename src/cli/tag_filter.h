#pragma once
// The --tag option of show, search and export.
#include "core/store/notes_store.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrova::cli {

// Keeps the positions of store.entries() whose entry carries `tag` (with or
// without "#"); all of them when no tag is given.
void keepTagged(const NotesStore& store, std::vector<std::size_t>& positions, const std::optional<QString>& tag);

} // namespace kestrova::cli
