#include "app/DormivoxApp.h"
#include <QGuiApplication>
#include <QQuickStyle>
#include <cstdio>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Dormivox"));
    QGuiApplication::setApplicationName(QStringLiteral("Dormivox"));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QString error;
    auto dormivox = DormivoxApp::create(&error);
    if (!dormivox) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!dormivox->show())
        return 1;
    return QGuiApplication::exec();
}
