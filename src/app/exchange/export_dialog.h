#pragma once
// The export dialog: all notes or those shown, one of the five forms, and
// the word that an export is plain text.
#include "app/exchange/export_question.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QRadioButton;

namespace kestrova {

class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(int allCount, int shownCount, QWidget* parent = nullptr);
    ExportChoice choice() const;

private:
    QRadioButton* all_ = nullptr;
    QRadioButton* shown_ = nullptr;
    QComboBox* format_ = nullptr;
};

// ExportQuestion answered by an ExportDialog, after the caller has returned.
class QtExportQuestion : public ExportQuestion {
public:
    explicit QtExportQuestion(QWidget* parent) : parent_(parent) {}
    void ask(int allCount, int shownCount, std::function<void(std::optional<ExportChoice>)> answer) override;

private:
    QWidget* parent_;
};

} // namespace kestrova
