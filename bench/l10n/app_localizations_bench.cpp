// Screens read their texts from the catalogue on every build, so a full build of the settings
// page formats a few dozen messages; these numbers show what one costs.
#include "l10n/app_localizations.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FixedText(benchmark::State &state)
{
    const auto l = lookupAppLocalizations(QStringLiteral("es"));
    for (auto _ : state)
        benchmark::DoNotOptimize(l->settingsManageCategories());
}
BENCHMARK(BM_FixedText);

void BM_TextArgument(benchmark::State &state)
{
    const auto l = lookupAppLocalizations(QStringLiteral("en"));
    const QString error = QStringLiteral("Exception: connection refused");
    for (auto _ : state)
        benchmark::DoNotOptimize(l->errorLoginFailed(error));
}
BENCHMARK(BM_TextArgument);

void BM_PluralChoice(benchmark::State &state)
{
    const auto l = lookupAppLocalizations(QStringLiteral("fr"));
    int total = 0;
    for (auto _ : state) {
        total = (total + 1) % 7; // walks through the =0, =1 and "other" cases
        benchmark::DoNotOptimize(l->homePasswordsSubtitle(total, total));
    }
}
BENCHMARK(BM_PluralChoice);

void BM_LoadCatalogue(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(
            AppLocalizations::forSystemLanguages({QStringLiteral("ja-JP"), QStringLiteral("es-ES")}));
}
BENCHMARK(BM_LoadCatalogue);

} // namespace

BENCHMARK_MAIN();
