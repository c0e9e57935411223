#pragma once

// The main screen's list of entries: every live entry (decrypted, sorted by site) and
// the subset that passes the search text and the category filter, in the same order.
// Only the shown subset is exposed as rows; a view asks for the few rows it paints.
//
// Filtering keeps lower-cased copies of each site and user name, made once per load,
// so a keystroke costs one substring test per entry and nothing else. A replaced list of
// a thousand entries or more is freed on a pool thread, not on the UI thread.

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class PasswordListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using Record = QVariantMap;
    using RecordList = QList<QVariantMap>;

    enum Role
    {
        SiteRole = Qt::UserRole + 1, // the site text, or a null QVariant when the record has none
        NumberRole,                  // 1-based position in the shown list
        IdRole,
    };

    explicit PasswordListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Replaces every entry (already sorted) and re-applies the current filter. The
    // lower-cased sites and user names may come with them (one per entry, as the vault load
    // makes them off the UI thread); otherwise they are made here.
    void setPasswords(RecordList passwords, QList<QString> siteLower = {}, QList<QString> usernameLower = {});
    // Applies a search text (compared lower-cased, not trimmed) and a category (none: all).
    void setFilter(const QString &searchText, std::optional<qint64> categoryId);

    const RecordList &passwords() const { return _passwords; }
    // The shown entries in order (copies; for callers that need the whole list).
    RecordList filteredPasswords() const;
    const Record &recordAt(int row) const { return _passwords.at(_shown.at(row)); }
    int totalCount() const { return static_cast<int>(_passwords.size()); }
    int shownCount() const { return static_cast<int>(_shown.size()); }
    const QString &searchText() const { return _searchText; }
    std::optional<qint64> categoryId() const { return _categoryId; }

    // Sort rule of the vault lists: lower-cased text, plain code-unit order.
    static bool lessByLowerCase(const QString &a, const QString &b);

private:
    bool passes(qsizetype index, const QString &needle) const;
    void refilter();
    void refilterShown();

    RecordList _passwords;
    QList<QString> _siteLower;
    QList<QString> _usernameLower;
    QList<std::optional<qint64>> _categoryIds;
    QList<qsizetype> _shown;
    QString _searchText;
    std::optional<qint64> _categoryId;
};
