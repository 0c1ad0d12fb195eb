// Segment blocks damaged on disk in ways SQLite's own checks cannot see, and blocks written
// before checksums were kept.
#include "StoreTestSupport.h"
#include "models/SegmentBlock.h"
#include <sqlite3.h>

namespace {

/// Runs SQL on the store file through a connection of its own; the blob is bound as ?1.
void rawSql(const QString& path, const char* sql, const QByteArray* blob = nullptr) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    if (blob)
        sqlite3_bind_blob(st, 1, blob->constData(), int(blob->size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

QByteArray storedBlock(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT data FROM segment_blocks", -1, &st, nullptr);
    QByteArray data;
    if (sqlite3_step(st) == SQLITE_ROW)
        data = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return data;
}

struct Damage {
    const char* name;
    std::function<QByteArray(QByteArray)> change; ///< the block as it will be stored
    const char* sql;                              ///< or SQL run on the file instead
    const char* reason;                           ///< part of the damage text
};

class StoreDamage : public StoreFixture, public ::testing::WithParamInterface<Damage> {
protected:
    SessionPtr storeNight() {
        auto night = SleepSession::create();
        for (int i = 0; i < 13; ++i)
            night->addSegment(std::make_shared<SleepSegment>(5.0 * i, SnoreLevel::loud,
                                                             BreathLabel::normal, 50.f));
        context().insert(night);
        EXPECT_TRUE(context().save());
        return night;
    }
};

TEST_P(StoreDamage, NightIsReportedDamagedNeverAsDataAndTheBlockIsKept) {
    const QString id = storeNight()->idString();
    container_.reset();
    const Damage& d = GetParam();
    if (d.change) {
        const QByteArray changed = d.change(storedBlock(path()));
        rawSql(path(), "UPDATE segment_blocks SET data = ?1", &changed);
    } else {
        rawSql(path(), d.sql);
    }
    const QByteArray damaged = storedBlock(path());
    reopen();
    const SessionPtr night = sessions().front();
    EXPECT_TRUE(night->damage().contains(id)) << night->damage().toStdString();
    EXPECT_TRUE(night->damage().contains(QLatin1String(d.reason))) << night->damage().toStdString();
    EXPECT_TRUE(night->segments().empty());
    EXPECT_TRUE(context().lastError().contains(id));

    // Editing the night's own fields never writes over what is left of its segments.
    night->setNotes(QStringLiteral("edited"));
    ASSERT_TRUE(context().save());
    reopen();
    EXPECT_EQ(storedBlock(path()), damaged);
    EXPECT_FALSE(sessions().front()->damage().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, StoreDamage,
    ::testing::Values(
        // Inside the start times: the block still decodes, only the checksum tells.
        Damage{"FlippedByte", [](QByteArray b) { b[b.size() - 100] = char(b[b.size() - 100] ^ 0x40); return b; }, nullptr, "checksum"},
        Damage{"CutShort", [](QByteArray b) { return b.left(b.size() / 2); }, nullptr, "checksum"},
        Damage{"Emptied", [](QByteArray) { return QByteArray(""); }, nullptr, "checksum"},
        Damage{"CutWithoutChecksum", nullptr,
               "UPDATE segment_blocks SET data = substr(data, 1, 40), checksum = NULL", "cut short"},
        Damage{"CountDisagrees", nullptr, "UPDATE segment_blocks SET segment_count = 12", "not the 12"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreDamage, BlockWithoutChecksumReadsAndAnOlderStoreIsMigrated) {
    const SessionPtr night = storeNight();
    const QUuid id = night->id();
    container_.reset();
    // The store as the first schema wrote it: no checksum column.
    rawSql(path(), "ALTER TABLE segment_blocks DROP COLUMN checksum");
    rawSql(path(), "PRAGMA user_version = 1");
    reopen();
    const SessionPtr again = sessions().front();
    EXPECT_EQ(again->id(), id);
    EXPECT_TRUE(again->damage().isEmpty());
    EXPECT_EQ(again->segments().size(), 13u);

    // Rewritten by a save, the block gets its checksum, so later damage is seen.
    again->addSegment(std::make_shared<SleepSegment>(65.0, SnoreLevel::quiet, BreathLabel::low, 30.f));
    ASSERT_TRUE(context().save());
    container_.reset();
    QByteArray block = storedBlock(path());
    block[block.size() - 30] = char(block[block.size() - 30] ^ 1);
    rawSql(path(), "UPDATE segment_blocks SET data = ?1", &block);
    reopen();
    EXPECT_FALSE(sessions().front()->damage().isEmpty());
}

TEST(SegmentBlock, BytesLeftOverMakeABlockMalformed) {
    const std::vector<SegmentPtr> segments{
        std::make_shared<SleepSegment>(0.0, SnoreLevel::loud, BreathLabel::low, 40.f)};
    const QByteArray block = encodeSegments(segments);
    ASSERT_TRUE(decodeSegments(block));
    EXPECT_FALSE(decodeSegments(block + '\0'));
    QString damage;
    EXPECT_TRUE(decodeStoredBlock(block, 1, segmentBlockChecksum(block), &damage));
    EXPECT_TRUE(decodeStoredBlock(block, 1, std::nullopt, &damage));
    EXPECT_FALSE(decodeStoredBlock(block, 1, segmentBlockChecksum(block) + 1, &damage));
}

} // namespace
