// QXD_ZIDE: the client program.
#include "client/app/ClientProgram.h"

#include "client/main/ApplicationEvents.h"
#include "common/ui/InterfaceFont.h"

int main(int argc, char* argv[])
{
    qxd::QxdApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QXD_ZIDE"));
    qxd::useChineseInterface();
    return qxd::runClientProgram();
}
