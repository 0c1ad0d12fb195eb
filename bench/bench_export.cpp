// Export and backup at the scale of a heavy user: the all-nights CSV of ten years of nights, and
// a JSON backup of 1,000 nights of 8 hours (5.76 million segments) written and imported again.
// Peak memory is the maximum resident set of each phase (and of the whole process), reported as
// counters with the wall and CPU time of each phase: the machine may be shared.
#include "ProcStatus.h"
#include "models/AppSettings.h"
#include "models/ModelContainer.h"
#include "services/ExportService.h"
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <chrono>
#include <cstdio>

namespace {
constexpr int kNights = 1000;
constexpr int kSegmentsPerNight = 5760;
constexpr int kNightsPerSave = 25;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The peak of one phase: Linux lets a process reset its resident high-water mark (VmHWM) by
// writing 5 to /proc/self/clear_refs. Where that fails the phase figure is the process peak.
void resetPhasePeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double phasePeakMegabytes() {
    const long kilobytes = procStatusKiB("VmHWM");
    return kilobytes < 0 ? peakMegabytes() : double(kilobytes) / 1024.0;
}

SessionPtr syntheticNight(int index, int segments) {
    SleepSessionFields f;
    f.startDate = QDateTime(QDate(2020, 1, 1), QTime(22, 0), Qt::UTC).addDays(index);
    f.endDate = f.startDate.addSecs(8 * 3600);
    f.snoreScore = float(index % 97) + 0.3f;
    f.breathFlowScore = 91.6f;
    f.bdi = 3.27f;
    f.breathingRate = 14;
    f.restRating = index % 6;
    f.notes = QStringLiteral("night %1, fine").arg(index);
    f.factorIDs = {QStringLiteral("alcohol")};
    auto night = SleepSession::create(f);
    for (int s = 0; s < segments; ++s)
        night->addSegment(std::make_shared<SleepSegment>(
            s * 5.0, SnoreLevel(s % 6), BreathLabel(s % 3), 30.f + float(s % 400) / 8.f));
    return night;
}

void BM_AllSessionsCsv(benchmark::State& state) {
    QTemporaryDir dir;
    AppSettings settings(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat));
    ExportService service(settings, nullptr, dir.path());
    std::vector<SessionPtr> nights;
    for (int i = 0; i < 3650; ++i)
        nights.push_back(syntheticNight(i, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(service.exportAllSessionsToCSV(nights));
}
BENCHMARK(BM_AllSessionsCsv)->Unit(benchmark::kMillisecond);

void BM_BackupExportImport(benchmark::State& state) {
    QTemporaryDir dir;
    AppSettings settings(std::make_unique<QSettings>(dir.filePath("s.ini"), QSettings::IniFormat));
    auto source = ModelContainer::open(dir.filePath("source.store"));
    for (int i = 0; i < kNights; ++i) {
        source->mainContext().insert(syntheticNight(i, kSegmentsPerNight));
        if ((i + 1) % kNightsPerSave == 0)
            source->mainContext().save();
    }
    state.counters["setup_peak_MB"] = peakMegabytes();
    ExportService service(settings, &source->mainContext(), dir.path());
    for (auto _ : state) {
        resetPhasePeak();
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto file = service.exportFullBackup();
        const auto exported = std::chrono::steady_clock::now();
        const double cpuExported = cpuSeconds();
        state.counters["export_s"] = std::chrono::duration<double>(exported - start).count();
        state.counters["export_cpu_s"] = cpuExported - cpuStart;
        state.counters["export_peak_MB"] = phasePeakMegabytes();
        state.counters["file_MB"] = file ? double(QFileInfo(*file).size()) / 1048576.0 : -1;

        resetPhasePeak();
        auto target = ModelContainer::open(dir.filePath("target.store"));
        const bool ok = file && service.importFullBackup(*file, target->mainContext(), settings);
        state.counters["import_s"] =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - exported).count();
        state.counters["import_cpu_s"] = cpuSeconds() - cpuExported;
        state.counters["import_peak_MB"] = phasePeakMegabytes();
        state.counters["process_peak_MB"] = peakMegabytes();
        state.counters["imported_nights"] =
            ok ? double(target->mainContext().fetchCount<SleepSession>().value_or(-1)) : -1;
    }
}
BENCHMARK(BM_BackupExportImport)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
