/*
 * Asks which notes to export and in which format, and turns the widgets' state into an
 * ExportChoice. The dialog writes nothing itself: QtExportQuestion::ask() runs it from the event
 * loop and passes the choice, or nullopt, to the callback.
 */
#include "app/exchange/export_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova {

ExportDialog::ExportDialog(int allCount, int shownCount, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Notizen exportieren"));
    setObjectName(QStringLiteral("exportDialog"));
    setMinimumWidth(420);
    auto* layout = new QVBoxLayout(this);

    all_ = new QRadioButton(tr("Alle Notizen (%1)").arg(allCount));
    all_->setObjectName(QStringLiteral("exportAll"));
    shown_ = new QRadioButton(tr("Die angezeigten Notizen (%1)").arg(shownCount));
    shown_->setObjectName(QStringLiteral("exportShown"));
    all_->setChecked(true);
    // With the whole list shown, both choices are the same.
    shown_->setEnabled(shownCount != allCount);
    layout->addWidget(all_);
    layout->addWidget(shown_);

    auto* form = new QFormLayout();
    format_ = new QComboBox();
    format_->setObjectName(QStringLiteral("exportFormat"));
    const std::pair<QString, ExportFormat> formats[] = {
        {tr("Markdown"), ExportFormat::Markdown},
        {tr("HTML"), ExportFormat::Html},
        {tr("CSV (Tabelle)"), ExportFormat::Csv},
        {tr("JSON"), ExportFormat::Json},
        {tr("W3C Web Annotation (JSON-LD)"), ExportFormat::W3c},
    };
    // The enum value travels as the item's data, so choice() depends neither on the order of the
    // entries nor on their translated text.
    for (const auto& [text, format] : formats)
        format_->addItem(text, int(format));
    form->addRow(tr("Format:"), format_);
    layout->addLayout(form);

    auto* plain = new QLabel(tr("Eine Ausfuhr ist nicht verschlüsselt: wer die Datei lesen kann, liest die Notizen."));
    plain->setObjectName(QStringLiteral("exportPlainTextWarning"));
    plain->setWordWrap(true);
    layout->addWidget(plain);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    QPushButton* go = buttons->addButton(tr("Exportieren …"), QDialogButtonBox::AcceptRole);
    go->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Reads the widgets directly, so it also works after exec() has closed the dialog, as long as the
// object exists.
ExportChoice ExportDialog::choice() const
{
    return {shown_->isChecked(), ExportFormat(format_->currentData().toInt())};
}

void QtExportQuestion::ask(int allCount, int shownCount, std::function<void(std::optional<ExportChoice>)> answer)
{
    // The zero timer lets ask() return before the dialog opens, so the caller never gets its
    // answer inside its own call. If the parent is deleted in between, the QPointer turns null and
    // the dialog opens without a parent.
    QTimer::singleShot(0, [parent = QPointer<QWidget>(parent_), allCount, shownCount, answer]() {
        ExportDialog dialog(allCount, shownCount, parent);
        // exec() blocks this callback until the dialog closes; the answer is then given once, with
        // nullopt for Cancel, Escape or closing the window.
        const bool accepted = dialog.exec() == QDialog::Accepted;
        answer(accepted ? std::optional(dialog.choice()) : std::nullopt);
    });
}

} // namespace kestrova
