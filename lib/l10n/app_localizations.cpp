/*
 * Maps locale tags onto the six built-in catalogues and keeps a process-wide registry of which
 * catalogue serves which root object. parseLocaleTag reduces any tag to a language and a region;
 * languageCodeOf, the delegate's isSupported and lookupAppLocalizations all go through it, and
 * catalogues are then created by exact language code. The registry is guarded by a mutex and
 * shares ownership of each installed catalogue. of() answers by walking the parent chain of the
 * object it is given, and each installed root removes itself from the registry when it is
 * destroyed.
 */
#include "l10n/app_localizations.h"

#include "l10n/app_localizations_de.h"
#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_es.h"
#include "l10n/app_localizations_fr.h"
#include "l10n/app_localizations_ja.h"
#include "l10n/app_localizations_pt.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QRegularExpression>
#include <QTranslator>

#include <algorithm>
#include <vector>

namespace {

// country stays empty when the tag has no region subtag; language stays empty only for a tag that
// has no subtags at all.
struct LocaleParts
{
    QString language;
    QString country;
};

// Language subtags the IANA registry marks deprecated, with their preferred values. None of them
// leads to one of the catalogue's languages; replacing them keeps "iw" from being mistaken for a
// language of its own.
const QHash<QString, QString> &deprecatedLanguageSubtags()
{
    // Keys are matched with their exact case, like the codes in createCatalogue, so only
    // lower-case subtags are replaced.
    static const QHash<QString, QString> replacements{
        {"in", "id"},   {"iw", "he"},   {"ji", "yi"},   {"jw", "jv"},   {"mo", "ro"},   {"aam", "aas"},
        {"adp", "dz"},  {"aue", "ktz"}, {"ayx", "nun"}, {"bgm", "bcg"}, {"bjd", "drl"}, {"ccq", "rki"},
        {"cjr", "mom"}, {"cka", "cmr"}, {"cmk", "xch"}, {"coy", "pij"}, {"cqu", "quh"}, {"drh", "khk"},
        {"drw", "prs"}, {"gav", "dev"}, {"gfx", "vaj"}, {"ggn", "gvr"}, {"gti", "nyc"}, {"guv", "duz"},
        {"hrr", "jal"}, {"ibi", "opa"}, {"ilw", "gal"}, {"jeg", "oyb"}, {"kgc", "tdf"}, {"kgh", "kml"},
        {"koj", "kwv"}, {"krm", "bmf"}, {"ktr", "dtp"}, {"kvs", "gdj"}, {"kwq", "yam"}, {"kxe", "tvd"},
        {"kzj", "dtp"}, {"kzt", "dtp"}, {"lii", "raq"}, {"lmm", "rmx"}, {"meg", "cir"}, {"mst", "mry"},
        {"mwj", "vaj"}, {"myt", "mry"}, {"nad", "xny"}, {"ncp", "kdz"}, {"nnx", "ngv"}, {"nts", "pij"},
        {"oun", "vaj"}, {"pcr", "adx"}, {"pmc", "huw"}, {"pmu", "phr"}, {"ppa", "bfy"}, {"ppr", "lcq"},
        {"pry", "prt"}, {"puz", "pub"}, {"sca", "hle"}, {"skk", "oyb"}, {"tdu", "dtp"}, {"thc", "tpo"},
        {"thx", "oyb"}, {"tie", "ras"}, {"tkk", "twm"}, {"tlw", "weo"}, {"tmp", "tyj"}, {"tne", "kak"},
        {"tnf", "prs"}, {"tsf", "taj"}, {"uok", "ema"}, {"xba", "cax"}, {"xia", "acn"}, {"xkh", "waw"},
        {"xsj", "suj"}, {"ybd", "rki"}, {"yma", "lrr"}, {"ymt", "mtm"}, {"yos", "zom"}, {"yuu", "yug"},
    };
    return replacements;
}

// Accepts BCP 47 tags ("pt-BR", "zh-Hans-CN") and POSIX/Qt names ("pt_BR", "es_ES.UTF-8@euro").
LocaleParts parseLocaleTag(const QString &tag)
{
    // Strips a POSIX charset or modifier and everything after it, so "es_ES.UTF-8@euro" becomes
    // "es_ES".
    static const QRegularExpression posixSuffix(QStringLiteral("[.@].*$"));
    static const QRegularExpression separator(QStringLiteral("[-_]"));
    QString plain = tag.trimmed();
    plain.remove(posixSuffix);
    // Empty pieces are dropped, so "pt--BR" splits into "pt" and "BR"; a blank tag gives no
    // subtags and an empty result.
    const QStringList subtags = plain.split(separator, Qt::SkipEmptyParts);
    LocaleParts parts;
    if (subtags.isEmpty())
        return parts;
    // The first subtag becomes the language without any validation, after replacement if it is in
    // the table.
    parts.language = deprecatedLanguageSubtags().value(subtags.first(), subtags.first());
    for (qsizetype i = 1; i < subtags.size(); ++i) {
        const QString &subtag = subtags.at(i);
        // A region is two characters starting with a letter, or three starting with a digit: "BR"
        // and "419" qualify, while a script such as "Hans" does not; the first match wins, so
        // "zh-Hans-CN" gives zh and CN.
        const bool isRegion =
            (subtag.size() == 2 && subtag.at(0).isLetter()) || (subtag.size() == 3 && subtag.at(0).isDigit());
        if (isRegion) {
            parts.country = subtag;
            break;
        }
    }
    return parts;
}

QString localeTagOf(const QLocale &locale)
{
    // The '_' form is parsed back by parseLocaleTag, so QLocale and string overloads give the same
    // answers.
    return locale.name(); // language and territory joined by '_'
}

// Exact, case-sensitive match; null for any other code, which lookupAppLocalizations turns into
// UnsupportedLocaleError.
std::unique_ptr<AppLocalizations> createCatalogue(const QString &languageCode)
{
    if (languageCode == u"de")
        return std::make_unique<AppLocalizationsDe>();
    if (languageCode == u"en")
        return std::make_unique<AppLocalizationsEn>();
    if (languageCode == u"es")
        return std::make_unique<AppLocalizationsEs>();
    if (languageCode == u"fr")
        return std::make_unique<AppLocalizationsFr>();
    if (languageCode == u"ja")
        return std::make_unique<AppLocalizationsJa>();
    if (languageCode == u"pt")
        return std::make_unique<AppLocalizationsPt>();
    return nullptr;
}

struct InstalledCatalogue
{
    // Not owned and never dereferenced by the registry; it is used only as an address to compare
    // against.
    const QObject *root;
    std::shared_ptr<const AppLocalizations> catalogue;
};

class CatalogueRegistry
{
public:
    void install(QObject *root, std::shared_ptr<const AppLocalizations> catalogue)
    {
        QMutexLocker lock(&_mutex);
        // A null root replaces the app-wide fallback and leaves the per-root entries untouched.
        if (!root) {
            _appWide = std::move(catalogue);
            return;
        }
        auto it = _find(root);
        const bool known = it != _installed.end();
        // Reinstalling for a known root removes its old entry so that the new one moves to the end
        // of the list.
        if (known)
            _installed.erase(it);
        // Most recent last: it serves parentless windows.
        _installed.push_back(InstalledCatalogue{root, std::move(catalogue)});
        // Only the first install for a root connects to destroyed; reinstalling keeps that single
        // connection.
        if (!known) {
            QObject::connect(root, &QObject::destroyed, root, [this](QObject *gone) { uninstall(gone); });
        }
    }

    void uninstall(const QObject *root)
    {
        QMutexLocker lock(&_mutex);
        if (!root) {
            _appWide.reset();
            return;
        }
        auto it = _find(root);
        if (it != _installed.end())
            _installed.erase(it);
    }

    const AppLocalizations *find(const QObject *context)
    {
        QMutexLocker lock(&_mutex);
        // The context itself is checked first, then each parent in turn; the nearest object with
        // an entry wins.
        for (const QObject *object = context; object; object = object->parent()) {
            auto it = _find(object);
            if (it != _installed.end())
                return it->catalogue.get();
        }
        // Example: with windows A and then B installed, an object with no installed ancestor gets
        // B's catalogue; with no entries the fallback is returned, which may be null.
        if (!_installed.empty())
            return _installed.back().catalogue.get();
        return _appWide.get();
    }

private:
    std::vector<InstalledCatalogue>::iterator _find(const QObject *root)
    {
        return std::find_if(_installed.begin(), _installed.end(),
                            [root](const InstalledCatalogue &entry) { return entry.root == root; });
    }

    QMutex _mutex;
    std::vector<InstalledCatalogue> _installed;
    std::shared_ptr<const AppLocalizations> _appWide;
};

CatalogueRegistry &registry()
{
    // Function-local static, so it is created on first use.
    static CatalogueRegistry instance;
    return instance;
}

QString unsupportedLocaleMessage(const QString &localeTag)
{
    const LocaleParts parts = parseLocaleTag(localeTag);
    const QString textForm = parts.country.isEmpty() ? parts.language : parts.language + u'_' + parts.country;
    return QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"") + textForm +
           QStringLiteral("\". This is likely an issue with the localizations generation tool. Please "
                          "report it with a reproducible sample and the configuration of the catalogue "
                          "generator that was used.");
}

} // namespace

AppLocalizations::AppLocalizations(QString localeName)
    : _localeName(std::move(localeName))
{}

AppLocalizations::~AppLocalizations() = default;

const AppLocalizations &AppLocalizations::of(const QObject *context)
{
    const AppLocalizations *catalogue = registry().find(context);
    // Only a null result from the registry aborts, which happens when neither a root catalogue nor
    // the app-wide fallback is installed.
    if (!catalogue)
        qFatal("AppLocalizations::of: no catalogue installed; the root window installs one before any "
               "screen is built");
    return *catalogue;
}

void AppLocalizations::install(QObject *root, std::shared_ptr<const AppLocalizations> catalogue)
{
    registry().install(root, std::move(catalogue));
}

void AppLocalizations::uninstall(const QObject *root)
{
    registry().uninstall(root);
}

const AppLocalizationsDelegate &AppLocalizations::delegate()
{
    static const AppLocalizationsDelegate instance;
    return instance;
}

const QStringList &AppLocalizations::supportedLanguageCodes()
{
    static const QStringList codes{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("es"),
                                   QStringLiteral("fr"), QStringLiteral("ja"), QStringLiteral("pt")};
    return codes;
}

QString AppLocalizations::languageCodeOf(const QString &localeTag)
{
    return parseLocaleTag(localeTag).language;
}

const QStringList &AppLocalizations::rootWindowLanguages()
{
    static const QStringList languages{QStringLiteral("en"), QStringLiteral("es")};
    return languages;
}

// Example: ["fr-FR", "es-419", "en-US"] returns "es", because fr is not offered; an empty list
// returns "en".
QString AppLocalizations::resolveLanguage(const QStringList &preferredLanguages)
{
    for (const QString &preferred : preferredLanguages) {
        const QString language = languageCodeOf(preferred);
        if (rootWindowLanguages().contains(language))
            return language;
    }
    return rootWindowLanguages().first();
}

std::unique_ptr<AppLocalizations> AppLocalizations::forSystemLanguages(const QStringList &preferredLanguages)
{
    // Cannot throw, since resolveLanguage only ever returns "en" or "es", both of which
    // createCatalogue knows.
    return lookupAppLocalizations(resolveLanguage(preferredLanguages));
}

std::unique_ptr<QTranslator> AppLocalizations::installToolkitTranslations(const QString &language)
{
    if (!QCoreApplication::instance()) {
        qDebug() << "Toolkit translations need a running application";
        return nullptr;
    }
    const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    // Loads "qtbase_" + language from Qt's translations directory, for example "qtbase_es".
    if (!translator->load(QStringLiteral("qtbase_") + language, directory)) {
        qDebug() << "No toolkit translations for" << language << "in" << directory;
        return nullptr;
    }
    if (!QCoreApplication::installTranslator(translator.get())) {
        qDebug() << "Toolkit translations for" << language << "could not be installed";
        return nullptr;
    }
    // The caller now owns the installed translator; on every failure path the translator is
    // destroyed on return.
    return translator;
}

UnsupportedLocaleError::UnsupportedLocaleError(const QString &localeTag)
    : std::invalid_argument(unsupportedLocaleMessage(localeTag).toStdString())
{}

bool AppLocalizationsDelegate::isSupported(const QString &localeTag) const
{
    // Example: "pt_BR" and "iw" are checked as pt and he, which gives true and false.
    return AppLocalizations::supportedLanguageCodes().contains(AppLocalizations::languageCodeOf(localeTag));
}

bool AppLocalizationsDelegate::isSupported(const QLocale &locale) const
{
    return isSupported(localeTagOf(locale));
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QString &localeTag) const
{
    return lookupAppLocalizations(localeTag);
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale &locale) const
{
    return lookupAppLocalizations(locale);
}

bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate &) const
{
    // Always false: a catalogue once loaded is never reloaded because the delegate was replaced.
    return false;
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QString &localeTag)
{
    if (auto catalogue = createCatalogue(AppLocalizations::languageCodeOf(localeTag)))
        return catalogue;
    // The error message is built from the tag as passed, reduced to its language and region.
    throw UnsupportedLocaleError(localeTag);
}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const QLocale &locale)
{
    return lookupAppLocalizations(localeTagOf(locale));
}
