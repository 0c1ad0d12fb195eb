// Record store at full size: 3,650 nights of 8 hours (5,760 segments each, 21 million segments)
// with a few clips each. The database is built once (it takes minutes) and cached next to this
// executable in bench-data/; delete that folder to rebuild it.
#include "models/ModelContainer.h"
#include "QtBenchmarkMain.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
// Times opening, listing, reading, saving and deleting against a ten-year record store, then
// reports its size on disk. The benchmarks share one open container from sharedStore(), which
// builds the database first if the cached file is absent. The ones that add a night also remove it
// again, so the store keeps its size from one iteration to the next.
constexpr int kNights = 3650;
constexpr int kSegmentsPerNight = 5760;
constexpr int kClipsPerNight = 5;

// applicationDirPath() needs a live QCoreApplication, so this is called from benchmark bodies and
// the helpers they reach, not from a static initializer.
QString storePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("bench-data/store-3650.store");
}

// Builds a night purely from its arguments, so a rebuilt store gets the same scores, levels and
// times. Only records are made: the clip paths name files that are not written.
SessionPtr makeNight(int day, int clips) {
    SleepSessionFields f;
    f.startDate = QDateTime(QDate(2015, 1, 1), QTime(23, 0), Qt::UTC).addDays(day);
    f.endDate = f.startDate.addSecs(8 * 3600);
    f.snoreScore = float(day % 120);
    f.factorIDs = {"alcohol", "tired"};
    auto night = SleepSession::create(f);
    const auto levels = allCases<SnoreLevel>();
    const auto labels = allCases<BreathLabel>();
    for (int i = 0; i < kSegmentsPerNight; ++i) {
        // The level holds for 7 segments (35 s) and then moves on, with the day shifting the
        // starting point. On day 3, segment 20 gives 20 / 7 + 3 = 5, the sixth level.
        const auto level = levels[std::size_t((i / 7 + day) % 6)];
        // The offset adds at most 16 * 0.0123 = 0.197 s, so times are not exact multiples of 5 yet
        // still increase. The last value runs from -60 to about -27.
        night->addSegment(std::make_shared<SleepSegment>(i * 5.0 + 0.0123 * (i % 17), level,
                                                         labels[std::size_t(i % 3)],
                                                         -60.0f + float(i % 90) * 0.37f));
    }
    // At 571 s apart even 50 clips fit the night: the last starts at 49 * 571 = 27,979 s of
    // 28,800.
    for (int c = 0; c < clips; ++c)
        night->addAudioSample(std::make_shared<AudioSample>(
            c * 571.0, 5.0f, QStringLiteral("AudioSessions/%1/snore_%2.m4a").arg(night->idString()).arg(c),
            SnoreLevel::loud));
    return night;
}

// Builds under a ".partial" name and renames at the end, so an interrupted build is never taken
// for a finished store by the exists() check in sharedStore().
bool buildStore(const QString& path) {
    std::fprintf(stderr, "Building %d nights in %s (once)...\n", kNights, qPrintable(path));
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString partial = path + ".partial";
    // An earlier interrupted build can leave the database and its SQLite side files behind;
    // starting on top of them would mix old nights with new ones.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(partial + suffix);
    {
        QString error;
        auto container = ModelContainer::open(partial, &error);
        if (!container) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        seedDefaultData(container->mainContext());
        for (int day = 0; day < kNights; ++day) {
            container->mainContext().insert(makeNight(day, kClipsPerNight));
            // Saving every 50 nights keeps at most 50 * 5,760 = 288,000 new segments pending at
            // once.
            if ((day + 1) % 50 == 0 && !container->mainContext().save())
                return false;
        }
        if (!container->mainContext().save())
            return false;
    } // closing checkpoints the log into the file
    // Only the main file is moved, so the container must already be closed here. QFile::rename
    // does not overwrite, which is fine as the caller builds only when the target is absent.
    return QFile::rename(partial, path);
}

ModelContainer& sharedStore() {
    // A function-local static: the first caller pays for the build or the open, later ones get the
    // same container. Benchmarks therefore call this before their timed loop.
    static std::unique_ptr<ModelContainer> container = [] {
        if (!QFile::exists(storePath()) && !buildStore(storePath()))
            std::abort();
        return ModelContainer::open(storePath());
    }();
    return *container;
}

void BM_OpenAndSeedCheck(benchmark::State& state) {
    sharedStore(); // built before timing
    for (auto _ : state) {
        // A second container on the same file, opened while the shared one stays open. It goes out
        // of scope inside the loop, so closing it is timed too.
        auto container = ModelContainer::open(storePath());
        seedDefaultData(container->mainContext());
        benchmark::DoNotOptimize(container.get());
    }
}

void BM_FetchAllNightsByStartDate(benchmark::State& state) {
    auto& context = sharedStore().mainContext();
    for (auto _ : state) {
        auto nights = context.fetchSessions(SortOrder::startDateDescending);
        if (!nights || nights->size() < std::size_t(kNights))
            state.SkipWithError("fetch failed");
    }
}

void BM_ReadOneNightSegments(benchmark::State& state) {
    auto nights = *sharedStore().mainContext().fetchSessions(SortOrder::none);
    std::size_t next = 0;
    for (auto _ : state) {
        // Each iteration moves to another night; with 500 iterations and at least 3,650 nights,
        // none is read twice in a run.
        const auto& segments = nights[next++ % nights.size()]->segments();
        if (segments.size() != std::size_t(kSegmentsPerNight))
            state.SkipWithError("wrong segment count");
    }
}

void BM_SaveFinishedNight(benchmark::State& state) {
    auto& context = sharedStore().mainContext();
    for (auto _ : state) {
        state.PauseTiming();
        // Dated after the stored nights, and with 50 clips instead of their 5. Building it is kept
        // out of the timing.
        auto night = makeNight(kNights + 1, 50);
        state.ResumeTiming();
        context.insert(night);
        if (!context.save())
            state.SkipWithError("save failed");
        // Undoes the save off the clock, so the next iteration starts from the same number of
        // nights.
        state.PauseTiming();
        context.remove(night);
        context.save();
        state.ResumeTiming();
    }
}

void BM_DeleteNightWithCascade(benchmark::State& state) {
    auto& context = sharedStore().mainContext();
    for (auto _ : state) {
        state.PauseTiming();
        auto night = makeNight(kNights + 2, kClipsPerNight);
        context.insert(night);
        // Saved before the clock resumes, so the timed part deletes a night that is already
        // stored, not a pending insert.
        context.save();
        state.ResumeTiming();
        context.remove(night);
        if (!context.save())
            state.SkipWithError("delete failed");
    }
}

void BM_DatabaseSize(benchmark::State& state) {
    auto& context = sharedStore().mainContext();
    qint64 segments = 0;
    for (auto _ : state)
        segments = context.fetchCount<SleepSegment>().value_or(0);
    // Pages not yet checkpointed live in the -wal file, so both sizes count; QFileInfo gives 0
    // when that file does not exist.
    const qint64 bytes = QFileInfo(storePath()).size() + QFileInfo(storePath() + "-wal").size();
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["segments"] = double(segments);
    state.counters["bytes_per_segment"] = segments ? double(bytes) / double(segments) : 0;
}
} // namespace

// Fixed iteration counts replace the library's own search for a count, which would repeat these
// slow bodies an unpredictable number of times.
BENCHMARK(BM_OpenAndSeedCheck)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FetchAllNightsByStartDate)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReadOneNightSegments)->Unit(benchmark::kMillisecond)->Iterations(500);
BENCHMARK(BM_SaveFinishedNight)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DeleteNightWithCascade)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DatabaseSize)->Iterations(1);

DORMIVOX_QT_BENCHMARK_MAIN()
