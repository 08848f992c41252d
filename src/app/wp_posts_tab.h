#pragma once
// The posts tab: the posts the site publishes.
#include "app/services/text_controller.h"

#include <QWidget>
#include <functional>

class QNetworkAccessManager;

namespace kestrova {

class WpPostsTab : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        TextController* addressController = nullptr;   // lent by the home screen
        TextController* noteTextController = nullptr;  // lent by the home screen
        std::function<void(const QString&)> onOpenInBrowser;
        std::function<void(int)> moveToTab;            // the home screen's tab controller
        QNetworkAccessManager* network = nullptr;
        QString siteBaseUrl;
    };

    explicit WpPostsTab(const Deps& deps, QWidget* parent = nullptr);

private:
    Deps deps_;
};

} // namespace kestrova
