// QXD_ZIDE: the client program.
#include "ClientProgram.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QXD_ZIDE"));
    return qxd::runClientProgram();
}
