#pragma once
// The interface language of a run: the app's own catalogue (built in, under
// :/i18n/kestrova_<language>.qm) and Qt's catalogues for its dialogs, line
// edit menus and the web view's context menu (qtbase_<language>.qm and
// qtwebengine_<language>.qm from Qt's translations folder), installed on the
// application before the first widget is made. The source texts are German:
// German needs only the app's plural forms, English needs everything.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

namespace kestrova {

class AppTranslations : public QObject {
    Q_OBJECT
public:
    explicit AppTranslations(QObject* parent = nullptr);
    ~AppTranslations() override;

    // Installs the catalogues of `language` ("de" or "en") in place of the
    // ones installed before, and makes it the default locale's language (file
    // dialogs, the web engine's pages and Accept-Language follow it). Qt's
    // own catalogues that are missing are skipped; false when the app's own
    // catalogue for a language other than German is missing.
    bool install(const QString& language);

    QString language() const { return language_; }
    // The catalogues that were loaded, as file names ("qtbase_de.qm", ...).
    QStringList loaded() const { return loaded_; }

    // Where Qt's own catalogues are looked up.
    static QString qtTranslationsFolder();

private:
    void removeAll();

    QString language_;
    QStringList loaded_;
    std::vector<std::unique_ptr<QTranslator>> translators_;
};

} // namespace kestrova
