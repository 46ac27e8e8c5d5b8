// Renders the application icon (the flame of the wizard's brand row on an accent tile) at build time:
//
//   render-icon OUTDIR
//
// writes OUTDIR/hicolor/scalable/apps/orvantic-installer.svg, OUTDIR/hicolor/NxN/apps/orvantic-installer.png for
// every desktop size, and OUTDIR/orvantic-installer.icns (the macOS icon file, PNG entries from 16 to 1024 pixels).
// Exits 0 when every file was written, 1 otherwise.
#include "Views/Symbols.h"
#include "Views/Theme.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QtEndian>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

const QString iconName = QStringLiteral("orvantic-installer");

// The sizes the desktop's icon theme asks for.
constexpr int desktopSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The icon in a square of side size: a rounded tile in the accent colour, lighter at the top, with the flame in white.
// The tile keeps a margin of a twelfth of the side, so the icon sits with others of its kind.
void drawIcon(QPainter& painter, qreal size) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal inset = size / 12.0;
    const QRectF tile(inset, inset, size - 2 * inset, size - 2 * inset);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0.0, Theme::accent().lighter(125));
    fill.setColorAt(1.0, Theme::accent());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal radius = tile.width() * 0.225;
    painter.drawRoundedRect(tile, radius, radius);

    const qreal side = tile.width() * 0.66;
    const QRectF flame(tile.center().x() - side / 2, tile.center().y() - side / 2, side, side);
    Symbols::paint(painter, QStringLiteral("flame.fill"), flame, Qt::white);
}

QImage render(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawIcon(painter, pixels);
    painter.end();
    return image;
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool writeSvg(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(QSize(512, 512));
    svg.setViewBox(QRectF(0, 0, 512, 512));
    svg.setTitle(QStringLiteral("Orvantic Installer"));
    svg.setDescription(QStringLiteral("The application icon: the flame of the wizard's brand row on an accent tile"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    drawIcon(painter, 512);
    return painter.end();
}

// The macOS icon file: "icns", the file's length, then one entry per image: a four-letter type, the entry's length
// (its eight header bytes included) and the PNG data. Lengths are big-endian.
QByteArray icns() {
    const std::vector<std::pair<const char*, int>> entries = {
        {"icp4", 16},   {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
        {"ic10", 1024}, {"ic11", 32}, {"ic12", 64}, {"ic13", 256}, {"ic14", 512}};
    QByteArray body;
    for (const auto& [type, pixels] : entries) {
        const QByteArray data = png(render(pixels));
        body += QByteArray(type, 4);
        body += QByteArray(4, '\0');
        qToBigEndian<quint32>(quint32(data.size() + 8), body.data() + body.size() - 4);
        body += data;
    }
    QByteArray file("icns", 4);
    file += QByteArray(4, '\0');
    qToBigEndian<quint32>(quint32(body.size() + 8), file.data() + 4);
    return file + body;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render-icon OUTDIR\n");
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = writeSvg(out.filePath(QStringLiteral("hicolor/scalable/apps/") + iconName + QStringLiteral(".svg")));
    for (int size : desktopSizes) {
        const QString dir = QStringLiteral("hicolor/%1x%1/apps/").arg(size);
        ok = write(out.filePath(dir + iconName + QStringLiteral(".png")), png(render(size))) && ok;
    }
    ok = write(out.filePath(iconName + QStringLiteral(".icns")), icns()) && ok;
    if (!ok)
        std::fprintf(stderr, "render-icon: could not write every file into %s\n", argv[1]);
    return ok ? 0 : 1;
}
