// Speed of key derivation, field encryption, generation and rating. Run with
//   bench/foundation_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "crypto_service.h"
#include "field_cipher.h"
#include "password_generator_service.h"
#include "platform/heap_tuning.h"
#include "utils/password_utils.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <argon2.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

namespace {

const QByteArray kSalt = QByteArray::fromBase64("AAECAwQFBgcICQoLDA0ODw==");
const QString kPassword = QStringLiteral("correct horse battery staple");

std::uint32_t threads()
{
    return std::clamp<std::uint32_t>(std::thread::hardware_concurrency(), 1, 4);
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// CPU seconds of the whole process (all threads): unlike wall time, it hardly moves
// when other programs compete for the two cores.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// libargon2 alone, with the same parameters and thread count as the service.
void BM_Argon2idLibraryAlone(benchmark::State &state)
{
    const QByteArray password = kPassword.toUtf8();
    std::uint8_t out[32];
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        argon2_context context{};
        context.out = out;
        context.outlen = 32;
        context.pwd = reinterpret_cast<std::uint8_t *>(const_cast<char *>(password.constData()));
        context.pwdlen = static_cast<std::uint32_t>(password.size());
        context.salt = reinterpret_cast<std::uint8_t *>(const_cast<char *>(kSalt.constData()));
        context.saltlen = static_cast<std::uint32_t>(kSalt.size());
        context.t_cost = 10;
        context.m_cost = 65536;
        context.lanes = 4;
        context.threads = threads();
        context.version = ARGON2_VERSION_13;
        if (argon2_ctx(&context, Argon2_id) != ARGON2_OK)
            state.SkipWithError("argon2_ctx failed");
        benchmark::DoNotOptimize(out);
    }
    state.counters["threads"] = threads();
    state.counters["process_cpu_s"] =
        (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Argon2idLibraryAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The service's full path: UTF-8 copy into a wiped buffer, Argon2id, the shared key,
// the worker-thread hop and the coroutine.
void BM_DeriveKeyFromPassword(benchmark::State &state)
{
    CryptoService crypto;
    const long before = residentKiB();
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        VaultKey key = QCoro::waitFor(crypto.deriveKeyFromPassword(kPassword, kSalt));
        benchmark::DoNotOptimize(key);
    }
    // Peak growth over the resident size before the first derivation; meaningful when
    // this case runs alone (--benchmark_filter=DeriveKey), as the library case peaks too.
    state.counters["peak_growth_MiB"] = static_cast<double>(peakKiB() - before) / 1024.0;
    state.counters["process_cpu_s"] =
        (processCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    state.counters["rss_growth_after_MiB"] = static_cast<double>(residentKiB() - before) / 1024.0;
}
BENCHMARK(BM_DeriveKeyFromPassword)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

VaultKey benchKey()
{
    QByteArray bytes(32, '\x5a');
    return std::make_shared<const SecureBuffer>(bytes.constData(), 32);
}

const QString kField20 = QStringLiteral("pa55word-for-bench!!"); // 20 bytes

void BM_FieldEncrypt20(benchmark::State &state)
{
    const VaultKey key = benchKey();
    FieldCipher cipher(*key);
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.encrypt(kField20));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldEncrypt20);

// The vault-load path: one cipher context reused for every field.
void BM_FieldDecrypt20(benchmark::State &state)
{
    const VaultKey key = benchKey();
    FieldCipher cipher(*key);
    const QString field = cipher.encrypt(kField20);
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.decrypt(field));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldDecrypt20);

// One field through CryptoService::decrypt (a new cipher context and a coroutine each time).
void BM_CryptoServiceDecrypt20(benchmark::State &state)
{
    const VaultKey key = benchKey();
    CryptoService crypto;
    const QString field = FieldCipher(*key).encrypt(kField20);
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(crypto.decrypt(field, key)));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CryptoServiceDecrypt20);

void BM_GeneratePassword(benchmark::State &state)
{
    PasswordGeneratorService generator;
    for (auto _ : state)
        benchmark::DoNotOptimize(generator.generatePassword());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeneratePassword);

void BM_RatePassword(benchmark::State &state)
{
    const QString password = QStringLiteral("hoihud-yejbsk-.1oaBf");
    const QString a = QStringLiteral("Very Weak"), b = QStringLiteral("Weak"), c = QStringLiteral("Good"),
                  d = QStringLiteral("Strong");
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordUtils::checkPasswordStrength(password, a, b, c, d));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RatePassword);

} // namespace

int main(int argc, char **argv)
{
    // As the app and the CLI do: the derivation's memory figures are the ones users get.
    tuneHeapForLargeBatches();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
