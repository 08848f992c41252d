#pragma once
// The question before an export: which notes, in which form. Its answer
// comes after the call has returned; nullopt when the user cancelled. The
// Qt form (ExportDialog) says once, before anything is written, that an
// export is not encrypted.
#include "core/interchange/note_export.h"

#include <functional>
#include <optional>

namespace kestrova {

struct ExportChoice {
    bool onlyShown = false; // the notes the notes tab shows now, not all of them
    ExportFormat format = ExportFormat::Markdown;
};

class ExportQuestion {
public:
    virtual ~ExportQuestion() = default;
    // allCount notes in all, shownCount of them shown in the notes tab.
    virtual void ask(int allCount, int shownCount, std::function<void(std::optional<ExportChoice>)> answer) = 0;
};

} // namespace kestrova
