/*
 * Picks font families for Chinese text. A face listed in the font database is used as named;
 * otherwise Windows gets a fixed serif or sans family, and other systems ask fontconfig for its
 * best match. ChineseFont and DefaultGuiFont build their QFonts on that choice.
 */
#include "app/font_matcher.h"

#include <QFontDatabase>
#include <QStringList>

#if !defined(_WIN32)
#include <fontconfig/fontconfig.h>
#endif

namespace sorvelin {

QString NearestChineseFamily(const QString& face, FontStyle style, bool bold) {
  // An exact family name in the database wins before any matching, on every platform.
  if (QFontDatabase::families().contains(face)) {
    return face;
  }
#if defined(_WIN32)
  Q_UNUSED(bold);
  return style == FontStyle::kSerif ? QStringLiteral("SimSun") : QStringLiteral("Microsoft YaHei");
#else
  const QByteArray face_utf8 = face.toUtf8();
  FcPattern* pattern = FcPatternCreate();
  // The named face is asked for first and the generic family second, so fontconfig falls back to a
  // like face covering zh-cn.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face_utf8.constData()));
  FcPatternAddString(
      pattern, FC_FAMILY,
      reinterpret_cast<const FcChar8*>(style == FontStyle::kSerif ? "serif" : "sans-serif"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // FcFontMatch expects a pattern that has already had both substitutions applied.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  QString family = face;
  FcChar8* name = nullptr;
  // With no match, or no family in it, the requested name comes back unchanged.
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
    family = QString::fromUtf8(reinterpret_cast<const char*>(name));
  }
  if (match != nullptr)
    FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
#endif
}

QFont ChineseFont(const QString& face, FontStyle style, int pixel_size, bool bold) {
  QFont font(NearestChineseFamily(face, style, bold));
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  font.setStyleHint(style == FontStyle::kSerif ? QFont::Serif : QFont::SansSerif);
  return font;
}

QFont DefaultGuiFont() {
#if defined(_WIN32)
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
#else
  return ChineseFont(QStringLiteral("sans-serif"), FontStyle::kSans, 12, false);
#endif
}

}  // namespace sorvelin
