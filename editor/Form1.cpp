#include "Form1.h"

#include "AccessibleField.h"
#include "ArchiveFile.h"
#include "BoxTitle.h"
#include "DeliberateAnswer.h"
#include "FieldWidth.h"
#include "FormLayout.h"
#include "Messages.h"
#include "Padding.h"
#include "Placement.h"
#include "RecordAnnouncement.h"
#include "SingleLine.h"
#include "TextPastWidth.h"
#include "Utf16.h"

#include <QAccessibleWidget>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A question that only its buttons answer. Left to itself a box of Yes and No takes Escape and
// its close button for No: one stray key would end the program without storing.
class Question : public QMessageBox
{
public:
    Question(const QString &prompt, const char *title, QWidget *parent)
        : QMessageBox(NoIcon, title, prompt, Yes | No, parent)
    {
        setTextFormat(Qt::PlainText);
        setDefaultButton(Yes);
        new DeliberateAnswer(this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->matches(QKeySequence::Cancel))
            QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// Screen readers are told the form is an application window, not a plain panel.
QAccessibleInterface *AccessibleForm(const QString &className, QObject *object)
{
    if (className == QLatin1String("Form1") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    static const bool accessible = (QAccessible::installFactory(AccessibleForm), true);
    Q_UNUSED(accessible);
    InstallAccessibleFields();
    setWindowTitle(FORM1_CAPTION);
    BuildForm1Controls(this);
    PlaceOnScreen(this, FromTwips(FORM1_CLIENT_TWIPS));
    setFixedSize(size());

    Text1 = findChild<QLineEdit *>("Text1");
    Text2 = findChild<QLineEdit *>("Text2");
    Text3 = findChild<QLineEdit *>("Text3");
    Text4 = findChild<QLineEdit *>("Text4");
    Text5 = findChild<QLineEdit *>("Text5");
    Command1 = findChild<QPushButton *>("Command1");
    Command2 = findChild<QPushButton *>("Command2");
    Command3 = findChild<QPushButton *>("Command3");
    Command4 = findChild<QPushButton *>("Command4");
    Command5 = findChild<QPushButton *>("Command5");

    connect(Text1, &QLineEdit::textChanged, this, &Form1::Text1_Change);
    connect(Text2, &QLineEdit::textChanged, this, &Form1::Text2_Change);
    connect(Text3, &QLineEdit::textChanged, this, &Form1::Text3_Change);
    connect(Text4, &QLineEdit::textChanged, this, &Form1::Text4_Change);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    QLineEdit *const fields[] = {Text1, Text2, Text3, Text4};
    for (int i = 0; i < COLUMN_COUNT; ++i)
        MarkTextPastWidth(fields[i], FIELD_LAYOUT[i].width);

    Text1->setFocus();
}

// The archive is loaded when the window is first shown or first activated, whichever comes first:
// without a window manager the window may never be reported active.
void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ActivateOnce();
}

void Form1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ActivateOnce();
}

void Form1::ActivateOnce()
{
    if (activated)
        return;
    activated = true;
    Form_Activate();
}

void Form1::Form_Activate()
{
    const LoadResult loaded = LoadArchive(table);
    if (loaded.error != LoadError::None)
        return FailToLoad(loaded);
    loadedBytes = loaded.fingerprint;
    recordsLeftOut = loaded.recordsLeftOut;
    ShowRecord();
    if (loaded.recordsLeftOut > 0)
        AfterShowing([this, text = Messages::RecordsLeftOut(loaded.recordsLeftOut)] {
            Tell(QMessageBox::Warning, text);
        });
}

// No handler may run on an archive that was not loaded: a store would empty the file.
void Form1::FailToLoad(const LoadResult &loaded)
{
    setEnabled(false);
    const bool canCreate = loaded.error == LoadError::NotFound;
    AfterShowing([this, canCreate, text = Messages::LoadFailed(loaded, QDir::currentPath())] {
        if (!Tell(QMessageBox::Critical, text, canCreate ? Messages::CREATE_ARCHIVE : nullptr))
            return EndProgram(1);
        if (const std::string failed = CreateEmptyArchive(); !failed.empty()) {
            Tell(QMessageBox::Critical, Messages::CreateFailed(failed, QDir::currentPath()));
            return EndProgram(1);
        }
        setEnabled(true);
        Form_Activate();
        Command4->setFocus();
    });
}

// A box asked for while the window is being shown opens once that showing is done, so that a window
// manager is never handed a dialog for a window that is not mapped yet.
void Form1::AfterShowing(std::function<void()> action)
{
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void Form1::ShowRecord()
{
    const qint16 at = table.Current();
    // While no record is on show, what is typed would go into a slot that is never stored.
    const bool onShow = at >= 1 && at <= table.Count();
    QLineEdit *const boxes[] = {Text1, Text2, Text3, Text4};
    const Column columns[] = {Column::Dates, Column::Descriptions, Column::Notices,
                              Column::Renewals};
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        SingleLine::ShowHeld(
            boxes[i], WithoutPadding(QString::fromStdU16String(table.Field(columns[i], at))));
        boxes[i]->setCursorPosition(0);
        boxes[i]->setReadOnly(!onShow);
        boxes[i]->setPlaceholderText(onShow ? QString() : Messages::NO_RECORD_PLACEHOLDER);
    }
    Text5->setText(PositionText());
    AnnounceRecord(this, {Text5->text(), Text1->text(), Text2->text()});
}

QString Form1::PositionText() const
{
    const auto signedForm = [](qint16 n) {
        return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
    };
    return signedForm(table.Current()) + QLatin1Char('/') + signedForm(table.Count());
}

void Form1::Text1_Change()
{
    table.StoreField(Column::Dates, Utf16(Text1->text()));
}

void Form1::Text2_Change()
{
    table.StoreField(Column::Descriptions, Utf16(Text2->text()));
}

void Form1::Text3_Change()
{
    table.StoreField(Column::Notices, Utf16(Text3->text()));
}

void Form1::Text4_Change()
{
    table.StoreField(Column::Renewals, Utf16(Text4->text()));
}

void Form1::Command1_Click()
{
    if (!Ask(Messages::STORE_PROMPT, Messages::STORE_TITLE) || StoreArchive())
        EndProgram(0);
}

void Form1::Command2_Click()
{
    table.MoveNext();
    ShowRecord();
}

void Form1::Command3_Click()
{
    table.MovePrevious();
    ShowRecord();
}

void Form1::Command4_Click()
{
    if (table.AppendRecord()) {
        ShowRecord();
        Text1->setFocus();
    } else
        Tell(QMessageBox::Information, Messages::ArchiveFull());
}

void Form1::Command5_Click()
{
    if (table.Count() < 1)
        Tell(QMessageBox::Information, Messages::NothingToDelete());
    else if (Ask(Messages::DELETE_PROMPT, Messages::DELETE_TITLE) && table.RemoveCurrent())
        ShowRecord();
}

bool Form1::Ask(const QString &prompt, const char *title, QMessageBox::StandardButton preferred)
{
    Question question(prompt, title, this);
    question.setDefaultButton(preferred);
    ShowWholeTitle(question);
    return question.exec() == QMessageBox::Yes;
}

// Plain text always: a folder's name is shown as it is, never read as markup. Return and Escape
// answer OK; the button offered, if any, is only ever clicked. Returns whether it was.
bool Form1::Tell(QMessageBox::Icon icon, const QString &text, const char *offer)
{
    QMessageBox box(icon, Messages::PROGRAM_TITLE, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton *offered = offer ? box.addButton(offer, QMessageBox::AcceptRole) : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    new DeliberateAnswer(&box);
    ShowWholeTitle(box);
    box.exec();
    return offered && box.clickedButton() == offered;
}

// On failure, or when the user will not replace what another program wrote meanwhile, the window
// stays open with every edit, so that nothing typed is lost.
bool Form1::StoreArchive()
{
    if (const QList<TextToCut> cut = TextsToCut(table);
        !cut.isEmpty() && !Ask(Messages::TextsCut(cut), Messages::TEXTS_CUT_TITLE, QMessageBox::No))
        return ShowToShorten(cut.first());
    if (recordsLeftOut > 0 && !Ask(Messages::RecordsDropped(recordsLeftOut),
                                   Messages::RECORDS_DROPPED_TITLE, QMessageBox::No))
        return false;
    if (StateSince(loadedBytes) == ArchiveState::Changed &&
        !Ask(ArchiveReadable() ? Messages::OVERWRITE_PROMPT : Messages::UNREADABLE_PROMPT,
             Messages::OVERWRITE_TITLE, QMessageBox::No))
        return false;
    const SaveResult saved = SaveArchive(table);
    if (saved.error != SaveError::None)
        Tell(QMessageBox::Critical, Messages::SaveFailed(saved, QDir::currentPath()));
    return saved.error == SaveError::None;
}

void Form1::EndProgram(int status)
{
    setEnabled(false);
    hide();
    emit programEnded(status);
}

// The first text that storing would cut, on show with the focus at its end, to be shortened.
bool Form1::ShowToShorten(const TextToCut &text)
{
    while (table.Current() < text.record && table.Current() < table.Count())
        table.MoveNext();
    while (table.Current() > text.record && table.Current() > 1)
        table.MovePrevious();
    ShowRecord();
    QLineEdit *const fields[] = {Text1, Text2, Text3, Text4};
    fields[int(text.column)]->setFocus();
    fields[int(text.column)]->end(false);
    return false;
}
