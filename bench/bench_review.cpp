// Review screens over a store of ten years of nights (3,650): the history list with its month
// sections, one search keystroke, the all-time trends with 20 factor/remedy ids, and opening one
// full night (5,760 segments, 200 clips) in the results controller.
#include "models/ModelContainer.h"
#include "viewmodels/HistoryViewModel.h"
#include "viewmodels/ResultsViewModel.h"
#include "viewmodels/TrendsViewModel.h"
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
// Times the view models behind the history, trends and results screens, and the store fetches
// beneath them, on one shared seeded store. Before running the benchmarks, main calls store()
// once, which builds ten years of nights from a fixed seed, so seeding is in no figure. Each
// benchmark then takes the same Store and works through its main context; those with a view model
// also give it a ManualScheduler set to the store's own `now`. What is built inside a timing loop
// is measured with its destruction, what is built before it is not.
constexpr int kNights = 3650;
const QStringList kFactors = {"congestion", "alcohol", "tired",  "exercise", "overate",
                              "antihistamine", "stress", "back_sleep", "cold", "allergy"};
const QStringList kRemedies = {"nasal_strip", "positional_pillow", "cpap", "nasal_dilator",
                               "mouthguard", "humidifier", "side_sleep", "throat_exercise",
                               "weight_loss", "nasal_spray"};
const QStringList kWords = {"Храп", "wine", "late dinner", "спал хорошо", "cold room", "кашель"};

// Takes each id with a chance of one in four, so ten ids give 2.5 on average and an empty list is
// possible. The order of `from` is kept.
QStringList pick(QRandomGenerator& rng, const QStringList& from) {
    QStringList chosen;
    for (const QString& id : from)
        if (rng.bounded(4) == 0)
            chosen.append(id);
    return chosen;
}

// 5,760 segments of 5 s make 28,800 s, the 8 hours between the start and end dates set in Store.
// Clip offsets are drawn at random from the same span, so the clips are added out of time order
// and sortedAudioSamples() has something to sort.
void addFullNight(const SessionPtr& night, QRandomGenerator& rng) {
    for (int i = 0; i < 5760; ++i)
        night->addSegment(std::make_shared<SleepSegment>(
            i * 5.0, SnoreLevel(rng.bounded(6)), BreathLabel(rng.bounded(3)), float(rng.bounded(70))));
    for (int i = 0; i < 200; ++i)
        night->addAudioSample(std::make_shared<AudioSample>(
            rng.bounded(28800), 5.f, QString("AudioSessions/x/%1.m4a").arg(i), SnoreLevel::loud));
}

// The directory is declared before the container, so it is destroyed after it: the store is closed
// before its files are removed.
struct Store {
    QTemporaryDir dir;
    std::unique_ptr<ModelContainer> container;
    // A fixed date, not the current one, keeps the nights and their split into months the same on
    // every run.
    QDateTime now = QDateTime(QDate(2025, 3, 20), QTime(9, 0));
    QUuid fullNightId;

    Store() {
        container = ModelContainer::open(dir.filePath("bench.store"));
        QRandomGenerator rng(7);
        auto& context = container->mainContext();
        for (int i = 0; i < kNights; ++i) {
            SleepSessionFields f;
            // Nights are inserted oldest first. For the last one, i = 3649, this gives 19 March
            // 09:00 less 10 hours, so it runs from 18 March 23:00 to 19 March 07:00, before `now`.
            f.startDate = now.addDays(-kNights + i).addSecs(-10 * 3600);
            f.endDate = f.startDate.addSecs(8 * 3600);
            f.snoreScore = float(rng.bounded(150));
            f.breathFlowScore = float(60 + rng.bounded(40));
            // About two nights in three get a rating; the others keep the field's default.
            if (rng.bounded(3))
                f.restRating = rng.bounded(6);
            if (rng.bounded(2))
                f.notes = kWords[rng.bounded(kWords.size())] + " " + kWords[rng.bounded(kWords.size())];
            f.factorIDs = pick(rng, kFactors);
            f.remedyIDs = pick(rng, kRemedies);
            auto night = SleepSession::create(f);
            // Only the newest night gets segments and clips. Its id is kept for the two benchmarks
            // that open a single night.
            if (i == kNights - 1) {
                addFullNight(night, rng);
                fullNightId = night->id();
            }
            context.insert(night);
        }
        // One save covers all the nights. A failure ends the process, as figures over a partly
        // filled store would mean nothing.
        if (!context.save())
            qFatal("bench store: %s", qPrintable(context.lastError()));
    }
};

Store& store() {
    static Store instance;
    return instance;
}

// The store's own share of the figures below: one fetch of every night, nothing held between rounds.
void BM_StoreFetchAllNights(benchmark::State& state) {
    auto& s = store();
    for (auto _ : state) {
        auto all = s.container->mainContext().fetchSessions(SortOrder::startDateDescending);
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_StoreFetchAllNights)->Unit(benchmark::kMillisecond);

void BM_HistoryFetchAndMonthSections(benchmark::State& state) {
    auto& s = store();
    ManualScheduler clock(s.now);
    for (auto _ : state) {
        HistoryViewModel vm(clock, {}); // fresh each time: nothing held from the last round
        vm.setModelContext(&s.container->mainContext());
        vm.fetchSessions();
        auto sections = vm.sessionsByMonth();
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(BM_HistoryFetchAndMonthSections)->Unit(benchmark::kMillisecond);

// The history tab shown again: its list still holds the nights it fetched last time.
void BM_HistoryRefetchWhileHeld(benchmark::State& state) {
    auto& s = store();
    ManualScheduler clock(s.now);
    HistoryViewModel vm(clock, {});
    vm.setModelContext(&s.container->mainContext());
    vm.fetchSessions();
    for (auto _ : state) {
        vm.fetchSessions();
        auto sections = vm.sessionsByMonth();
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(BM_HistoryRefetchWhileHeld)->Unit(benchmark::kMillisecond);

void BM_HistorySearchKeystroke(benchmark::State& state) {
    auto& s = store();
    ManualScheduler clock(s.now);
    HistoryViewModel vm(clock, {});
    vm.setModelContext(&s.container->mainContext());
    vm.fetchSessions();
    // The first four grow towards a word the seeded notes hold with a capital letter; the last two
    // resemble remedy ids, one in upper case and one with an underscore. Each text differs from
    // the one before, also when the list wraps round, so every round changes the search.
    const QStringList keystrokes = {"х", "хр", "хра", "храп", "NASAL", "nasal_s"};
    int i = 0;
    for (auto _ : state) {
        vm.setSearchText(keystrokes[i++ % keystrokes.size()]);
        auto sections = vm.sessionsByMonth();
        benchmark::DoNotOptimize(sections);
    }
}
BENCHMARK(BM_HistorySearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_TrendsAllTime(benchmark::State& state) {
    auto& s = store();
    ManualScheduler clock(s.now);
    for (auto _ : state) {
        TrendsViewModel vm(clock);
        vm.setModelContext(&s.container->mainContext());
        vm.setSelectedTimeRange(TimeRange::allTime);
        vm.fetchSessions();
        benchmark::DoNotOptimize(vm.snoreScoreChange());
        benchmark::DoNotOptimize(vm.averageRestRating());
    }
}
BENCHMARK(BM_TrendsAllTime)->Unit(benchmark::kMillisecond);

// Refuses every player, so opening a night needs no audio output. The message is written without a
// check, so callers must pass a valid `error`.
class NoPlayers : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create(const QString&, QString* error) override {
        *error = "no output";
        return nullptr;
    }
};

// What opening a night's results, CSV or report reads of the store: its own row, not every night's.
void BM_FetchOneNightById(benchmark::State& state) {
    auto& s = store();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.container->mainContext().fetchSession(s.fullNightId));
}
BENCHMARK(BM_FetchOneNightById)->Unit(benchmark::kMillisecond);

void BM_OpenNightResults(benchmark::State& state) {
    auto& s = store();
    ManualScheduler clock(s.now);
    NoPlayers players;
    for (auto _ : state) {
        state.PauseTiming();
        // The night is fetched anew for each round with the clock stopped, so that a round does
        // not reuse segments loaded by the previous one. The inner scope releases the other nights
        // before timing resumes.
        SessionPtr night;
        {
            // The night as the history hands it over: fetched, its segments still on disk.
            auto all = s.container->mainContext().fetchSessions().value_or(std::vector<SessionPtr>{});
            for (const auto& n : all)
                if (n->id() == s.fullNightId)
                    night = n;
        }
        state.ResumeTiming();
        ResultsViewModel vm({players, clock, NightMetricFunctions::engine(), {}});
        vm.setup(night, &s.container->mainContext());
        benchmark::DoNotOptimize(vm.snoreLevelBreakdown());
        benchmark::DoNotOptimize(vm.sortedAudioSamples());
        benchmark::DoNotOptimize(vm.segmentsVariant());
    }
}
BENCHMARK(BM_OpenNightResults)->Unit(benchmark::kMillisecond);
} // namespace

// Written out instead of using BENCHMARK_MAIN because the application object and the seeded store
// must exist before the first benchmark. Test mode comes first and keeps standard paths away from
// the user's own data.
int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    store();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
