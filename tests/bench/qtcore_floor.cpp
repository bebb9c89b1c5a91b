// The least a Qt program that reads the archive does: load Qt Core, make its application object,
// read FOLDER/Scadiario.TXT whole.
#include <QCoreApplication>
#include <QFile>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QFile file(QString::fromLocal8Bit(argv[1]) + "/Scadiario.TXT");
    return file.open(QIODevice::ReadOnly) && !file.readAll().isEmpty() ? 0 : 1;
}
