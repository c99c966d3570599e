// Any bytes as a users file: the reader must neither crash nor half-load, and a file it accepts
// must come back the same once written again.

#include "UsersFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    UsersFile::Contents read = UsersFile::decode(input);
    if (read.status != UsersFile::Status::Ok) {
        if (read.users.CountUsers() != 0 || read.problem.isEmpty())
            std::abort();
        return 0;
    }
    // Hashing old clear passwords is deliberately slow; round-trip only files without them.
    if (read.users.hasLegacyPasswords())
        return 0;
    const auto written = UsersFile::encode(read.users, QDateTime());
    if (!written)
        return 0;
    const UsersFile::Contents again = UsersFile::decode(*written);
    if (again.status != UsersFile::Status::Ok || again.users.CountUsers() != read.users.CountUsers()
        || again.users.securityKey != read.users.securityKey)
        std::abort();
    for (int i = 1; i <= read.users.CountUsers(); ++i) {
        const QString name = read.users.userName(i);
        if (again.users.userName(i) != name || again.users.userAl(name) != read.users.userAl(name)
            || again.users.userCreator(name) != read.users.userCreator(name))
            std::abort();
    }
    return 0;
}
