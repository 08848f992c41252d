// Texts for the scan of untranslated texts: the six marked "found" must be
// reported, everything else must pass.
void sample()
{
    label->setText(QStringLiteral("Hallo Welt"));                          // found
    button->setText("Laden");                                               // found
    QMessageBox::warning(this, QStringLiteral("Fehler"), tr("Etwas"));      // found: the title
    Q_EMIT message(QStringLiteral("Link: ") + address, 2);                  // found
    box->setText(tr("Gut %1").arg(QStringLiteral("Schlecht")));             // found: the argument
    dialog->setWindowTitle(QStringLiteral("Save File As"));                 // found
    debugLog(QStringLiteral("Datei erfolgreich geladen: ") + path);
    reportUncaught(QStringLiteral("loadUrl"),
                   QStringLiteral("invalid URL \"%1\"").arg(text));
    setObjectName(QStringLiteral("sendButton"));
    setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    x = QCoreApplication::translate("Settings", "Übersetzt");
    y = tr("Zwei Zeilen, "
           "ein Text", "disambiguation");
    z = tr("%n Notizen", nullptr, n);
    settings.setValue(QStringLiteral("ui/language"), value);
    open(QStringLiteral("https://example.org"), QStringLiteral(":/assets/images/logo.2.gif"));
    const QString reason = QStringLiteral("no network access"); // untranslated: logged only
}
