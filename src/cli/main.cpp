#include <QCoreApplication>
#include <cstdio>
#include <cstring>

namespace {
constexpr const char* kUsage = R"(Usage: dormivox-cli COMMAND [OPTIONS]

Dormivox snoring and breathing monitor, headless.

Options:
  --help       show this help
  --version    print the version
)";
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Dormivox"));
    QCoreApplication::setApplicationName(QStringLiteral("Dormivox"));
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dormivox-cli %s\n", DORMIVOX_VERSION);
        return 0;
    }
    std::fputs(kUsage, stdout);
    return argc > 1 && std::strcmp(argv[1], "--help") != 0 ? 2 : 0;
}
