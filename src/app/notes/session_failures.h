#pragma once
// How the notes session's steps fail: the text of an exception, a failure
// with a reason, and a cancelled dialog, which ends a step without a failure.
#include <QString>

#include <exception>
#include <stdexcept>

namespace kestrova::session {

inline QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

inline std::runtime_error failure(const QString& reason)
{
    return std::runtime_error(reason.toStdString());
}

// The user cancelled a dialog: the operation ends without a failure.
struct Cancelled {};

} // namespace kestrova::session
