/*
 * Reads a numeric field's text as an integer within low..high, or marks the field and raises an
 * error naming the range.
 */
#include "ui/ReadIntField.h"

#include <QLineEdit>

#include "base/ProgramError.h"
#include "storage/Cp1251.h"
#include "storage/Header.h"

int ReadIntField(QLineEdit* field, int low, int high) {
  std::string bytes;
  std::int32_t value = 0;
  if (Utf8ToCp1251(field->text().toStdString(), bytes) && TryParseInteger(bytes, value) &&
      low <= value && value <= high)
    return value;
  // Focus and selection are set before the throw, so the field is the active control while the
  // message shows.
  field->setFocus();
  field->selectAll();
  throw EProgramError(
      QString::asprintf("Недопустимое значение.\nУкажите целое число от %d до %d.", low, high)
          .toStdString());
}
