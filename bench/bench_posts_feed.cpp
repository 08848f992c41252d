// Reading a posts feed is linear in the number of posts: a site that ignores
// per_page and sends a million posts (15 MB, under the answer's size cap)
// costs ten times what 100,000 posts cost, and the list keeps the first
// kMaxListedPosts of them. The baseline is a bare JSON parse of the same
// body, measured in the same run: the ratio of the two is the figure to
// watch, and the complexity fit over 10^5 .. 10^6 posts should say O(N).
#include "core/site/wp_posts_feed.h"

#include <QByteArray>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace kestrova;

namespace {

QByteArray feedOf(int64_t count)
{
    QByteArray body = "[";
    body.reserve(count * 16 + 2);
    for (int64_t i = 0; i < count; ++i) {
        if (i)
            body += ',';
        body += R"({"slug":"p)" + QByteArray::number(i) + "\"}";
    }
    return body + "]";
}

void BM_BareJsonParse(benchmark::State& state)
{
    const QByteArray body = feedOf(state.range(0));
    for (auto _ : state) {
        nlohmann::json doc = nlohmann::json::parse(body.begin(), body.end());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.SetComplexityN(state.range(0));
}

void BM_ParsePostsFeed(benchmark::State& state)
{
    const QByteArray body = feedOf(state.range(0));
    for (auto _ : state) {
        qsizetype omitted = 0;
        QList<WpPost> posts = parseWpPostsBody(body, QStringLiteral("application/json"), &omitted);
        if (posts.size() != kMaxListedPosts || omitted != state.range(0) - kMaxListedPosts)
            state.SkipWithError("the feed was not cut to the cap");
        benchmark::DoNotOptimize(posts);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * body.size());
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_BareJsonParse)->Arg(100000)->Arg(400000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ParsePostsFeed)->Arg(100000)->Arg(400000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
