#include "ArchiveWindow.h"

#include "AccessibleField.h"
#include "AccessibleWindow.h"
#include "Announcement.h"
#include "ArchiveFile.h"
#include "FieldMarks.h"
#include "FieldWidth.h"
#include "MessageBox.h"
#include "Messages.h"
#include "Padding.h"
#include "Placement.h"
#include "RecordAnnouncement.h"
#include "SingleLine.h"
#include "Utf16.h"
#include "WindowColours.h"

#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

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

void ArchiveWindow::loadArchiveOnce()
{
    if (loadStarted)
        return;
    loadStarted = true;
    loadArchive();
}

void ArchiveWindow::loadArchive()
{
    const LoadResult loaded = LoadArchive(table);
    if (loaded.error.failed())
        return failToLoad(loaded.error);
    loadedBytes = loaded.fingerprint;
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
    const bool canCreate = error.nothingThere();
    afterShowing([this, canCreate, text = Messages::LoadFailed(error, QDir::currentPath())] {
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

// A box asked for while the window is being shown opens once that showing is done, so that a window
// manager is never handed a dialog for a window that is not mapped yet.
void ArchiveWindow::afterShowing(std::function<void()> action)
{
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
}

void ArchiveWindow::showRecord()
{
    const qint16 at = table.Current();
    // While no record is on show, what is typed would go into a slot that is never stored.
    const bool onShow = at >= 1 && at <= table.Count();
    const auto fields = ui.Fields();
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        QLineEdit *const box = fields[i];
        SingleLine::ShowHeld(box, WithoutPadding(QString::fromStdU16String(
                                      table.Field(FIELD_LAYOUT[i].column, at))));
        box->setCursorPosition(0);
        box->setReadOnly(!onShow);
        box->setPlaceholderText(onShow ? QString() : Messages::NO_RECORD_PLACEHOLDER);
    }
    ui.positionBox->setText(positionText());
    AnnounceRecord(this, {ui.positionBox->text(), ui.dateBox->text(), ui.descriptionBox->text()});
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

void ArchiveWindow::onDelete()
{
    if (table.Count() < 1)
        MessageBox::Tell(this, QMessageBox::Information, Messages::NothingToDelete());
    else if (MessageBox::Ask(this, Messages::DELETE_PROMPT, Messages::DELETE_TITLE) &&
             table.RemoveCurrent())
        showRecord();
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
    if (StateSince(loadedBytes) == ArchiveState::Changed &&
        !MessageBox::Ask(
            this, ArchiveReadable() ? Messages::OVERWRITE_PROMPT : Messages::UNREADABLE_PROMPT,
            Messages::OVERWRITE_TITLE, QMessageBox::No))
        return false;
    const FileError failed = SaveArchive(table);
    if (failed.failed())
        MessageBox::Tell(this, QMessageBox::Critical,
                         Messages::SaveFailed(failed, QDir::currentPath()));
    return !failed.failed();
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
    while (table.Current() < record && table.Current() < table.Count())
        table.MoveNext();
    while (table.Current() > record && table.Current() > 1)
        table.MovePrevious();
    showRecord();
    QLineEdit *const field = ui.Fields()[int(column)];
    field->setFocus();
    return field;
}
