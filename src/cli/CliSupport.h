#pragma once
// What every dormivox-cli command shares: its option parser with --data-dir, the one-line error
// form ("dormivox-cli: SUBJECT: REASON" on stderr, non-zero exit), and the record store of the
// chosen data directory.
#include "models/ModelContainer.h"
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <memory>
#include <optional>

namespace cli {

/// Exit codes: 0 success, 1 a failure of the work itself, 2 a wrong command line.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

/// Writes "dormivox-cli: subject: reason" (or without the subject when it is empty) to stderr
/// and returns kExitFailure.
int fail(const QString& subject, const QString& reason);
/// The same with kExitUsage and a pointer to --help.
int usageError(const QString& command, const QString& reason);
/// Writes text to stdout as UTF-8, unchanged.
void out(const QString& text);
/// Why the standard output could not take all that was written to it (a full disk, a closed
/// pipe); empty while it took everything.
QString standardOutputError();

/// A command's parser: its synopsis, --data-dir and --help, plus the command's own options.
class CommandLine {
public:
    CommandLine(QString command, QString synopsis, QString description);
    QCommandLineParser& parser() { return parser_; }
    void addOption(const QCommandLineOption& option) { parser_.addOption(option); }

    /// Parses args (the command's own arguments, without the program and command names) and
    /// checks the positional count. An exit code when the command must end now (--help, errors).
    std::optional<int> parse(const QStringList& args, int minPositional, int maxPositional);
    const QStringList& positional() const { return positional_; }
    bool isSet(const QString& name) const { return parser_.isSet(name); }
    QString value(const QString& name) const { return parser_.value(name); }
    const QString& command() const { return command_; }
    /// -o/--output FILE, described for this command's help; requireOutput() reads it.
    void addOutputOption(const QString& description);
    /// After parse(): the required -o FILE as given into target, or the usage error's exit code
    /// when it is missing.
    std::optional<int> requireOutput(QString& target) const;

private:
    QString command_;
    QString synopsis_;
    QCommandLineParser parser_;
    QStringList positional_;
};

/// Points the documents directory and the settings at --data-dir when given. Must run before
/// anything reads settings, the log or the store; false (after printing why) when the directory
/// cannot be made.
/// With readOnly (commands that only read) the directory is neither created nor written.
bool applyDataDirectory(const CommandLine& line, bool readOnly = false);

/// Opens the store of the current documents directory; null after printing why. readOnly opens
/// it for reading only, and a store that does not exist yet as an empty one in memory, so
/// commands that only read work in a folder the user may not write and create nothing.
std::unique_ptr<ModelContainer> openStore(bool readOnly = false);

/// The -o value as a path to write to: absolute, except "-" (the standard output).
QString outputPath(const QString& value);
/// Writes bytes to path through a temporary file in the same folder, replacing the target only
/// when complete; false with *error when the folder is not writable.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error);
/// Moves a finished file into place at target: a rename on the same filesystem, else a copy
/// through a temporary file; a target that is not a regular file is written directly. False with
/// *error (the system's reason).
bool moveIntoPlace(const QString& source, const QString& target, QString* error);
/// A private folder to make a file in before moveIntoPlace, so a failure never leaves a
/// half-written target and a writer that renames its own file into place never replaces a
/// device, a pipe or a link: beside the target, so the move is one rename, or in the temporary
/// directory for a target written directly. Null with *error when target is a folder or the
/// folder cannot be made.
std::unique_ptr<QTemporaryDir> scratchFor(const QString& target, QString* error);

/// The night id in text: exactly one UUID (any case, braces optional), else a null id.
QUuid parseNightId(const QString& text);
/// The stored night with this id (any case, braces optional); null after printing why.
SessionPtr findSession(ModelContext& context, const QString& id);
/// The same for a command that shows the night's segments: null, after printing why, also when
/// its stored segments are damaged (they are never shown as data).
SessionPtr findWholeSession(ModelContext& context, const QString& id);
/// Every stored night, oldest first; absent after printing why.
std::optional<std::vector<SessionPtr>> fetchAllSessions(ModelContext& context);

} // namespace cli
