// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the ribbon's SVG strips into the PNG copies that a start reads
// instead: run after changing a ribbon SVG, then commit the PNG files.
//   render_pictures RESOURCES_RIBBON_FOLDER
//   render_pictures --unfiltered PNG...   (rewrites drawn PNGs, same pixels)
// The rows are stored unfiltered: a few kilobytes more, but reading them
// is little more than inflating, where undoing libpng's chosen filters
// (Paeth above all) costs several times that on every start.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <array>
#include <cstdint>
#include <cstdio>

#include "gui/common/png_pictures.h"
#include "gui/common/svg_icon.h"
#include "gui/ribbon/ribbon_images.h"

namespace {

std::uint32_t Crc32(const QByteArray& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (const char byte : bytes)
    crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

void AppendBigEndian(QByteArray& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.append(static_cast<char>((value >> shift) & 0xff));
}

QByteArray Chunk(const char* type, const QByteArray& data) {
  const QByteArray typed = QByteArray(type) + data;
  QByteArray chunk;
  AppendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk += typed;
  AppendBigEndian(chunk, Crc32(typed));
  return chunk;
}

// An 8-bit RGBA PNG whose every row has filter type 0 (none).
QByteArray UnfilteredPng(const QImage& image) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  QByteArray rows;
  for (int y = 0; y < rgba.height(); ++y) {
    rows.append('\0');
    rows.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), rgba.width() * 4);
  }
  QByteArray header;
  AppendBigEndian(header, static_cast<std::uint32_t>(rgba.width()));
  AppendBigEndian(header, static_cast<std::uint32_t>(rgba.height()));
  header.append("\x08\x06\x00\x00\x00", 5);  // depth 8, RGBA, deflate, filters, no interlace
  // qCompress puts the length in front of the zlib stream.
  const QByteArray deflated = qCompress(rows, 9).mid(4);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", deflated) +
         Chunk("IEND", {});
}

bool Write(const QString& target, const QImage& image) {
  QFile out(target);
  if (image.isNull() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      out.write(UnfilteredPng(image)) < 0 || !out.flush()) {
    std::fprintf(stderr, "render_pictures: cannot write %s\n", qPrintable(target));
    return false;
  }
  std::printf("%s\n", qPrintable(target));
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList arguments = QGuiApplication::arguments().mid(1);
  if (arguments.value(0) == QStringLiteral("--unfiltered")) {
    for (const QString& file : arguments.mid(1)) {
      const QImage image = qelmor::gui::ReadPng(file);
      if (image.isNull()) {
        std::fprintf(stderr, "render_pictures: %s is not a PNG\n", qPrintable(file));
        return 1;
      }
      if (!Write(file, image)) return 1;
    }
    return 0;
  }
  if (arguments.size() != 1) {
    std::fputs("usage: render_pictures RESOURCES_RIBBON_FOLDER | --unfiltered PNG...\n", stderr);
    return 2;
  }
  qelmor::gui::EnsureRibbonResources();
  const QDir folder(arguments.first());
  for (const qelmor::gui::RibbonStrip& strip : qelmor::gui::kPreRenderedStrips) {
    const QString file = QString::fromLatin1(strip.file);
    const QString target =
        folder.filePath(QFileInfo(qelmor::gui::PreRenderedName(file, strip.side)).fileName());
    if (!Write(target, qelmor::gui::RenderSvgStrip(file, strip.cell_count, strip.side))) return 1;
  }
  return 0;
}
