#include "Form1.h"

#include "AccessibleField.h"
#include "ArchiveFile.h"
#include "BoxTitle.h"
#include "FormLayout.h"
#include "Messages.h"
#include "Placement.h"
#include "RecordAnnouncement.h"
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
    Question(const char *prompt, const char *title, QWidget *parent)
        : QMessageBox(NoIcon, title, prompt, Yes | No, parent)
    {
        setTextFormat(Qt::PlainText);
        setDefaultButton(Yes);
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
    AfterShowing([this, text = Messages::LoadFailed(loaded, QDir::currentPath())] {
        Tell(QMessageBox::Critical, text);
        EndProgram(1);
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
        boxes[i]->setText(QString::fromStdU16String(table.Field(columns[i], at)));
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
    if (table.AppendRecord())
        ShowRecord();
    else
        Tell(QMessageBox::Information, Messages::ArchiveFull());
}

void Form1::Command5_Click()
{
    if (table.Count() < 1)
        Tell(QMessageBox::Information, Messages::NothingToDelete());
    else if (Ask(Messages::DELETE_PROMPT, Messages::DELETE_TITLE) && table.RemoveCurrent())
        ShowRecord();
}

bool Form1::Ask(const char *prompt, const char *title, QMessageBox::StandardButton preferred)
{
    Question question(prompt, title, this);
    question.setDefaultButton(preferred);
    ShowWholeTitle(question);
    return question.exec() == QMessageBox::Yes;
}

// Plain text always: a folder's name is shown as it is, never read as markup.
void Form1::Tell(QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, Messages::PROGRAM_TITLE, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    ShowWholeTitle(box);
    box.exec();
}

// On failure, or when the user will not replace what another program wrote meanwhile, the window
// stays open with every edit, so that nothing typed is lost.
bool Form1::StoreArchive()
{
    if (StateSince(loadedBytes) == ArchiveState::Changed &&
        !Ask(Messages::OVERWRITE_PROMPT, Messages::OVERWRITE_TITLE, QMessageBox::No))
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
