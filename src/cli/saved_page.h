#pragma once
// A web page saved as an HTML file, read as the app reads the page it shows:
// its text (page_text.h) and its title.
#include <QString>

namespace kestrova::cli {

// The largest page file read.
inline constexpr qint64 kMaxPageFileSize = 32 * 1024 * 1024;

struct SavedPage {
    QString text;  // the page's text
    QString title; // the trimmed text of its title element (empty when none)
};

// Reads the HTML file at path (UTF-8). A missing, unreadable or too large
// file, or one that is no regular file, is an error (CliError, exit code 2).
SavedPage readSavedPage(const QString& path);

} // namespace kestrova::cli
