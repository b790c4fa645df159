// Fonts for the window: a named face where the system has it, otherwise the nearest face that
// covers simplified Chinese, as the system's font matcher finds it.
#pragma once

#include <QFont>
#include <QString>

namespace sorvelin {

enum class FontStyle { kSans, kSerif };

// The family to use for the named face: the face itself when installed, else the closest face
// of the same style (a Song face is a serif, a Hei or YaHei face a sans) that covers zh-cn.
QString NearestChineseFamily(const QString& face, FontStyle style, bool bold);

// A font of that face at the given character height in pixels.
QFont ChineseFont(const QString& face, FontStyle style, int pixel_size, bool bold);

// The window's default font: the platform's GUI font on Windows; elsewhere the nearest
// Chinese sans-serif face at 9 points (12 pixels), so that Chinese text fits the controls.
QFont DefaultGuiFont();

}  // namespace sorvelin
