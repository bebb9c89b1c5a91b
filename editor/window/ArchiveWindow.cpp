#include "ArchiveWindow.h"

#include "AccessibleField.h"
#include "AccessibleWindow.h"
#include "Announcement.h"
#include "ArchiveFile.h"
#include "FieldMarks.h"
#include "FieldWidth.h"
#include "FocusSelectionEcho.h"
#include "MessageBox.h"
#include "Messages.h"
#include "OtherCase.h"
#include "Padding.h"
#include "Placement.h"
#include "RecordAnnouncement.h"
#include "RecordNumber.h"
#include "SingleLine.h"
#include "Utf16.h"
#include "WindowColours.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSessionManager>

ArchiveWindow::ArchiveWindow(QWidget *parent) : QWidget(parent)
{
    ReadAsApplicationWindow(staticMetaObject);
    InstallAccessibleFields();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WINDOW_CAPTION);
    setPalette(WindowPalette());
    ui = BuildWindowControls(this);
    PlaceOnScreen(this, FromTwips(WINDOW_CLIENT_TWIPS));
    setFixedSize(size());

    const auto fields = ui.Fields();
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        const Column column = FIELD_LAYOUT[i].column;
        connect(fields[i], &QLineEdit::textChanged, this,
                [this, column](const QString &text) { storeField(column, text); });
        MarkField(fields[i], FIELD_LAYOUT[i].width,
                  [this](const QString &mark) { Announce(this, mark); });
    }
    connect(ui.finishButton, &QPushButton::clicked, this, &ArchiveWindow::onFinish);
    connect(ui.nextButton, &QPushButton::clicked, this, &ArchiveWindow::onNext);
    connect(ui.previousButton, &QPushButton::clicked, this, &ArchiveWindow::onPrevious);
    connect(ui.addButton, &QPushButton::clicked, this, &ArchiveWindow::onAdd);
    connect(ui.deleteButton, &QPushButton::clicked, this, &ArchiveWindow::onDelete);
    // Direct: the session manager waits for the answer before it ends the session.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &ArchiveWindow::onLogout,
            Qt::DirectConnection);
    connect(ui.positionBox, &QLineEdit::returnPressed, this, &ArchiveWindow::onRecordAsked);
    ui.positionBox->installEventFilter(this);

    ui.dateBox->setFocus();
}

// The archive is loaded when the window is first shown or first activated, whichever comes first:
// without a window manager the window may never be reported active.
void ArchiveWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadArchiveOnce();
}

void ArchiveWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        loadArchiveOnce();
}

// The keys for getting around the records: no field and no button uses them, so they come here
// from whichever has the focus. Home and End, with Shift or without, stay the field's.
void ArchiveWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::MoveToNextPage))
        onNext();
    else if (event->matches(QKeySequence::MoveToPreviousPage))
        onPrevious();
    else if (event->matches(QKeySequence::MoveToStartOfDocument))
        showRecordAt(1);
    else if (event->matches(QKeySequence::MoveToEndOfDocument))
        showRecordAt(table.Count());
    else
        QWidget::keyPressEvent(event);
}

// A number typed into "Record :" and left without Return asks for nothing: the box shows again
// where the record on show stands. Not while a menu of the box is open, which may paste into it.
bool ArchiveWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.positionBox && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason)
        ui.positionBox->setText(positionText());
    return QWidget::eventFilter(watched, event);
}

void ArchiveWindow::loadArchiveOnce()
{
    if (loadStarted)
        return;
    loadStarted = true;
    loadArchive();
}

void ArchiveWindow::loadArchive()
{
    const LoadResult loaded = LoadArchive(table, archivePath);
    if (loaded.error.failed())
        return failToLoad(loaded.error);
    loadedBytes = loaded.fingerprint;
    storedRecords = DigestRecords(table);
    recordsLeftOut = loaded.recordsLeftOut;
    showRecord();
    if (loaded.recordsLeftOut > 0)
        afterShowing([this, text = Messages::RecordsLeftOut(loaded.recordsLeftOut)] {
            MessageBox::Tell(this, QMessageBox::Warning, text);
        });
}

// No handler may run on an archive that was not loaded: a store would empty the file.
void ArchiveWindow::failToLoad(const FileError &error)
{
    setEnabled(false);
    // Where there is no archive, a file that is the archive but for its capitals is offered before
    // a new, empty one.
    const bool canCreate = error.nothingThere() && archivePath == ARCHIVE_FILE_NAME;
    if (const auto others = canCreate ? ArchiveInOtherCase() : std::vector<std::string>();
        !others.empty())
        return afterShowing([this, others] { offerArchiveInOtherCase(others); });
    const QString text = Messages::LoadFailed(error, QDir::currentPath(), archiveName());
    afterShowing([this, canCreate, text] {
        if (!MessageBox::Tell(this, QMessageBox::Critical, text,
                              canCreate ? Messages::CREATE_ARCHIVE : nullptr))
            return endProgram(1);
        if (const FileError failed = CreateEmptyArchive(); failed.failed()) {
            MessageBox::Tell(this, QMessageBox::Critical,
                             Messages::CreateFailed(failed, QDir::currentPath()));
            return endProgram(1);
        }
        setEnabled(true);
        loadArchive();
        ui.addButton->setFocus();
    });
}

// One such file is opened if the user says so, and then it is the archive, stored under its own
// name; of two or more none is opened, since the window cannot tell which is the archive.
void ArchiveWindow::offerArchiveInOtherCase(const std::vector<std::string> &names)
{
    QStringList named;
    for (const std::string &name : names)
        named << QString::fromStdString(name);
    if (named.size() > 1) {
        MessageBox::Tell(this, QMessageBox::Critical,
                         Messages::ArchivesInOtherCase(named, QDir::currentPath()));
        return endProgram(1);
    }
    if (!MessageBox::Offer(this, QMessageBox::Question,
                           Messages::ArchiveInOtherCase(named.first(), QDir::currentPath()),
                           Messages::OpenArchiveInOtherCase(named.first())))
        return endProgram(1);
    archivePath = names.front();
    setEnabled(true);
    loadArchive();
    ui.dateBox->setFocus();
}

QString ArchiveWindow::archiveName() const
{
    return QString::fromStdString(archivePath);
}

// A box asked for while the window is being shown opens once that showing is done, so that a window
// manager is never handed a dialog for a window that is not mapped yet.
void ArchiveWindow::afterShowing(std::function<void()> action)
{
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

// The record now on show is told a screen reader once, with what is before, if anything, first;
// the field whose focus comes back (readByFocus), which the screen reader reads then, is left out.
void ArchiveWindow::showRecord(const QString &before, const QWidget *readByFocus)
{
    const qint16 at = table.Current();
    // While no record is on show, what is typed would go into a slot that is never stored.
    const bool onShow = at >= 1 && at <= table.Count();
    const auto fields = ui.Fields();
    {
        const QuietRecordChange told; // by the record's news, not as text typed
        for (int i = 0; i < COLUMN_COUNT; ++i) {
            QLineEdit *const box = fields[i];
            SingleLine::ShowHeld(box, WithoutPadding(QString::fromStdU16String(
                                          table.Field(FIELD_LAYOUT[i].column, at))));
            box->setCursorPosition(0);
            box->setReadOnly(!onShow);
            box->setPlaceholderText(onShow ? QString() : Messages::NO_RECORD_PLACEHOLDER);
        }
    }
    ui.positionBox->setText(positionText()); // read out as it changes where a number was typed
    QStringList told = recordOnShow();
    if (readByFocus == ui.dateBox)
        told[1].clear();
    if (readByFocus == ui.descriptionBox)
        told[2].clear();
    AnnounceRecord(this, told, before);
}

// The record on show as a screen reader is told it: its position, date and description. The
// position is the table's: "Record :" may hold a number typed and not yet asked for.
QStringList ArchiveWindow::recordOnShow() const
{
    return {positionText(), ui.dateBox->text(), ui.descriptionBox->text()};
}

// The record of that number, or the nearest there is.
void ArchiveWindow::showRecordAt(qint16 record)
{
    while (table.Current() < record && table.Current() < table.Count())
        table.MoveNext();
    while (table.Current() > record && table.Current() > 1)
        table.MovePrevious();
    showRecord();
}

QString ArchiveWindow::positionText() const
{
    const auto signedForm = [](qint16 n) {
        return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
    };
    return signedForm(table.Current()) + QLatin1Char('/') + signedForm(table.Count());
}

void ArchiveWindow::storeField(Column column, const QString &text)
{
    table.StoreField(column, Utf16(text));
}

void ArchiveWindow::onFinish()
{
    if (!MessageBox::Ask(this, Messages::STORE_PROMPT, Messages::STORE_TITLE) || storeArchive())
        endProgram(0);
}

// Closing the window (its close button, Alt+F4, the window manager) with changes not yet stored
// asks what "Fine" asks, with a way back to the window. With nothing changed it closes at once.
void ArchiveWindow::closeEvent(QCloseEvent *event)
{
    if (!hasChanges() || notToStore == DigestRecords(table))
        return QWidget::closeEvent(event);
    event->ignore();
    switch (MessageBox::AskOrGoBack(this, Messages::STORE_PROMPT, Messages::STORE_TITLE,
                                    Messages::BACK_TO_WINDOW)) {
    case QMessageBox::Yes:
        if (storeArchive())
            endProgram(0);
        break;
    case QMessageBox::No:
        endProgram(0);
        break;
    default:
        break;
    }
}

// The desktop's logout asks the same, where the session manager lets the program ask; the way back
// cancels the logout. Where it does not, nothing is stored that the user has not said to store.
// Another program may still call the logout off after the answer: the window then goes on, and
// asks again at the next close or logout once there is anything new to store.
void ArchiveWindow::onLogout(QSessionManager &session)
{
    if (!hasChanges() || notToStore == DigestRecords(table) || !session.allowsInteraction())
        return;
    bool answered = false;
    switch (MessageBox::AskOrGoBack(this, Messages::STORE_PROMPT, Messages::STORE_TITLE,
                                    Messages::BACK_TO_WINDOW)) {
    case QMessageBox::Yes:
        answered = storeArchive();
        break;
    case QMessageBox::No:
        notToStore = DigestRecords(table);
        answered = true;
        break;
    default:
        break;
    }
    session.release();
    if (!answered)
        session.cancel();
}

// Whether the records differ from those in the file, as loaded or last stored.
bool ArchiveWindow::hasChanges() const
{
    return loadStarted && isEnabled() && DigestRecords(table) != storedRecords;
}

void ArchiveWindow::onNext()
{
    table.MoveNext();
    showRecord();
}

void ArchiveWindow::onPrevious()
{
    table.MovePrevious();
    showRecord();
}

void ArchiveWindow::onAdd()
{
    if (table.AppendRecord()) {
        showRecord();
        ui.dateBox->setFocus();
    } else
        MessageBox::Tell(this, QMessageBox::Information, Messages::ArchiveFull());
}

// The text stays selected, so that the number of another record replaces it; a screen reader
// hears the new position once, as it comes, and then the record shown.
void ArchiveWindow::onRecordAsked()
{
    const RecordAsked asked = ReadRecordAsked(ui.positionBox->text());
    if (asked.kind == RecordAsked::Number && asked.number >= 1 && asked.number <= table.Count()) {
        WithQuietCaret(ui.positionBox, [this, &asked] {
            showRecordAt(qint16(asked.number));
            ui.positionBox->selectAll();
        });
        return;
    }
    ui.positionBox->setText(positionText());
    ui.positionBox->selectAll();
    if (asked.kind != RecordAsked::Nothing)
        MessageBox::Tell(this, QMessageBox::Information,
                         Messages::NoSuchRecord(asked, table.Count()));
}

void ArchiveWindow::onDelete()
{
    if (table.Count() < 1)
        return (void)MessageBox::Tell(this, QMessageBox::Information, Messages::NothingToDelete());
    const QStringList deleting = recordOnShow();
    if (MessageBox::Ask(this, Messages::DELETE_PROMPT, Messages::DELETE_TITLE, QMessageBox::Yes,
                        Messages::RecordToDelete(deleting)) &&
        table.RemoveCurrent())
        showRecord(Messages::RecordDeleted(deleting), focusWidget());
}

// On failure, or when the user will not replace what another program wrote meanwhile, the window
// stays open with every edit, so that nothing typed is lost.
bool ArchiveWindow::storeArchive()
{
    if (const QList<TextToCut> cut = TextsToCut(table);
        !cut.isEmpty() &&
        !MessageBox::Ask(this, Messages::TextsCut(cut), Messages::TEXTS_CUT_TITLE, QMessageBox::No))
        return showToShorten(cut.first());
    if (const QList<UnstorableText> unstorable = UnstorableTexts(table);
        !unstorable.isEmpty() && !MessageBox::Ask(this, Messages::UnstorableTexts(unstorable),
                                                  Messages::UNSTORABLE_TITLE, QMessageBox::No))
        return showToCorrect(unstorable.first());
    if (recordsLeftOut > 0 && !MessageBox::Ask(this, Messages::RecordsDropped(recordsLeftOut),
                                               Messages::RECORDS_DROPPED_TITLE, QMessageBox::No))
        return false;
    // The file opened in other capitals, renamed or copied meanwhile to the archive's own name (as
    // the box that opened it advised): stored there, in the file the next start opens.
    if (archivePath != ARCHIVE_FILE_NAME &&
        StateSince(loadedBytes, ARCHIVE_FILE_NAME) == ArchiveState::Unchanged)
        archivePath = ARCHIVE_FILE_NAME;
    if (StateSince(loadedBytes, archivePath) == ArchiveState::Changed &&
        !MessageBox::Ask(this,
                         ArchiveReadable(archivePath)
                             ? Messages::ChangedMeanwhile(archiveName())
                             : Messages::UnreadableMeanwhile(archiveName()),
                         Messages::OVERWRITE_TITLE, QMessageBox::No))
        return false;
    const FileError failed = SaveArchive(table, archivePath, &loadedBytes);
    if (failed.failed()) {
        MessageBox::Tell(this, QMessageBox::Critical,
                         Messages::SaveFailed(failed, QDir::currentPath(), archiveName()));
        return false;
    }
    // The window may go on (a logout called off after it stored): the file now holds these
    // records, and their bytes (loadedBytes, given by the save) are its own, not another program's
    // change.
    storedRecords = DigestRecords(table);
    recordsLeftOut = 0;
    return true;
}

void ArchiveWindow::endProgram(int status)
{
    setEnabled(false);
    hide();
    emit programEnded(status);
}

// The first text that storing would cut, on show with the focus at its end, to be shortened.
bool ArchiveWindow::showToShorten(const TextToCut &text)
{
    showField(text.record, text.column)->end(false);
    return false;
}

// The first text that storing would change, on show with its first unstorable character selected,
// to be typed over.
bool ArchiveWindow::showToCorrect(const UnstorableText &text)
{
    showField(text.record, text.column)->setSelection(int(text.first.start), int(text.first.units));
    return false;
}

QLineEdit *ArchiveWindow::showField(qint16 record, Column column)
{
    showRecordAt(record);
    QLineEdit *const field = ui.Fields()[int(column)];
    field->setFocus();
    return field;
}
