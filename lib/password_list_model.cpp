/*
 * Holds all records and three lookup columns aligned with them by index: the lower-cased site, the
 * lower-cased user name and the parsed category id. It also keeps _shown, the indexes of the
 * records that pass the filter, in record order. rowCount, data and recordAt all go through
 * _shown, so row r means record _shown[r]. setPasswords rebuilds the columns and refilters
 * everything. setFilter re-tests all records, or only the shown ones when the search text merely
 * grows. Both wrap the change in a model reset.
 */
#include "password_list_model.h"

#include <QThreadPool>

#include <utility>

namespace {

// From this many records on, a replaced list is freed on a pool thread: freeing 10,000
// records (a map and a dozen texts each) takes the UI thread tens of milliseconds.
constexpr qsizetype kReleaseInBackgroundFrom = 1000;

// The list arrives by value, so the old list is moved in. A small list is freed when this function
// returns, on the caller's thread. A large one is moved into the pool task and freed there when
// the task clears it.
void release(PasswordListModel::RecordList records)
{
    if (records.size() < kReleaseInBackgroundFrom)
        return;
    // Copies that others still hold (an open dialog's record) share the data and stay valid.
    QThreadPool::globalInstance()->start([records = std::move(records)]() mutable { records = {}; });
}

std::optional<qint64> categoryOf(const QVariantMap &record)
{
    const QVariant value = record.value(QStringLiteral("category_id"));
    // A missing key gives an invalid QVariant and a stored null gives a null one; both mean "no
    // category".
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    // A value that does not convert to an integer also counts as no category. Such a record never
    // matches a category filter and is shown only when no category is selected.
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

PasswordListModel::PasswordListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int PasswordListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownCount();
}

QVariant PasswordListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= shownCount())
        return {};
    const Record &record = recordAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case SiteRole: {
        const auto it = record.constFind(QStringLiteral("site"));
        // Absent key gives a null QVariant so the delegate can show its fallback; a present but
        // empty site stays an empty string.
        return it == record.constEnd() ? QVariant() : QVariant(it->toString());
    }
    case NumberRole:
        // Numbered by position in the shown list, so numbers change with the filter: the third
        // visible row is always "#3".
        return index.row() + 1;
    case IdRole:
        return record.value(QStringLiteral("id"));
    default:
        return {};
    }
}

void PasswordListModel::setPasswords(RecordList passwords, QList<QString> siteLower,
                                     QList<QString> usernameLower)
{
    beginResetModel();
    // std::exchange installs the new list and hands the old one to release inside the reset
    // bracket, so views never read a half-replaced list.
    release(std::exchange(_passwords, std::move(passwords)));
    const qsizetype count = _passwords.size();
    // The precomputed keys are used only if both lists match the record count exactly. Otherwise
    // both are dropped and rebuilt below, so all columns stay index-aligned with _passwords.
    const bool keysGiven = siteLower.size() == count && usernameLower.size() == count;
    _siteLower = keysGiven ? std::move(siteLower) : QList<QString>();
    _usernameLower = keysGiven ? std::move(usernameLower) : QList<QString>();
    _categoryIds.clear();
    _categoryIds.reserve(count);
    if (!keysGiven) {
        _siteLower.reserve(count);
        _usernameLower.reserve(count);
    }
    const QString site = QStringLiteral("site");
    const QString username = QStringLiteral("username");
    for (const Record &record : std::as_const(_passwords)) {
        if (!keysGiven) {
            _siteLower.append(record.value(site).toString().toLower());
            _usernameLower.append(record.value(username).toString().toLower());
        }
        _categoryIds.append(categoryOf(record));
    }
    refilter();
    endResetModel();
}

void PasswordListModel::setFilter(const QString &searchText, std::optional<qint64> categoryId)
{
    // A longer search text under the same category can only narrow the shown entries, so
    // typing tests only those instead of the whole vault.
    const bool narrowing = categoryId == _categoryId && searchText.startsWith(_searchText);
    beginResetModel();
    _searchText = searchText;
    _categoryId = categoryId;
    if (narrowing)
        refilterShown();
    else
        refilter();
    endResetModel();
}

bool PasswordListModel::passes(qsizetype index, const QString &needle) const
{
    // The category test comes first. With a category selected, records with no category (nullopt)
    // never match.
    if (_categoryId && _categoryIds.at(index) != _categoryId)
        return false;
    if (needle.isEmpty())
        return true;
    // The needle arrives lower-cased, and a match anywhere inside the site or the user name
    // passes.
    return _siteLower.at(index).contains(needle) || _usernameLower.at(index).contains(needle);
}

void PasswordListModel::refilter()
{
    const QString needle = _searchText.toLower();
    _shown.clear();
    _shown.reserve(_passwords.size());
    for (qsizetype i = 0; i < _passwords.size(); ++i) {
        if (passes(i, needle))
            _shown.append(i);
    }
}

void PasswordListModel::refilterShown()
{
    const QString needle = _searchText.toLower();
    qsizetype kept = 0;
    // Compacts in place: kept never exceeds the read position, so writes never overtake reads and
    // the order is kept.
    for (qsizetype i : std::as_const(_shown)) {
        if (passes(i, needle))
            _shown[kept++] = i;
    }
    _shown.resize(kept);
}

PasswordListModel::RecordList PasswordListModel::filteredPasswords() const
{
    RecordList result;
    result.reserve(_shown.size());
    for (qsizetype i : _shown)
        result.append(_passwords.at(i));
    return result;
}

bool PasswordListModel::lessByLowerCase(const QString &a, const QString &b)
{
    // Lower-cases both sides on every comparison, then compares code units, so "apple" sorts
    // before "Zeta" although 'Z' precedes 'a'.
    return a.toLower() < b.toLower();
}
