#pragma once
// Which page an address shows. Notes belong to a page when their addresses
// are the same page:
//   - scheme and host compared without regard to case,
//   - the fragment ignored,
//   - one trailing slash of the path ignored ("https://a.de/x/" is
//     "https://a.de/x", "https://a.de/" is "https://a.de"),
//   - the port left out when it is the scheme's default (http 80, https 443),
//   - the query kept as it is written (its order and case count),
//   - percent escapes compared with upper-case hex digits, and an address
//     with characters outside ASCII compared in its encoded form.
// An address without "scheme://" is compared with only the fragment and the
// trailing slash taken off.
#include <QString>
#include <QStringView>

namespace kestrova {

// The key of the page `address` shows: equal keys, same page.
QString pageKey(QStringView address);

inline bool samePage(QStringView a, QStringView b)
{
    return pageKey(a) == pageKey(b);
}

} // namespace kestrova
