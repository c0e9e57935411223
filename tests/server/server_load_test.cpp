// Many devices of one account syncing at once against the real server over HTTPS on loopback, for
// a bounded time. Every request must succeed and every device must end with every record.
//
// Defaults: 50 devices for 10 seconds (KELMORA_SERVER_LOAD_CLIENTS, KELMORA_SERVER_LOAD_SECONDS).
// Ten seconds rather than twenty, because the test shares a 2-core machine with the rest of the
// suite and every request does a full TLS handshake, as the app's requests do.
#include "sync_test_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

using namespace kelmora::servertest;

namespace {

int envNumber(const char *name, int fallback)
{
    const char *value = std::getenv(name);
    const int n = value != nullptr ? std::atoi(value) : 0;
    return n > 0 ? n : fallback;
}

struct Version
{
    std::string site;
    std::string updatedAt;
};

// One device: what it holds locally and where it stands with the server.
struct Device
{
    std::string id;
    std::string position = "1970-01-01T00:00:00.000Z";
    std::map<std::string, Version> local;
    std::map<std::string, Version> own; // its own records, latest version
    int64_t lastStamp = 0;

    std::string nextStamp()
    {
        lastStamp = std::max(nowMicros(), lastStamp + 1);
        return appTimestamp(lastStamp);
    }

    // As the app's merge: the newer updated_at wins, ties keep the local copy.
    void apply(const Json &reply)
    {
        for (const Json &record : reply["password_changes"]) {
            const std::string uuid = record["uuid"];
            Version incoming{record["site"], record["updated_at"]};
            auto it = local.find(uuid);
            if (it == local.end() || it->second.updatedAt < incoming.updatedAt) {
                local[uuid] = incoming;
            }
        }
        position = reply["new_sync_timestamp"];
    }
};

TEST(SyncServerLoad, ConcurrentDevicesLoseNothingAndGetNoErrors)
{
    const int clients = envNumber("KELMORA_SERVER_LOAD_CLIENTS", 50);
    const int seconds = envNumber("KELMORA_SERVER_LOAD_SECONDS", 10);

    TempDir dir;
    makeTestCa(dir.path());
    const std::string db = dir.path() + "/load.db";
    ServerProcess server(
        {"--db", db, "--cert", dir.path() + "/server.pem", "--key", dir.path() + "/server.key"},
        dir.path() + "/load.log");
    const NewAccount account = createAccount(db);
    const SyncClient client(server.port(), dir.path() + "/ca.pem");

    std::vector<Device> devices(static_cast<size_t>(clients));
    for (int i = 0; i < clients; ++i) {
        devices[static_cast<size_t>(i)].id = "load-device-" + std::to_string(i);
        ASSERT_EQ(
            client.registerDevice(account.token, devices[static_cast<size_t>(i)].id, "c2FsdA==", "aGFzaA==")
                .status,
            200);
    }

    std::atomic<int> requests{0};
    std::atomic<int> failures{0};
    std::mutex failureMutex;
    std::string firstFailure;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (Device &device : devices) {
        threads.emplace_back([&] {
            for (int n = 0; std::chrono::steady_clock::now() < deadline; ++n) {
                Json entries = Json::array();
                const std::string uuid = device.id + "-" + std::to_string(n);
                Version created{"site " + uuid, device.nextStamp()};
                entries.push_back(entryChange(uuid, created.site, created.updatedAt));
                std::optional<std::pair<std::string, Version>> edited;
                if (n > 0 && n % 2 == 0) {
                    const std::string earlier = device.id + "-" + std::to_string(n / 2);
                    Version v{"edited " + std::to_string(n) + " " + earlier, device.nextStamp()};
                    entries.push_back(entryChange(earlier, v.site, v.updatedAt));
                    edited.emplace(earlier, v);
                }
                const Reply r =
                    client.sync(account.token, device.id, device.position, entries, Json::array());
                ++requests;
                if (r.status != 200) {
                    ++failures;
                    std::lock_guard lock(failureMutex);
                    if (firstFailure.empty()) {
                        firstFailure = std::to_string(r.status) + " " + r.body + r.transportError;
                    }
                    continue; // the records were not stored: do not count them as the device's own
                }
                device.own[uuid] = created;
                device.local[uuid] = created;
                if (edited) {
                    device.own[edited->first] = edited->second;
                    device.local[edited->first] = edited->second;
                }
                device.apply(r.json());
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    std::printf("load: %d devices, %d s, %d requests (%.0f per second)\n", clients, seconds, requests.load(),
                requests.load() / static_cast<double>(seconds));
    EXPECT_EQ(failures.load(), 0) << firstFailure;
    EXPECT_GT(requests.load(), clients);

    std::map<std::string, Version> everything;
    for (const Device &device : devices) {
        everything.insert(device.own.begin(), device.own.end());
    }
    auto same = [](const std::map<std::string, Version> &a, const std::map<std::string, Version> &b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](const auto &x, const auto &y) {
                   return x.first == y.first && x.second.site == y.second.site &&
                          x.second.updatedAt == y.second.updatedAt;
               });
    };
    // Each device catches up once more and must then hold every record in its latest version.
    for (Device &device : devices) {
        const Reply r = client.sync(account.token, device.id, device.position, Json::array(), Json::array());
        ASSERT_EQ(r.status, 200) << r.body;
        device.apply(r.json());
        EXPECT_TRUE(same(device.local, everything))
            << device.id << " holds " << device.local.size() << " of " << everything.size() << " records";
    }
    // And a device restored from scratch receives exactly the same.
    Device fresh;
    fresh.id = "load-fresh";
    ASSERT_EQ(client.registerDevice(account.token, fresh.id, "c2FsdA==", "aGFzaA==").status, 200);
    const Reply r = client.sync(account.token, fresh.id, fresh.position, Json::array(), Json::array());
    ASSERT_EQ(r.status, 200);
    fresh.apply(r.json());
    EXPECT_TRUE(same(fresh.local, everything)) << fresh.local.size() << " of " << everything.size();
}

} // namespace
