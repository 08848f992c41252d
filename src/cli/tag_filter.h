#pragma once
// The tag options: --tag of show, search and export, and the tags that
// add, tag and tags are given.
#include "core/store/notes_store.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrova::cli {

// Keeps the positions of store.entries() whose entry carries `tag` (with or
// without "#"); all of them when no tag is given.
void keepTagged(const NotesStore& store, std::vector<std::size_t>& positions, const std::optional<QString>& tag);

// The tags `given` to `command`, without "#"; a word that is no tag is a
// usage error (exit code 2).
QStringList tagsGiven(const QString& command, const QStringList& given);

} // namespace kestrova::cli
