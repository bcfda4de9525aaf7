/*
 * Builds the one font the forms use, tried family by family.
 */
#include "Style.h"

QFont FormFont() {
  QFont font;
  font.setFamilies({"Liberation Sans", "DejaVu Sans", "Arial"});
  font.setPixelSize(11);
  font.setBold(true);
  return font;
}
