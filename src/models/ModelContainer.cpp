#include "models/ModelContainer.h"
#include "models/AppPaths.h"
#include "models/SqlStatement.h"
#include "models/StoreSchema.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtEndian>
#include <sqlite3.h>

namespace {
constexpr int kHeaderSize = 100;

/// Checks the file header ourselves before SQLite touches the file: not SQLite, or shorter than
/// its header says (a truncated copy). Empty text when the file may be opened.
QString checkHeader(const QString& path) {
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the file: %1").arg(file.errorString());
    const QByteArray header = file.read(kHeaderSize);
    if (header.size() < kHeaderSize || !header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("the file is not an SQLite database");
    const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
    const quint32 rawPageSize = qFromBigEndian<quint16>(bytes + 16);
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const quint32 pageCount = qFromBigEndian<quint32>(bytes + 28);
    const bool countValid = qFromBigEndian<quint32>(bytes + 24) == qFromBigEndian<quint32>(bytes + 92);
    // With a non-empty write-ahead log the newest pages may live there, so only judge a file
    // without one.
    const QFileInfo wal(path + QStringLiteral("-wal"));
    const bool walInUse = wal.exists() && wal.size() > 0;
    if (pageSize < 512 || (!walInUse && (file.size() % pageSize != 0 ||
                                         (countValid && file.size() < pageSize * pageCount))))
        return QStringLiteral("the database file is truncated or damaged");
    return {};
}

std::optional<qint64> pragmaValue(sqlite3* db, const char* sql) {
    SqlStatement query(db, sql);
    if (!query.next())
        return std::nullopt;
    return query.int64(0);
}

/// Refuses files of other programs and newer schemas; migrates older ones. Empty text on success.
QString prepareSchema(sqlite3* db, bool readOnly) {
    const auto version = pragmaValue(db, "PRAGMA user_version");
    const auto appId = pragmaValue(db, "PRAGMA application_id");
    const auto objects = pragmaValue(db, "SELECT count(*) FROM sqlite_master");
    if (!version || !appId || !objects)
        return sqliteError(db);
    if (*appId != 0 && *appId != StoreSchema::kApplicationId)
        return QStringLiteral("the file belongs to another program");
    if (*version == 0 && *objects != 0)
        return QStringLiteral("the file is not a Dormivox store");
    if (*version > StoreSchema::kCurrentVersion)
        return QStringLiteral("the store was written by a newer version of the app (schema %1, "
                              "this version reads up to %2)")
            .arg(*version)
            .arg(StoreSchema::kCurrentVersion);
    if (readOnly) // an older schema is read as it is
        return {};
    // Only now is anything written: the journal mode and, for older stores, the migrations.
    if (!execSql(db, "PRAGMA journal_mode = WAL") || !execSql(db, "PRAGMA foreign_keys = ON"))
        return sqliteError(db);
    QString error;
    if (!StoreSchema::migrate(db, int(*version), &error))
        return error;
    return {};
}

/// Opens the database and checks or prepares its schema; null with *reason on failure.
sqlite3* openDatabase(const QString& name, int flags, int busyTimeoutMs, bool readOnly, QString* reason) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        *reason = db ? sqliteError(db) : QStringLiteral("out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    if (QString failure = prepareSchema(db, readOnly); !failure.isEmpty()) {
        *reason = std::move(failure);
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

QString openError(const QString& path, const QString& reason) {
    return QStringLiteral("cannot open the store \"%1\": %2").arg(path, reason);
}
} // namespace

std::unique_ptr<ModelContainer> ModelContainer::open(const QString& path, QString* error,
                                                     int busyTimeoutMs) {
    return open(path, error, busyTimeoutMs, false);
}

std::unique_ptr<ModelContainer> ModelContainer::openReadOnly(const QString& path, QString* error,
                                                             int busyTimeoutMs) {
    return open(path, error, busyTimeoutMs, true);
}

std::unique_ptr<ModelContainer> ModelContainer::open(const QString& path, QString* error,
                                                     int busyTimeoutMs, bool readOnly) {
    auto failWith = [&](const QString& reason) {
        if (error)
            *error = openError(path, reason);
        return nullptr;
    };
    const bool inMemory = path == QLatin1String(":memory:");
    if (!inMemory) {
        if (QFileInfo(path).isDir())
            return failWith(QStringLiteral("the path is a directory"));
        if (!readOnly)
            QDir().mkpath(QFileInfo(path).absolutePath());
        if (const QString reason = checkHeader(path); !reason.isEmpty())
            return failWith(reason);
    }
    QString reason;
    sqlite3* db = openDatabase(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               busyTimeoutMs, readOnly, &reason);
    // Reading a store in WAL mode needs its shared-memory file beside it. Where that cannot be
    // made (a folder the user may not write, read-only media) nobody can be writing the store
    // through it either, so it is read as an unchanging file.
    if (!db && readOnly && !inMemory && !QFileInfo(QFileInfo(path).absolutePath()).isWritable()) {
        QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        uri.setQuery(QStringLiteral("immutable=1"));
        db = openDatabase(QString::fromUtf8(uri.toEncoded()), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                          busyTimeoutMs, readOnly, &reason);
    }
    if (!db)
        return failWith(reason);
    return std::unique_ptr<ModelContainer>(new ModelContainer(db, path));
}

std::unique_ptr<ModelContainer> ModelContainer::openInMemory(QString* error) {
    return open(QStringLiteral(":memory:"), error);
}

QString ModelContainer::defaultPath() {
    return QDir(documentsDirectory()).filePath(QStringLiteral("Dormivox.store"));
}

ModelContainer::ModelContainer(sqlite3* db, QString path)
    : db_(db), path_(std::move(path)), context_(new ModelContext(db)) {}

ModelContainer::~ModelContainer() {
    checkpointer_.reset();
    context_.reset();
    sqlite3_close(db_);
}

void ModelContainer::checkpointInBackground() {
    if (checkpointer_ || path_ == QLatin1String(":memory:") || sqlite3_db_readonly(db_, "main") != 0)
        return;
    checkpointer_ = std::make_unique<StoreCheckpointer>(db_, path_);
    if (!checkpointer_->active())
        checkpointer_.reset();
}

void ModelContainer::waitUntilSynced() {
    if (checkpointer_)
        checkpointer_->waitUntilSynced();
}

void seedDefaultData(ModelContext& context) {
    const auto factors = context.fetchCount<Factor>();
    if (!factors || *factors == 0)
        for (const auto& factor : Factor::defaults())
            context.insert(factor);
    const auto remedies = context.fetchCount<Remedy>();
    if (!remedies || *remedies == 0)
        for (const auto& remedy : Remedy::defaults())
            context.insert(remedy);
    context.save(); // a failed seeding save is ignored; the next launch tries again
}
