#pragma once
// The send dialog "Veröffentlichen …": binds the widgets to a PostComposer
// (the state) and shows the local preview ("Vorschau").
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QKeyEvent;
class QComboBox;
class QCompleter;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QStringListModel;
class QTextBrowser;
class QTimer;

namespace kestrova {

class PostComposer;
class Publisher;
struct NoteEntry;

class PublishDialog : public QDialog {
    Q_OBJECT
public:
    // Takes the composer over (it is deleted with the dialog) and starts it.
    PublishDialog(PostComposer* composer, QWidget* parent = nullptr);
    ~PublishDialog() override;

    // Opens the dialog for the entry, or raises the one already open for it.
    static PublishDialog* openFor(Publisher* publisher, const NoteEntry& entry, QWidget* parent);

    PostComposer* composer() const;
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* textField() const { return text_; }
    QCheckBox* sourceBox() const { return source_; }
    QListWidget* categoryList() const { return categories_; }
    QLineEdit* newCategoryField() const { return newCategory_; }
    QLineEdit* tagField() const { return tagField_; }
    QListWidget* tagList() const { return tagList_; }
    // "Schlagwörter der Notiz übernehmen: #a, #b": the note's tags not chosen yet.
    QPushButton* noteTagsButton() const { return noteTags_; }
    QComboBox* statusBox() const { return status_; }
    QDateTimeEdit* dateField() const { return date_; }
    QPushButton* previewButton() const { return previewButton_; }
    QPushButton* sendButton() const { return sendButton_; }
    QTextBrowser* preview() const { return preview_; }
    QLabel* messageLabel() const { return message_; }
    bool showsPreview() const;

protected:
    // Return belongs to the field it is typed in (a tag, a category), never
    // to a button of the dialog: sending or closing takes a click.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void togglePreview();
    void categoryItemChanged(QListWidgetItem* item);
    void addTagFromField();

    QPointer<PostComposer> composer_;
    QStackedWidget* pages_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* htmlNote_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QCheckBox* source_ = nullptr;
    QListWidget* categories_ = nullptr;
    QLineEdit* newCategory_ = nullptr;
    QPushButton* newCategoryButton_ = nullptr;
    QLineEdit* tagField_ = nullptr;
    QStringListModel* tagSuggestions_ = nullptr;
    QCompleter* tagCompleter_ = nullptr;
    QTimer* tagSearchTimer_ = nullptr;
    QListWidget* tagList_ = nullptr;
    QPushButton* removeTag_ = nullptr;
    QPushButton* noteTags_ = nullptr;
    QComboBox* status_ = nullptr;
    QDateTimeEdit* date_ = nullptr;
    QTextBrowser* preview_ = nullptr;
    QPushButton* previewButton_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    bool refreshing_ = false;
};

} // namespace kestrova
