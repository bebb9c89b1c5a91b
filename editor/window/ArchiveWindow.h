#pragma once

#include "ArchiveFile.h"
#include "FieldWidth.h"
#include "RecordTable.h"
#include "RecordsDigest.h"
#include "Unstorable.h"
#include "WindowControls.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QSessionManager;

// The program's one window: the fields of the record on show, and the five record commands.
class ArchiveWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ArchiveWindow(QWidget *parent = nullptr);

    const RecordTable &records() const { return table; }
    const WindowControls &controls() const { return ui; }

signals:
    // The program is to end at once with this exit status.
    void programEnded(int status);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadArchiveOnce();
    void loadArchive();
    void failToLoad(const FileError &error);
    void offerArchiveInOtherCase(const std::vector<std::string> &names);
    QString archiveName() const;
    void showRecord(const QString &before = {}, const QWidget *readByFocus = nullptr);
    QStringList recordOnShow() const;
    void showRecordAt(qint16 record);
    QString positionText() const;

    void storeField(Column column, const QString &text);

    void onFinish();
    void onLogout(QSessionManager &session);
    bool hasChanges() const;
    void onNext();
    void onPrevious();
    void onAdd();
    void onDelete();
    void onRecordAsked();

    void afterShowing(std::function<void()> action);
    bool storeArchive();
    bool showToShorten(const TextToCut &text);
    bool showToCorrect(const UnstorableText &text);
    QLineEdit *showField(qint16 record, Column column);
    void endProgram(int status);

    RecordTable table;
    // The one file the window loads, checks and stores: Scadiario.TXT, or the file of that name
    // in other capitals that the user chose to open instead.
    std::string archivePath = ARCHIVE_FILE_NAME;
    ArchiveFingerprint loadedBytes; // the file as it was loaded, to tell another program's change
    qsizetype recordsLeftOut = 0;   // past the table's room: storing drops them
    bool loadStarted = false;       // the first showing or activation has loaded the archive
    RecordsDigest storedRecords;    // the records as the file holds them, loaded or stored since
    // The records the user chose at a logout not to store: as long as they are what the window
    // holds, closing asks nothing more (the session closes the window next, unless another
    // program calls the logout off).
    std::optional<RecordsDigest> notToStore;

    WindowControls ui;
};
