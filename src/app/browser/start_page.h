#pragma once
// The browser tab's own start page, shown instead of a web page while no
// site is set: what the app does, and two ways on. Local and offline; it
// loads nothing.
#include <QWidget>

class QLabel;
class QPushButton;

namespace kestrova {

class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(QWidget* parent = nullptr);

    QPushButton* settingsButton() const { return settings_; }
    QPushButton* demoButton() const { return demo_; }
    // A line under the buttons ("Die Demo-Seite startet …", or why it did not).
    void setStatus(const QString& text);
    QLabel* statusLabel() const { return status_; }

Q_SIGNALS:
    void settingsRequested();
    void demoRequested();

private:
    QPushButton* settings_ = nullptr;
    QPushButton* demo_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace kestrova
