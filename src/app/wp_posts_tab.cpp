/*
 * Keeps a copy of the given dependencies and installs an empty vertical layout.
 */
#include "app/wp_posts_tab.h"

#include <QVBoxLayout>

namespace kestrova {

WpPostsTab::WpPostsTab(const Deps& deps, QWidget* parent)
    : QWidget(parent)
    , deps_(deps)
{
    setObjectName(QStringLiteral("postsTab"));
    new QVBoxLayout(this);
}

} // namespace kestrova
