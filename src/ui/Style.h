#pragma once
// The look shared by every form: the font and the named colours.

#include <QColor>
#include <QFont>

inline const QColor kNavy{0, 0, 128};
inline const QColor kMaroon{128, 0, 0};
inline const QColor kGreen{0, 128, 0};
inline const QColor kBlack{0, 0, 0};

// The application's title: every form's and message box's caption.
inline constexpr char kAppTitle[] = "Зоркан";

// A bold Cyrillic sans serif with a character height of 11 pixels.
QFont FormFont();
