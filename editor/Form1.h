#pragma once

#include "ArchiveFile.h"
#include "FieldWidth.h"
#include "RecordTable.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;

// The program's one window: the fields of the record on show, and the five record commands.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    const RecordTable &Records() const { return table; }

signals:
    // The program is to end at once with this exit status.
    void programEnded(int status);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Form_Activate();
    void ShowRecord();
    QString PositionText() const;

    void Text1_Change();
    void Text2_Change();
    void Text3_Change();
    void Text4_Change();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();

    void ActivateOnce();
    void FailToLoad(const LoadResult &loaded);
    void AfterShowing(std::function<void()> action);
    bool Ask(const QString &prompt, const char *title,
             QMessageBox::StandardButton preferred = QMessageBox::Yes);
    bool Tell(QMessageBox::Icon icon, const QString &text, const char *offer = nullptr);
    bool StoreArchive();
    bool ShowToShorten(const TextToCut &text);
    void EndProgram(int status);

    RecordTable table;
    ArchiveFingerprint loadedBytes; // the file as it was loaded, to tell another program's change
    qsizetype recordsLeftOut = 0;   // past the table's room: storing drops them
    bool activated = false;

    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5;
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5;
};
