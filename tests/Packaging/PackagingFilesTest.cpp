// The files the build makes for the packages: the icon in every form (desktop PNGs, SVG, the macOS icon file), the
// macOS bundle's Info.plist and the desktop entry.
#include "Environment/Checks.h"
#include "TestSupport.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QXmlStreamReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The folder comes in as a macro from the build. QStringLiteral needs a literal, so the definition
// has to expand to a quoted string.
const QString iconDir = QStringLiteral(ORVANTIC_ICON_DIR);

TEST(AppIcon, EveryDesktopSizeIsASquareTileOnATransparentMargin) {
    // A fatal assertion returns from the lambda alone, so a missing size is reported and the loop
    // goes on with the next. For size 16 the pixels read are (0, 0), (15, 15) and (4, 8).
    const auto check = [&](int size) {
        const QString path = iconDir + QStringLiteral("/hicolor/%1x%1/apps/orvantic-installer.png").arg(size);
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size)) << path.toStdString();
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0) << size;
        // The tile is opaque beside the flame, a quarter of the way in on the middle row.
        EXPECT_EQ(qAlpha(image.pixel(size / 4, size / 2)), 255) << size;
    };
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        check(size);
    }
}

TEST(AppIcon, SvgIsADrawingOfPaths) {
    QFile file(iconDir + QStringLiteral("/hicolor/scalable/apps/orvantic-installer.svg"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString root;
    int paths = 0;
    // Malformed XML also ends this loop, because atEnd() turns true on an error. The hasError()
    // check after it tells a broken file from a finished one, even when enough paths were already
    // counted.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The first start element is the document's root; later elements leave it as it is.
        if (root.isEmpty())
            root = xml.name().toString();
        if (xml.name() == QLatin1String("path"))
            ++paths;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, QStringLiteral("svg"));
    EXPECT_GE(paths, 2); // the tile and the flame
}

// The macOS icon file: "icns", its length, then entries of a type, a length (header included) and PNG data.
TEST(AppIcon, IcnsHoldsEveryRetinaPairAsPng) {
    const QByteArray icns = TestSupport::readFile(iconDir + QStringLiteral("/orvantic-installer.icns"));
    // The header is eight bytes long. The test must stop here on a shorter file, because the
    // length is read at offset 4 next.
    ASSERT_GE(icns.size(), 8);
    EXPECT_EQ(icns.left(4), QByteArray("icns"));
    EXPECT_EQ(qFromBigEndian<quint32>(icns.constData() + 4), quint32(icns.size()));

    QMap<QByteArray, int> sides;
    qsizetype at = 8;
    // The loop needs room for a whole entry header. One to seven stray bytes at the end stop it
    // too, and the comparison of at with the file size then fails.
    while (at + 8 <= icns.size()) {
        const QByteArray type = icns.mid(at, 4);
        const quint32 length = qFromBigEndian<quint32>(icns.constData() + at + 4);
        // The length counts its own header. A smaller value would wrap around in length - 8, and
        // zero would keep the loop on the same entry.
        ASSERT_GE(length, 8u) << type.toStdString();
        ASSERT_LE(at + qsizetype(length), icns.size()) << type.toStdString();
        // An entry at offset 8 with length 108 has its data in bytes 16 to 115, and the next entry
        // starts at 116.
        const QByteArray data = icns.mid(at + 8, length - 8);
        EXPECT_TRUE(data.startsWith("\x89PNG")) << type.toStdString();
        const QImage image = QImage::fromData(data, "PNG");
        EXPECT_EQ(image.width(), image.height()) << type.toStdString();
        // An image that can't be decoded has width and height 0. It passes the square check but is
        // stored as 0, which the expected table rejects.
        sides.insert(type, image.width());
        at += length;
    }
    EXPECT_EQ(at, icns.size());
    // Several types share a width, so the table goes by type. Comparing whole maps fails on a
    // missing type, an extra one and a wrong size alike.
    const QMap<QByteArray, int> expected = {{"icp4", 16},  {"icp5", 32},  {"icp6", 64},   {"ic07", 128},
                                            {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32},
                                            {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
    EXPECT_EQ(sides, expected);
}

// The top-level dictionary of a property list, with every value as text ("true"/"false" for booleans).
QMap<QString, QString> plistValues(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&file);
    QMap<QString, QString> values;
    QString key;
    // The number of elements open at this point; each branch below has to leave it right for the
    // next token.
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const QString name = xml.name().toString();
        if (depth != 3) // plist > dict > entries
            continue;
        if (name == QLatin1String("key")) {
            key = xml.readElementText();
            // readElementText() has already consumed the end tag, so the loop won't see it.
            // Without this step the next key would count as depth 4 and be skipped.
            --depth;
        } else if (name == QLatin1String("true") || name == QLatin1String("false")) {
            // The end tag of a boolean still comes through the loop, which lowers the depth there.
            values.insert(key, name);
        } else if (name == QLatin1String("string")) {
            values.insert(key, xml.readElementText());
            --depth;
        } else {
            // An array is stored as "<array>". Its children lie at depth 4 or deeper and are
            // skipped.
            values.insert(key, QStringLiteral("<%1>").arg(name));
        }
    }
    // A file that breaks off half way gives an empty map, the same as one that can't be opened, so
    // callers check for empty first.
    return xml.hasError() ? QMap<QString, QString>{} : values;
}

TEST(BundleInfo, NamesTheBundleItsVersionAndTheMinimumMacOSTheChecksAccept) {
    const QMap<QString, QString> info = plistValues(QStringLiteral(ORVANTIC_INFO_PLIST));
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.value(QStringLiteral("CFBundleIdentifier")), QStringLiteral("com.orvantic.installer"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleName")), QStringLiteral("Orvantic Installer"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleExecutable")), QStringLiteral("Orvantic Installer"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundlePackageType")), QStringLiteral("APPL"));
    EXPECT_EQ(info.value(QStringLiteral("NSHighResolutionCapable")), QStringLiteral("true"));
    EXPECT_EQ(info.value(QStringLiteral("CFBundleIconFile")), QStringLiteral("orvantic-installer.icns"));

    const QString version =
        QString::fromUtf8(TestSupport::readFile(TestSupport::sourceDir() + QStringLiteral("/payload/VERSION")))
            .trimmed();
    EXPECT_EQ(info.value(QStringLiteral("CFBundleShortVersionString")), version);
    EXPECT_EQ(info.value(QStringLiteral("CFBundleVersion")), version);

    // The system the bundle asks for is exactly the oldest one the checks let through.
    const QStringList minimum = info.value(QStringLiteral("LSMinimumSystemVersion")).split(QLatin1Char('.'));
    // Both parts are read by index below, so a value such as "13" or "13.0.0" has to stop the test
    // here.
    ASSERT_EQ(minimum.size(), 2);
    const Platform::OSVersion oldest{minimum[0].toInt(), minimum[1].toInt(), 0};
    EXPECT_TRUE(Checks::macOSSupported(oldest));
    // A minimum of 13.3 gives 13.2.99, and 13.0 gives 12.99.99, since the minor number can't go
    // below zero.
    const Platform::OSVersion justBefore = oldest.minor > 0 ? Platform::OSVersion{oldest.major, oldest.minor - 1, 99}
                                                            : Platform::OSVersion{oldest.major - 1, 99, 99};
    EXPECT_FALSE(Checks::macOSSupported(justBefore));
}

TEST(DesktopEntry, StartsTheProgramWithItsIconInEnglishAndTurkish) {
    const QString text = QString::fromUtf8(TestSupport::readFile(
        TestSupport::sourceDir() + QStringLiteral("/packaging/linux/orvantic-installer.desktop")));
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // takeFirst() needs a line to take.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("[Desktop Entry]"));
    QMap<QString, QString> entry;
    for (const QString& line : lines) {
        // The first equals sign ends the key, so a value may hold more of them. A comment or a
        // second group header without one stops the test.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        ASSERT_GT(eq, 0) << line.toStdString();
        // Checked before the insert, which would silently replace the earlier value.
        EXPECT_FALSE(entry.contains(line.left(eq))) << "twice: " << line.toStdString();
        entry.insert(line.left(eq), line.mid(eq + 1));
    }
    EXPECT_EQ(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Orvantic Installer"));
    EXPECT_EQ(entry.value(QStringLiteral("Name[tr]")), QStringLiteral("Orvantic Kurulum"));
    // The whole value is compared, so an added argument or field code fails as well.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("orvantic-installer"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), QStringLiteral("orvantic-installer"));
    EXPECT_EQ(entry.value(QStringLiteral("Terminal")), QStringLiteral("false"));
}

} // namespace
