/*
 * Compares a classifier that works ahead of its owner with the same classifier called directly. A
 * generated signal goes in twice: feed hands samples over early, and push later passes the same
 * samples and collects the results due at that point. The first test does this across two threads
 * with one list of results per buffer, so both the values and the buffer they arrive in are
 * checked. The second stays on one thread and follows the states around reset: not started,
 * stopped by too many unread blocks, and started again.
 */
#include "services/ReadAheadClassifier.h"
#include "services/SnoringClassifier.h"
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

namespace {
// Silence, breathy noise and a loud buzzing stretch, so results of several kinds come out.
std::vector<float> mixedSignal(double rate, double seconds) {
    // The fixed seed repeats the same noise on each run, so a difference between two results
    // cannot come from the input.
    std::mt19937 rng(9);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::vector<float> x(std::size_t(rate * seconds));
    for (std::size_t i = 0; i < x.size(); ++i) {
        // From 10 s on, the fraction of t gates the 90 Hz tone: at 12.3 s it sounds, at 12.7 s
        // only the noise is left.
        const double t = double(i) / rate;
        if (t < 4)
            x[i] = 0;
        else if (t < 10)
            x[i] = 0.01f * gauss(rng);
        else
            x[i] = float(0.3 * std::sin(2 * std::numbers::pi * 90 * t) * (t - std::floor(t) < 0.4)) + 0.02f * gauss(rng);
    }
    return x;
}

using PerBuffer = std::vector<std::vector<ClassifierResult>>;

// The size checks come before the indexing they protect. A failed ASSERT leaves only this helper,
// not the calling test.
void expectSame(const PerBuffer& a, const PerBuffer& b) {
    ASSERT_EQ(a.size(), b.size());
    int results = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "buffer " << i;
        for (std::size_t r = 0; r < a[i].size(); ++r, ++results) {
            ASSERT_EQ(a[i][r].count, b[i][r].count);
            for (int k = 0; k < a[i][r].count; ++k) {
                EXPECT_EQ(a[i][r].items[std::size_t(k)].label, b[i][r].items[std::size_t(k)].label);
                EXPECT_EQ(a[i][r].items[std::size_t(k)].confidence, b[i][r].items[std::size_t(k)].confidence);
            }
        }
    }
    // Without this, two runs that gave no results would count as equal.
    EXPECT_GT(results, 10);
}
} // namespace

// Fed on another thread while the owner takes results buffer by buffer, the owner gets exactly
// what the classifier gives inline, at the same buffers.
TEST(ReadAheadClassifierTest, HandsBackTheInlineResultsBufferForBuffer) {
    const double rate = 22050;
    const std::vector<float> x = mixedSignal(rate, 20);
    const std::size_t buffer = 4096;

    SnoringClassifier inline_;
    ASSERT_TRUE(inline_.reset(rate));
    PerBuffer expected;
    // 441000 samples make 107 full buffers and a last one of 2728, hence the min when the length
    // is passed.
    for (std::size_t at = 0; at < x.size(); at += buffer) {
        // A buffer without results still gets its empty list, so index i means the same buffer in
        // both runs.
        expected.emplace_back();
        inline_.push(x.data() + at, int(std::min(buffer, x.size() - at)), expected.back());
    }

    ReadAheadClassifier ahead(std::make_unique<SnoringClassifier>());
    ASSERT_TRUE(ahead.reset(rate));
    std::atomic<std::size_t> fedUpTo{0};
    std::thread reader([&] {
        for (std::size_t at = 0; at < x.size(); at += buffer) {
            ahead.feed(x.data() + at, std::min(buffer, x.size() - at));
            // The release store pairs with the acquire load below: once the owner sees the new
            // value, the feed of that buffer has finished. The last value passes the end of x,
            // which is harmless because it is only compared.
            fedUpTo.store(at + buffer, std::memory_order_release);
        }
    });
    PerBuffer got;
    for (std::size_t at = 0; at < x.size(); at += buffer) {
        while (fedUpTo.load(std::memory_order_acquire) <= at) // the input hands a buffer over once fed
            std::this_thread::yield();
        got.emplace_back();
        ahead.push(x.data() + at, int(std::min(buffer, x.size() - at)), got.back());
    }
    reader.join();
    expectSame(expected, got);
}

TEST(ReadAheadClassifierTest, ResetStartsOverAndAnUnreadQueueStopsTheWork) {
    ReadAheadClassifier ahead(std::make_unique<SnoringClassifier>());
    EXPECT_FALSE(ahead.reset(0)) << "the inner classifier's verdict on the rate";
    const std::vector<float> loud = mixedSignal(16000, 20);
    std::vector<ClassifierResult> out;
    ahead.feed(loud.data(), loud.size()); // not started: nothing is kept
    ahead.push(loud.data(), int(loud.size()), out);
    EXPECT_TRUE(out.empty());

    ASSERT_TRUE(ahead.reset(16000));
    const std::vector<float> quiet(64, 0.0f);
    // Feeds one block more than kMaxPending with no push in between, which is what stops the work.
    for (std::size_t i = 0; i <= ReadAheadClassifier::kMaxPending; ++i)
        ahead.feed(quiet.data(), quiet.size());
    ahead.push(quiet.data(), int(quiet.size()), out);
    ahead.feed(loud.data(), loud.size());
    ahead.push(loud.data(), int(loud.size()), out);
    EXPECT_TRUE(out.empty()) << "nobody took results, so the classifier stopped until the next reset";

    ASSERT_TRUE(ahead.reset(16000));
    ahead.feed(loud.data(), loud.size());
    ahead.push(loud.data(), int(loud.size()), out);
    // The next window would end at 21 s, past the 20 s of input. out was empty until the last
    // push, so the count belongs to that push alone.
    EXPECT_EQ(out.size(), 12u) << "windows ending every 1.5 s from 3 s to 19.5 s";
}
