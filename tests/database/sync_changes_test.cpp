// The synchronisation's three database operations against a real file.
#include "database/database_test_support.h"

#include "sqlite/sqlite_error.h"

namespace {

// The three times are one hour apart and in the same order whether compared as text or as instants
// (T1 < T2 < T3), so each test can pick which side of a merge is newer just by choosing one of
// them.
const QString kT1 = QStringLiteral("2024-03-05T10:00:00.000Z");
const QString kT2 = QStringLiteral("2024-03-05T11:00:00.000Z");
const QString kT3 = QStringLiteral("2024-03-05T12:00:00.000Z");

// Only kCatA and the three entries are seeded locally; kCatB and the uuids made inside tests start
// unknown, so the same merge code is exercised on both the update and the insert path.
const QString kCatA = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kCatB = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
const QString kEntry1 = QStringLiteral("eeeeeeee-0000-4000-8000-000000000001");
const QString kEntry2 = QStringLiteral("eeeeeeee-0000-4000-8000-000000000002");
const QString kEntry3 = QStringLiteral("eeeeeeee-0000-4000-8000-000000000003");

// A category record as the service would send it, including id 77 and user_id 5; the merge does
// not store these, and the category test checks that an inserted row gets its own local id
// instead. deleted is a QVariant so tests can pass a bool or a number.
QVariantMap categoryRecord(const QString &uuid, const QString &name, const QString &updatedAt,
                           QVariant deleted = false)
{
    return {{QStringLiteral("id"), 77},
            {QStringLiteral("user_id"), 5},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("name"), name},
            {QStringLiteral("icon_name"), QStringLiteral("folder")},
            {QStringLiteral("is_deleted"), deleted},
            {QStringLiteral("created_at"), kT1},
            {QStringLiteral("updated_at"), updatedAt}};
}

// An entry record with the members the passwords table accepts plus category_uuid, which defaults
// to a null QVariant, meaning no category. The id 42 is never stored: a replaced row keeps its
// local id.
QVariantMap entryRecord(const QString &uuid, const QString &site, const QString &updatedAt,
                        QVariant deleted = false, QVariant categoryUuid = {})
{
    return {{QStringLiteral("id"), 42},
            {QStringLiteral("uuid"), uuid},
            {QStringLiteral("site"), site},
            {QStringLiteral("username"), QStringLiteral("u")},
            {QStringLiteral("password"), QStringLiteral("p")},
            {QStringLiteral("notes"), QVariant()},
            {QStringLiteral("url"), QVariant()},
            {QStringLiteral("is_deleted"), deleted},
            {QStringLiteral("created_at"), kT1},
            {QStringLiteral("updated_at"), updatedAt},
            {QStringLiteral("category_uuid"), categoryUuid}};
}

class SyncChangesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The helper opens the file before the raw inserts below, which need its tables; the
        // seeded category becomes id 1, the value entry 1's category_id refers to.
        await(helper->database());
        // Local state: category A (id 1) at T2, entry 1 at T2 in category A, entry 2 at T2
        // deleted, entry 3 at T1 pointing at a category row that does not exist.
        rawExec(QStringLiteral("INSERT INTO categories (uuid, name, created_at, updated_at) VALUES "
                               "('%1', 'local-A', '%2', '%3')")
                    .arg(kCatA, kT1, kT2));
        // Rows get ids 1, 2 and 3 in this order, which the merge test relies on. In the arg list
        // %4 is kT1 and %5 is kT2, so entry 3 alone ends at T1 while entries 1 and 2 end at T2.
        rawExec(
            QStringLiteral("INSERT INTO passwords (uuid, category_id, site, username, password, notes, url, "
                           "is_deleted, created_at, updated_at) VALUES "
                           "('%1', 1, 'local-1', 'u', 'p', NULL, 'url', 0, '%4', '%5'),"
                           "('%2', NULL, 'local-2', 'u', 'p', 'n', NULL, 1, '%4', '%5'),"
                           "('%3', 99, 'local-3', 'u', 'p', NULL, NULL, 0, '%4', '%4')")
                .arg(kEntry1, kEntry2, kEntry3, kT1, kT2));
    }

    // An absent row yields an empty string, since rawRow returns an empty map when nothing
    // matches.
    QString site(const QString &uuid)
    {
        return rawRow(QStringLiteral("passwords"), uuid).value(QStringLiteral("site")).toString();
    }
};

} // namespace

TEST_F(SyncChangesTest, PasswordChangesSinceComparesTextAndResolvesCategoryUuids)
{
    // The epoch text sorts before every seeded time, so all three rows return; the assertions
    // below index by position and expect entry 1 first and entry 3 last.
    const auto all = await(helper->getPasswordChangesSince(QStringLiteral("1970-01-01T00:00:00.000Z")));
    ASSERT_EQ(all.size(), 3);
    for (const auto &change : all)
        EXPECT_EQ(QStringList(change.keys()), QStringList([] {
                      QStringList members = DatabaseHelper::kPasswordChangeMembers;
                      members.sort();
                      return members;
                  }()));
    EXPECT_EQ(all[0].value(QStringLiteral("uuid")).toString(), kEntry1);
    // The stored category_id 1 is sent as that category's uuid, not as the local id.
    EXPECT_EQ(all[0].value(QStringLiteral("category_uuid")), QVariant(kCatA));
    EXPECT_EQ(all[0].value(QStringLiteral("is_deleted")), QVariant(false));
    EXPECT_TRUE(all[0].value(QStringLiteral("notes")).isNull());
    EXPECT_EQ(all[1].value(QStringLiteral("is_deleted")), QVariant(true)); // deleted rows travel too
    EXPECT_TRUE(all[1].value(QStringLiteral("category_uuid")).isNull());
    EXPECT_TRUE(all[2].value(QStringLiteral("category_uuid")).isNull()); // dangling category_id

    // Strictly greater, as text: the run's own timestamp is not sent again; the empty
    // text (a reply without a timestamp) selects everything.
    EXPECT_EQ(await(helper->getPasswordChangesSince(kT2)).size(), 0);
    // With kT1 as the cutoff only entry 3, whose updated_at equals kT1, drops out; entries 1 and 2
    // at kT2 remain.
    EXPECT_EQ(await(helper->getPasswordChangesSince(kT1)).size(), 2);
    EXPECT_EQ(await(helper->getPasswordChangesSince(QString())).size(), 3);
}

TEST_F(SyncChangesTest, CategoryChangesSinceAreTheStoredRows)
{
    const auto changes = await(helper->getCategoryChangesSince(kT1));
    ASSERT_EQ(changes.size(), 1);
    // Categories are sent as raw rows: integers arrive as qint64, is_deleted stays the number 0
    // rather than a bool as in password changes, and icon_name is null because the seed did not
    // set it.
    const QVariantMap expected{{QStringLiteral("id"), qint64(1)},
                               {QStringLiteral("uuid"), kCatA},
                               {QStringLiteral("name"), QStringLiteral("local-A")},
                               {QStringLiteral("icon_name"), QVariant()},
                               {QStringLiteral("is_deleted"), qint64(0)},
                               {QStringLiteral("created_at"), kT1},
                               {QStringLiteral("updated_at"), kT2}};
    EXPECT_EQ(changes.first(), expected);
    // kT2 equals the row's updated_at and the comparison is strict, so nothing is returned.
    EXPECT_TRUE(await(helper->getCategoryChangesSince(kT2)).isEmpty());
}

TEST_F(SyncChangesTest, MergeRuleForEntries)
{
    const QString fresh = QStringLiteral("eeeeeeee-0000-4000-8000-0000000000f1");
    const QString freshDeleted = QStringLiteral("eeeeeeee-0000-4000-8000-0000000000f2");
    const QString freshNumeric = QStringLiteral("eeeeeeee-0000-4000-8000-0000000000f3");
    // All cases go to the helper in one batch; afterwards each uuid's row is checked for its site
    // and its stored is_deleted integer.
    const struct
    {
        const char *what;
        QVariantMap record;
        QString uuid;
        std::optional<QString> site; // nullopt: no row
        int deleted;
    } cases[] = {
        {"unknown uuid, live: inserted", entryRecord(fresh, QStringLiteral("s-new"), kT1), fresh,
         QStringLiteral("s-new"), 0},
        {"unknown uuid, deleted: skipped", entryRecord(freshDeleted, QStringLiteral("x"), kT3, true),
         freshDeleted, std::nullopt, 0},
        {"numeric is_deleted counts as live", entryRecord(freshNumeric, QStringLiteral("s-num"), kT1, 1),
         freshNumeric, QStringLiteral("s-num"), 0},
        {"equal time keeps local", entryRecord(kEntry1, QStringLiteral("x"), kT2), kEntry1,
         QStringLiteral("local-1"), 0},
        {"earlier time keeps local", entryRecord(kEntry2, QStringLiteral("x"), kT1), kEntry2,
         QStringLiteral("local-2"), 1},
        {"later time replaces, and a later deletion soft-deletes",
         entryRecord(kEntry3, QStringLiteral("s-3"), kT3, true), kEntry3, QStringLiteral("s-3"), 1},
    };
    DatabaseHelper::RecordList records;
    for (const auto &c : cases)
        records.append(c.record);
    // The empty second list means no category changes in this batch.
    await(helper->applyServerChanges(records, {}));

    for (const auto &c : cases) {
        const QVariantMap row = rawRow(QStringLiteral("passwords"), c.uuid);
        // An unknown uuid that arrives already deleted is never inserted, so its case expects no
        // row at all.
        if (!c.site) {
            EXPECT_TRUE(row.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(row.value(QStringLiteral("site")).toString(), *c.site) << c.what;
        EXPECT_EQ(row.value(QStringLiteral("is_deleted")).toInt(), c.deleted) << c.what;
    }
    // The replaced row took every member it carried, and its local id stayed.
    const QVariantMap replaced = rawRow(QStringLiteral("passwords"), kEntry3);
    // Entry 3 was the third seeded row; the record's id 42 did not overwrite it.
    EXPECT_EQ(replaced.value(QStringLiteral("id")).toInt(), 3);
    EXPECT_EQ(replaced.value(QStringLiteral("updated_at")).toString(), kT3);
    // The record's category_uuid is null, so replacing the row clears the old category_id 99
    // rather than keeping it.
    EXPECT_TRUE(replaced.value(QStringLiteral("category_id")).isNull());
    // Three seeded rows plus the two unknown live records; the unknown deleted one adds nothing.
    EXPECT_EQ(raw(QStringLiteral("SELECT * FROM passwords")).size(), 5);
}

TEST_F(SyncChangesTest, TimesAreComparedAsInstantsNotText)
{
    // 12:00+01:00 is 11:00Z, the local time: a tie, although the text is greater.
    await(helper->applyServerChanges(
        {entryRecord(kEntry1, QStringLiteral("tie"), QStringLiteral("2024-03-05T12:00:00.000+01:00"))}, {}));
    // Had the times been compared as text, the +01:00 record would count as newer and its site
    // would have replaced local-1.
    EXPECT_EQ(site(kEntry1), QStringLiteral("local-1"));
    // One microsecond later wins.
    await(helper->applyServerChanges(
        {entryRecord(kEntry1, QStringLiteral("later"), QStringLiteral("2024-03-05T11:00:00.000001Z"))}, {}));
    // Fractional seconds beyond milliseconds are kept when parsing, so 11:00:00.000001Z is after
    // the stored 11:00:00.000Z.
    EXPECT_EQ(site(kEntry1), QStringLiteral("later"));
}

TEST_F(SyncChangesTest, ARecordRepeatedInOneReplyIsMergedAgainstTheFirst)
{
    // Each record is compared with the row as the batch has left it so far: a repeated
    // unknown uuid is inserted once and then updated by its newer copy, not refused as a
    // second insert; an older copy after a newer one changes nothing.
    const QString repeated = QStringLiteral("eeeeeeee-0000-4000-8000-0000000000f9");
    // The first copy is inserted at T1, the T3 copy replaces it, and the T2 copy is older than the
    // row the batch left, so it is ignored.
    await(helper->applyServerChanges({entryRecord(repeated, QStringLiteral("first"), kT1),
                                      entryRecord(repeated, QStringLiteral("newer"), kT3),
                                      entryRecord(repeated, QStringLiteral("older"), kT2)},
                                     {}));
    EXPECT_EQ(site(repeated), QStringLiteral("newer"));
    // Counting rows shows the repeated uuid did not produce a second row.
    EXPECT_EQ(raw(QStringLiteral("SELECT count(*) AS n FROM passwords WHERE uuid = '%1'").arg(repeated))
                  .value(0)
                  .value(QStringLiteral("n"))
                  .toLongLong(),
              1);
}

TEST_F(SyncChangesTest, MergeRuleForCategoriesDropsServerOnlyMembers)
{
    const QString fresh = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000f1");
    // kCatA is local at T2, so the deleted T3 record wins and soft-deletes it; fresh is unknown
    // and live, so it is inserted; kCatB is unknown and already deleted, so it is skipped.
    await(helper->applyServerChanges({}, {categoryRecord(kCatA, QStringLiteral("remote-A"), kT3, true),
                                          categoryRecord(fresh, QStringLiteral("remote-new"), kT1),
                                          categoryRecord(kCatB, QStringLiteral("gone"), kT3, true)}));

    const QVariantMap updated = rawRow(QStringLiteral("categories"), kCatA);
    EXPECT_EQ(updated.value(QStringLiteral("name")).toString(), QStringLiteral("remote-A"));
    EXPECT_EQ(updated.value(QStringLiteral("is_deleted")).toInt(), 1);
    // An update keeps the local id even though the record carried 77.
    EXPECT_EQ(updated.value(QStringLiteral("id")).toInt(), 1);
    const QVariantMap inserted = rawRow(QStringLiteral("categories"), fresh);
    EXPECT_EQ(inserted.value(QStringLiteral("id")).toInt(), 2); // the service's id is not ours
    // The record carried icon_name "folder", yet the inserted row's is null, so that member is not
    // copied either.
    EXPECT_TRUE(inserted.value(QStringLiteral("icon_name")).isNull());
    EXPECT_EQ(inserted.value(QStringLiteral("is_deleted")).toInt(), 0);
    EXPECT_TRUE(rawRow(QStringLiteral("categories"), kCatB).isEmpty());
}

TEST_F(SyncChangesTest, EntriesResolveCategoryUuidsIncludingThoseOfTheSameReply)
{
    const QString e4 = QStringLiteral("eeeeeeee-0000-4000-8000-000000000004");
    // kEntry1 at T3 beats its local T2 copy and moves to kCatB, which exists only through the
    // category list of this same call, so categories must be applied before entries. e4 names a
    // category uuid with no row and is stored with a null category_id.
    await(helper->applyServerChanges(
        {entryRecord(kEntry1, QStringLiteral("moved"), kT3, false, kCatB),
         entryRecord(e4, QStringLiteral("orphan"), kT1, false, QStringLiteral("no-such-category"))},
        {categoryRecord(kCatB, QStringLiteral("remote-B"), kT1)}));

    // The id is read back rather than assumed, since it is assigned when the category is inserted.
    const qint64 catB = rawRow(QStringLiteral("categories"), kCatB).value(QStringLiteral("id")).toLongLong();
    EXPECT_EQ(rawRow(QStringLiteral("passwords"), kEntry1).value(QStringLiteral("category_id")).toLongLong(),
              catB);
    EXPECT_TRUE(rawRow(QStringLiteral("passwords"), e4).value(QStringLiteral("category_id")).isNull());
}

TEST_F(SyncChangesTest, AnUnknownEntryMemberFailsTheEntryBatchButKeepsTheCategories)
{
    const QString e4 = QStringLiteral("eeeeeeee-0000-4000-8000-000000000004");
    QVariantMap extra = entryRecord(kEntry3, QStringLiteral("x"), kT3);
    // Unlike category records, entry records keep user_id, so the insert names a column the
    // passwords table lacks.
    extra.insert(QStringLiteral("user_id"), 5); // entries are not cleaned of it
    // A try block rather than EXPECT_THROW, so the SQLite error message itself can be compared.
    try {
        await(helper->applyServerChanges({entryRecord(e4, QStringLiteral("first"), kT1), extra},
                                         {categoryRecord(kCatB, QStringLiteral("remote-B"), kT1)}));
        ADD_FAILURE() << "an unknown column was accepted";
    } catch (const SqliteError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("table passwords has no column named user_id"));
    }
    // The categories were committed before the entry batch failed and stay; e4, inserted earlier
    // in the same entry batch, was rolled back, and entry 3 kept its local site.
    EXPECT_FALSE(rawRow(QStringLiteral("categories"), kCatB).isEmpty());
    EXPECT_TRUE(rawRow(QStringLiteral("passwords"), e4).isEmpty()); // the whole entry batch failed
    EXPECT_EQ(site(kEntry3), QStringLiteral("local-3"));

    // Applying the same reply's categories again changes nothing (equal times).
    const auto before = raw(QStringLiteral("SELECT * FROM categories"));
    // The second application has the same T1 time as the stored kCatB row, so local wins and the
    // table is unchanged.
    await(helper->applyServerChanges({}, {categoryRecord(kCatB, QStringLiteral("again"), kT1)}));
    EXPECT_EQ(raw(QStringLiteral("SELECT * FROM categories")), before);
}

TEST_F(SyncChangesTest, MemberNamesNeverReachTheSqlText)
{
    const QString e4 = QStringLiteral("eeeeeeee-0000-4000-8000-000000000004");
    QVariantMap hostile = entryRecord(e4, QStringLiteral("x"), kT1);
    // A member name carrying SQL: the call throws SqliteError, and the categories table still has
    // its one seeded row afterwards.
    hostile.insert(QStringLiteral("site) VALUES ('a');DROP TABLE categories;--"), QStringLiteral("v"));
    EXPECT_THROW(await(helper->applyServerChanges({hostile}, {})), SqliteError);
    EXPECT_EQ(raw(QStringLiteral("SELECT * FROM categories")).size(), 1);

    // Values are bound, whatever they contain.
    QVariantMap quoted = entryRecord(e4, QStringLiteral("it's'); DROP TABLE passwords;--"), kT1);
    // The same quotes in a value are stored exactly as given.
    await(helper->applyServerChanges({quoted}, {}));
    EXPECT_EQ(site(e4), QStringLiteral("it's'); DROP TABLE passwords;--"));
}

TEST_F(SyncChangesTest, MissingOrUnparsableRequiredMembersFailTheBatch)
{
    // A record without uuid, an entry time "soon" and a category time "42" each fail with
    // AppException before anything is written, and entry 1 keeps its local site throughout.
    QVariantMap noUuid = entryRecord(kEntry1, QStringLiteral("x"), kT3);
    noUuid.remove(QStringLiteral("uuid"));
    EXPECT_THROW(await(helper->applyServerChanges({noUuid}, {})), AppException);
    EXPECT_THROW(await(helper->applyServerChanges(
                     {entryRecord(kEntry1, QStringLiteral("x"), QStringLiteral("soon"))}, {})),
                 AppException);
    EXPECT_THROW(await(helper->applyServerChanges(
                     {}, {categoryRecord(kCatA, QStringLiteral("x"), QStringLiteral("42"))})),
                 AppException);
    EXPECT_EQ(site(kEntry1), QStringLiteral("local-1"));
}
