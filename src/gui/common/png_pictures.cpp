// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/common/png_pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>

#include <cstring>

namespace qelmor::gui {

namespace {

// The hexadecimal digits of a value's bytes as QPixmap's file cache writes
// them: byte by byte in memory order, the low digit first.
template <typename T>
QString CacheHex(T value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  QString text;
  for (const unsigned char byte : bytes) {
    text += QLatin1Char(kDigits[byte & 0xf]);
    text += QLatin1Char(kDigits[byte >> 4]);
  }
  return text;
}

// The key under which QPixmap(file) looks for a picture loaded before.
QString PixmapFileKey(const QString& file) {
  const QFileInfo info(file);
  constexpr unsigned kPixmapType = 0;  // QPlatformPixmap::PixmapType
  return QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
         CacheHex(static_cast<unsigned>(info.lastModified().toSecsSinceEpoch())) +
         CacheHex(static_cast<quint64>(info.size())) + CacheHex(kPixmapType);
}

}  // namespace

QImage ReadPng(const QString& file) {
  if (!QFile::exists(file)) return {};
  QImageReader reader(file, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

void PreloadStylePictures() {
  const QString group_box =
      QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
  const QString key = PixmapFileKey(group_box);
  if (QPixmapCache::find(key, nullptr)) return;
  const QImage image = ReadPng(group_box);
  // Should another Qt name it otherwise, Fusion loads it itself, as before.
  if (!image.isNull()) QPixmapCache::insert(key, QPixmap::fromImage(image));
}

}  // namespace qelmor::gui
