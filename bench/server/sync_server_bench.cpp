// Speed of the sync server over HTTPS on loopback, measured the way the app uses it: one new TLS
// connection per request, signed bodies.
//   BM_PushTenThousandRecords: one sync that sends 10,000 new entries (target: at most 300 ms).
//   BM_PullTenThousandRecords: a new device receiving 10,000 entries in one reply.
//   BM_SmallSyncs: small syncs from 8 concurrent devices (target: 200 per second sustained).
#include "http_server.h"
#include "sqlite_sync_store.h"
#include "sync_service.h"
#include "sync_test_client.h"

#include "crypto.h"
#include "platform/heap_tuning.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

using namespace kelmora::server;
using namespace kelmora::servertest;

namespace {

const char *const kSalt = "c2FsdHNhbHRzYWx0c2FsdA==";
const char *const kHash = "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g=";
constexpr int kSmallSyncThreads = 8;

// An encrypted field as long as the app's for a short text: nonce, ciphertext and tag in Base64.
std::string field(const std::string &seed)
{
    return base64Encode(sha256(seed).substr(0, 12)) + ":" + base64Encode(sha256(seed + "c")) + ":" +
           base64Encode(sha256(seed + "t").substr(0, 16));
}

// The server writes its log from its worker threads while a benchmark reads it.
class LockedLog : public std::stringbuf
{
public:
    std::string snapshot()
    {
        std::lock_guard lock(m_mutex);
        return str();
    }

protected:
    std::streamsize xsputn(const char *s, std::streamsize n) override
    {
        std::lock_guard lock(m_mutex);
        return std::stringbuf::xsputn(s, n);
    }
    int_type overflow(int_type c) override
    {
        std::lock_guard lock(m_mutex);
        return std::stringbuf::overflow(c);
    }

private:
    // xsputn may call overflow on the same thread.
    std::recursive_mutex m_mutex;
};

struct Fixture
{
    TempDir dir;
    // The server's own log: its lines carry how long each request took inside the server.
    LockedLog logBuffer;
    std::ostream log{&logBuffer};
    std::unique_ptr<SqliteSyncStore> store;
    std::unique_ptr<SyncService> service;
    std::unique_ptr<HttpServer> server;
    std::thread thread;
    int port = 0;
    std::string token;
    std::string smallToken; // the small syncs' own account, so that they never pull the big batches
    int64_t accountId = 0;
    int batch = 0;

    Fixture()
    {
        makeTestCa(dir.path());
        store = std::make_unique<SqliteSyncStore>(dir.path() + "/bench.db");
        service = std::make_unique<SyncService>(*store, SyncService::Options{});
        HttpServer::Options options;
        options.port = 0;
        options.certPath = dir.path() + "/server.pem";
        options.keyPath = dir.path() + "/server.key";
        server = std::make_unique<HttpServer>(*service, options, log);
        port = server->bind();
        thread = std::thread([this] { server->run(); });
        token = newApiToken();
        accountId = store->createAccount("bench", tokenHash(token));
        smallToken = newApiToken();
        const int64_t small = store->createAccount("small", tokenHash(smallToken));
        for (int i = 0; i < kSmallSyncThreads; ++i) {
            (void)store->registerDevice(small,
                                        {"small-" + std::to_string(i), kSalt, kHash, "small", "Linux"});
        }
    }
    ~Fixture()
    {
        server->stop();
        thread.join();
    }

    SyncClient client() const { return SyncClient(port, dir.path() + "/ca.pem"); }

    std::string registered(const std::string &deviceId) const
    {
        const Reply r = client().registerDevice(token, deviceId, kSalt, kHash);
        if (r.status != 200) {
            throw std::runtime_error("registration failed: " + r.body + r.transportError);
        }
        return deviceId;
    }

    Json entries(int count)
    {
        ++batch;
        Json list = Json::array();
        const std::string stamp = appTimestamp(nowMicros());
        for (int i = 0; i < count; ++i) {
            const std::string uuid = "b" + std::to_string(batch) + "-" + std::to_string(i);
            Json e = entryChange(uuid, field(uuid + "s"), stamp);
            e["username"] = field(uuid + "u");
            e["password"] = field(uuid + "p");
            list.push_back(std::move(e));
        }
        return list;
    }
};

Fixture *g_fixture = nullptr;

// Median of the durations in the server's log lines for this path, from the given offset on.
double medianServerMs(const std::string &log, size_t from, const std::string &path)
{
    std::vector<double> values;
    std::istringstream in(log.substr(from));
    std::string line;
    while (std::getline(in, line)) {
        if (line.find(" " + path + " 200 ") == std::string::npos) {
            continue;
        }
        const auto space = line.rfind(' ');
        values.push_back(std::atof(line.c_str() + space + 1));
    }
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU time of the whole process (client threads and the in-process server together). On a shared
// machine this says more than wall time: with the cores to itself, a request cannot take less.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_PushTenThousandRecords(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    const std::string device = f.registered("push-device");
    const SyncClient client = f.client();
    double cpu = 0;
    const size_t logStart = f.logBuffer.snapshot().size();
    for (auto _ : state) {
        state.PauseTiming();
        const Json entries = f.entries(10'000);
        state.ResumeTiming();
        const double before = processCpuMs();
        const Reply r = client.sync(f.token, device, appTimestamp(nowMicros()), entries, Json::array());
        cpu += processCpuMs() - before;
        if (r.status != 200) {
            state.SkipWithError("sync failed");
            break;
        }
    }
    state.counters["process_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["server_ms"] = medianServerMs(f.logBuffer.snapshot(), logStart, "/kelmora/api/sync");
}
BENCHMARK(BM_PushTenThousandRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);

void BM_PullTenThousandRecords(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    // A separate account holding exactly 10,000 entries, made once for all repetitions.
    static const std::string token = [&f] {
        std::string t = newApiToken();
        const int64_t account = f.store->createAccount("pull", tokenHash(t));
        (void)f.store->registerDevice(account, {"pull-source", kSalt, kHash, "source", "Linux"});
        (void)f.store->registerDevice(account, {"pull-target", kSalt, kHash, "target", "Linux"});
        const Reply seed =
            f.client().sync(t, "pull-source", appTimestamp(nowMicros()), f.entries(10'000), Json::array());
        if (seed.status != 200) {
            throw std::runtime_error("seeding failed: " + seed.body);
        }
        return t;
    }();
    const SyncClient client = f.client();
    for (auto _ : state) {
        const Reply r =
            client.sync(token, "pull-target", "1970-01-01T00:00:00.000Z", Json::array(), Json::array());
        if (r.status != 200 || r.body.size() < 10'000 * 100) {
            state.SkipWithError("pull failed");
            break;
        }
    }
}
BENCHMARK(BM_PullTenThousandRecords)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3)
    ->Repetitions(5);

void BM_SmallSyncs(benchmark::State &state)
{
    Fixture &f = *g_fixture;
    const std::string device = "small-" + std::to_string(state.thread_index());
    const SyncClient client = f.client();
    std::string position = "1970-01-01T00:00:00.000Z";
    int n = 0;
    const double before = state.thread_index() == 0 ? processCpuMs() : 0;
    for (auto _ : state) {
        const Json entries = Json::array(
            {entryChange(device + "-" + std::to_string(n++), field(device), appTimestamp(nowMicros()))});
        const Reply r = client.sync(f.smallToken, device, position, entries, Json::array());
        if (r.status != 200) {
            static std::string why;
            why = "sync failed: " + std::to_string(r.status) + " " + r.body + r.transportError;
            state.SkipWithError(why.c_str());
            break;
        }
        position = r.json()["new_sync_timestamp"];
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // All threads' syncs share the process; thread 0's count stands for each of them.
        state.counters["process_cpu_ms_per_sync"] =
            (processCpuMs() - before) / static_cast<double>(state.iterations() * kSmallSyncThreads);
    }
}
BENCHMARK(BM_SmallSyncs)
    ->Threads(kSmallSyncThreads)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->Repetitions(3);

} // namespace

int main(int argc, char **argv)
{
    // As the server program (and the app that stands behind the client here) do.
    tuneHeapForLargeBatches();
    benchmark::Initialize(&argc, argv);
    Fixture fixture;
    g_fixture = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture = nullptr;
    return 0;
}
