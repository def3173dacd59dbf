// QXD_ZIDE_Ser: the application server.
#include <HeadlessServer.h>
#include <ProgramFolder.h>

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QXD_ZIDE_Ser"));
    return qxd::runHeadlessServer(qxd::programFolder());
}
