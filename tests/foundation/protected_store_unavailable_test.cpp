// The protected store with no Secret Service reachable (the test runs without a session
// bus): every operation must fail towards its caller instead of falling back to a
// plaintext file.
#include "app_exception.h"
#include "protected_store.h"

#include "support/await_task.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using kelmora_test::awaitTask;

TEST(ProtectedStoreUnavailable, EveryOperationFails)
{
    ProtectedStore store;
    try {
        awaitTask(store.write(QStringLiteral("k"), QStringLiteral("secret value")));
        FAIL() << "write succeeded without a Secret Service";
    } catch (const AppException &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("protected store: ")));
        EXPECT_FALSE(error.message().contains(QStringLiteral("secret value")));
    }
    EXPECT_THROW(awaitTask(store.read(QStringLiteral("k"))), AppException);
    EXPECT_THROW(awaitTask(store.remove(QStringLiteral("k"))), AppException);
}
