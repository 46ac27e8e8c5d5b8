// The install-info file of an installation folder: read back as its trimmed text, absent when blank.
#include "FuzzSupport.h"
#include "Installation/InstallInfo.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    FUZZ_CHECK(dir.isValid());
    const QByteArray bytes = Fuzz::bytes(data, size);
    QFile file(InstallInfo::path(dir.path()));
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    file.close();

    const std::optional<QString> info = InstallInfo::read(dir.path());
    const QString expected = QString::fromUtf8(bytes).trimmed();
    FUZZ_CHECK(info.has_value() == !expected.isEmpty());
    if (info)
        FUZZ_CHECK(*info == expected);
    return 0;
}
