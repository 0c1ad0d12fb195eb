/*
 * Parses a command's arguments, points the program at a data directory, opens the store there and
 * puts finished output in place. A command runs CommandLine::parse first, then applyDataDirectory,
 * then openStore, because each step uses what the one before it settled. Parsing, directory and
 * store failures are printed where they are found and come back as an exit code, false or null.
 * The file helpers print nothing and hand their reason back through *error. Output sent through
 * out() shares one remembered error, which standardOutputError() reports at the end.
 */
#include "cli/CliSupport.h"
#include "models/AppPaths.h"
#include "platform/AtomicFile.h"
#include "services/ExportDates.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QSettings>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace cli {

int fail(const QString& subject, const QString& reason) {
    const QString line = subject.isEmpty() ? reason : subject + QStringLiteral(": ") + reason;
    std::fprintf(stderr, "dormivox-cli: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
    return kExitFailure;
}

void CommandLine::addOutputOption(const QString& description) {
    parser_.addOption({{QStringLiteral("o"), QStringLiteral("output")}, description, QStringLiteral("FILE")});
}

std::optional<int> CommandLine::requireOutput(QString& target) const {
    // An absent option and an explicitly empty one both read as an empty string, so both end in
    // the same usage error.
    target = value(QStringLiteral("output"));
    if (target.isEmpty())
        return usageError(command_, QStringLiteral("-o FILE is required"));
    return std::nullopt;
}

int usageError(const QString& command, const QString& reason) {
    std::fprintf(stderr, "dormivox-cli %s: %s (see dormivox-cli %s --help)\n",
                 command.toUtf8().constData(), reason.toUtf8().constData(),
                 command.toUtf8().constData());
    return kExitUsage;
}

namespace {
// The first error seen on stdout, as an errno value. Later failures do not replace it, so the
// reported reason is the original one.
int stdoutErrno = 0;
} // namespace

void out(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // Flushing on every call brings a full disk or closed pipe to light here, not at exit when
    // nobody could report it. EIO stands in when the library failed without setting errno, since 0
    // means no error.
    if ((std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) != std::size_t(bytes.size()) ||
         std::fflush(stdout) != 0) &&
        stdoutErrno == 0)
        stdoutErrno = errno ? errno : EIO;
}

QString standardOutputError() {
    // Catches what out() could not see, such as text written to stdout by other means and still
    // buffered, or a stream error flagged earlier.
    if (stdoutErrno == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        stdoutErrno = errno ? errno : EIO;
    return stdoutErrno ? QString::fromLocal8Bit(std::strerror(stdoutErrno)) : QString();
}

CommandLine::CommandLine(QString command, QString synopsis, QString description)
    : command_(std::move(command)), synopsis_(std::move(synopsis)) {
    parser_.setApplicationDescription(description);
    // In this mode -output FILE means --output FILE, while -oFILE is read as a long option named
    // oFILE and not as -o with a value.
    parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser_.addHelpOption();
    parser_.addOption({QStringLiteral("data-dir"),
                       QStringLiteral("Keep the store, the audio and the settings in DIR instead "
                                      "of the app's own data directory."),
                       QStringLiteral("DIR")});
}

std::optional<int> CommandLine::parse(const QStringList& args, int minPositional,
                                      int maxPositional) {
    QStringList full = args;
    // QCommandLineParser takes the first element for the program name and skips it. Without this
    // entry the command's first real argument would be lost.
    full.prepend(QStringLiteral("dormivox-cli ") + command_);
    // parse() reports errors to us, whereas process() would print them and exit by itself.
    if (!parser_.parse(full))
        return usageError(command_, parser_.errorText());
    // Help is answered before the positional count is checked, so --help works without the
    // required arguments.
    if (parser_.isSet(QStringLiteral("help"))) {
        QString help = parser_.helpText();
        // The pattern is not multiline, so ^ matches only the start of the text and just the first
        // line is replaced.
        help.replace(QRegularExpression(QStringLiteral("^Usage: [^\\n]*")),
                     QStringLiteral("Usage: dormivox-cli ") + command_ + QLatin1Char(' ') + synopsis_);
        out(help);
        // This is an optional holding 0, not an empty one: callers must test whether it has a
        // value, as a test for non-zero would run the command after its help.
        return 0;
    }
    positional_ = parser_.positionalArguments();
    if (positional_.size() < minPositional)
        return usageError(command_, QStringLiteral("missing argument"));
    // A negative maxPositional means no upper limit. The message names the first surplus argument:
    // with a maximum of 1 that is index 1, the second one.
    if (maxPositional >= 0 && positional_.size() > maxPositional)
        return usageError(command_, QStringLiteral("unexpected argument \"%1\"")
                                        .arg(positional_.value(maxPositional)));
    return std::nullopt;
}

bool applyDataDirectory(const CommandLine& line, bool readOnly) {
    if (!line.isSet(QStringLiteral("data-dir"))) {
        if (!documentsDirectory().isEmpty())
            return true;
        fail(QString(), QStringLiteral("no data directory on this system (use --data-dir)"));
        return false;
    }
    const QString given = line.value(QStringLiteral("data-dir"));
    if (given.isEmpty()) { // not the app's own data, which an empty path would fall back to
        fail(QStringLiteral("--data-dir"), QStringLiteral("needs a folder"));
        return false;
    }
    // Made absolute so that a later change of working directory cannot move the data.
    const QString dir = QFileInfo(given).absoluteFilePath();
    const QFileInfo info(dir);
    // A missing folder passes when only reading, since openStore then supplies an empty store in
    // memory. Only an existing path that is not a folder is refused.
    if (readOnly && info.exists() && !info.isDir()) {
        fail(dir, QStringLiteral("not a data directory"));
        return false;
    }
    // mkpath also succeeds for a folder that already exists, so writability is tested separately,
    // on a QFileInfo made after the folder is.
    if (!readOnly && (!QDir().mkpath(dir) || !QFileInfo(dir).isWritable())) {
        fail(dir, QStringLiteral("cannot create or write the data directory"));
        return false;
    }
    // From here on the default store path follows dir. QSettings::setPath below does not reach
    // QSettings objects that already exist, so none may be created earlier.
    setDocumentsDirectory(dir);
    // The settings travel with the data directory, so a separate data directory is a separate
    // profile (an import there leaves the app's own settings alone).
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
    return true;
}

std::unique_ptr<ModelContainer> openStore(bool readOnly) {
    QString error;
    const QString path = ModelContainer::defaultPath();
    auto store = !readOnly                  ? ModelContainer::open(path, &error)
                 : QFileInfo::exists(path) ? ModelContainer::openReadOnly(path, &error)
                                           : ModelContainer::openInMemory(&error);
    // The container's own error is printed as it stands. Only when it gave none does the message
    // name the store's path.
    if (!store)
        fail(QString(), error.isEmpty() ? ModelContainer::defaultPath() + QStringLiteral(": cannot open the store") : error);
    return store;
}

QString outputPath(const QString& value) {
    // A file really called "-" can still be reached as "./-", which becomes an absolute path here.
    return value == QLatin1String("-") ? value : QFileInfo(value).absoluteFilePath();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    AtomicFile file(path);
    // The chain stops at the first step that fails, so errorString() describes that step. A short
    // write counts as a failure and commit() is then not reached.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

namespace {
/// Streams source into target through an AtomicFile (another filesystem, or a direct target).
bool copyInto(const QString& source, const QString& target, QString* error) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    AtomicFile file(target);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // Reading 1 MiB at a time keeps memory use flat however large the recording or export is.
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk before the end of the file is a read error; without this test the loop
        // could spin forever. The next line picks the message from whichever side failed.
        if (chunk.isEmpty() || file.write(chunk) != chunk.size()) {
            *error = in.error() != QFile::NoError ? in.errorString() : file.errorString();
            return false;
        }
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
} // namespace

bool moveIntoPlace(const QString& source, const QString& target, QString* error) {
    // A rename onto a device or pipe would replace it with a regular file, so targets written
    // directly skip this block and are copied into.
    if (!AtomicFile::writesDirectly(target)) {
        // A link is kept and the file it leads to replaced, as editors do.
        const QFileInfo info(target);
        // exists() follows the link, so a dangling link counts as absent and is itself replaced by
        // the rename.
        const QString destination = info.isSymLink() && info.exists() ? info.canonicalFilePath() : target;
        const QByteArray from = QFile::encodeName(source), to = QFile::encodeName(destination);
        struct stat existing {};
        // An existing target passes its mode on to the new file, for example 0640 stays 0640. This
        // comes before the rename so the file never appears under its final name with other
        // permissions. A failing chmod does not stop the move.
        if (::stat(to.constData(), &existing) == 0)
            ::chmod(from.constData(), existing.st_mode & 07777);
        if (std::rename(from.constData(), to.constData()) == 0)
            return true;
        // EXDEV means source and target lie on different filesystems, which rename cannot bridge;
        // the copy below takes over. Other errors are final.
        if (errno != EXDEV) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
    }
    if (!copyInto(source, target, error))
        return false;
    // The source goes only after the copy is committed. Failing to delete it is not an error, as
    // the target is already complete.
    QFile::remove(source);
    return true;
}

std::unique_ptr<QTemporaryDir> scratchFor(const QString& target, QString* error) {
    const bool direct = AtomicFile::writesDirectly(target);
    if (!direct && QFileInfo(target).isDir()) {
        *error = QStringLiteral("is a directory");
        return nullptr;
    }
    const QString base = direct ? QDir::tempPath() : QFileInfo(target).absolutePath();
    // QTemporaryDir fills in the X characters with a unique name and deletes the folder when
    // destroyed, so the caller must hold the pointer until moveIntoPlace has finished.
    auto scratch = std::make_unique<QTemporaryDir>(base + QStringLiteral("/.dormivox-XXXXXX"));
    if (!scratch->isValid()) {
        *error = QStringLiteral("cannot write here (") + scratch->errorString() + QLatin1Char(')');
        return nullptr;
    }
    return scratch;
}

QUuid parseNightId(const QString& text) {
    // QUuid reads the first UUID of a longer text and ignores the rest, so the whole text is
    // checked first: "A/../B" must not name night A.
    QString id = text.trimmed();
    // Braces are removed only as a pair. A braced id shrinks from 38 characters to 36, while one
    // with a single brace stays at 37 and fails the length test.
    if (id.startsWith(QLatin1Char('{')) && id.endsWith(QLatin1Char('}')))
        id = id.mid(1, id.size() - 2);
    const QByteArray latin = id.toLatin1();
    if (id.size() != 36 || !isUuidText(std::string_view(latin.constData(), std::size_t(latin.size()))))
        return {};
    return QUuid::fromString(id);
}

SessionPtr findSession(ModelContext& context, const QString& id) {
    const QUuid uuid = parseNightId(id);
    if (uuid.isNull()) {
        fail(id, QStringLiteral("not a night id"));
        return nullptr;
    }
    // The result has two layers: an empty optional means the store could not be read, and a null
    // pointer inside it means the read worked but found no such night.
    const std::optional<SessionPtr> session = context.fetchSession(uuid);
    if (!session) {
        fail(QString(), QStringLiteral("cannot read the store: ") + context.lastError());
        return nullptr;
    }
    if (*session)
        return *session;
    fail(id, QStringLiteral("no night with this id"));
    return nullptr;
}

SessionPtr findWholeSession(ModelContext& context, const QString& id) {
    SessionPtr session = findSession(context, id);
    // A null session passes straight through, since findSession has already printed its reason.
    if (session && !session->damage().isEmpty()) {
        fail(QString(), session->damage());
        return nullptr;
    }
    return session;
}

std::optional<std::vector<SessionPtr>> fetchAllSessions(ModelContext& context) {
    auto sessions = context.fetchSessions(SortOrder::startDateAscending);
    // An empty list is a success, a store without nights; only an absent one is an error.
    if (!sessions)
        fail(QString(), QStringLiteral("cannot read the store: ") + context.lastError());
    return sessions;
}

} // namespace cli
