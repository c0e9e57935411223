// The protected store against a real Secret Service (gnome-keyring in a private D-Bus
// session started by tests/support/with-keyring).
#include "app_exception.h"
#include "preference_keys.h"
#include "protected_store.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

using kelmora_test::awaitTask;

TEST(ProtectedStore, WriteReadReplaceDelete)
{
    ProtectedStore store;
    const QString key = PreferenceKeys::masterPasswordForBiometric;
    // Removing first clears anything an earlier run left in the shared keyring, so the read that
    // follows can expect nothing.
    awaitTask(store.remove(key));
    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);

    // Non-ASCII letters, an emoji outside the Basic Multilingual Plane and double quotes check
    // that the value comes back unchanged.
    const QString secret = QStringLiteral("Contraseña maestra 🔑 with \"quotes\"");
    awaitTask(store.write(key, secret));
    EXPECT_EQ(awaitTask(store.read(key)), secret);

    // A second write to the same key replaces the value rather than failing or keeping the first
    // one.
    awaitTask(store.write(key, QStringLiteral("second")));
    EXPECT_EQ(awaitTask(store.read(key)), QStringLiteral("second"));
    // Another key is independent.
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("other_key"))), std::nullopt);

    awaitTask(store.remove(key));
    EXPECT_EQ(awaitTask(store.read(key)), std::nullopt);
}

// The setup remove above also depends on this: removing an absent key must not throw.
TEST(ProtectedStore, DeletingAnAbsentKeyIsNoError)
{
    ProtectedStore store;
    EXPECT_NO_THROW(awaitTask(store.remove(QStringLiteral("never_written"))));
}
