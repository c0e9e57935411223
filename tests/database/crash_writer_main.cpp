// Writes entries into the vault file given as argument, one awaited addPassword at a time,
// and acknowledges each on standard output ("<n>\n") only after the operation returned.
// The crash test kills it with SIGKILL at a random moment.
#include "database_helper.h"
#include "secure_buffer.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    DatabaseHelper database(QString::fromLocal8Bit(argv[1]));
    const int first = QString::fromLatin1(argv[2]).toInt();
    auto key = std::make_shared<SecureBuffer>(32);
    for (std::size_t i = 0; i < key->size(); ++i)
        key->data()[i] = static_cast<std::uint8_t>(7 * i);

    for (int n = first;; ++n) {
        const QVariantMap entry{{QStringLiteral("site"), QStringLiteral("entry-%1").arg(n)},
                                {QStringLiteral("password"), QStringLiteral("secret-%1").arg(n)}};
        static_cast<void>(QCoro::waitFor(database.addPassword(entry, key)));
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
