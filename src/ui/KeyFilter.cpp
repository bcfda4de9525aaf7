#include "ui/KeyFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "storage/Cp1251.h"
#include "ui/Messages.h"

namespace {

// Keys that stand for a character the field would receive, whatever text
// the platform puts into their events.
QString EditKeyText(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return QStringLiteral("\b");
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return QStringLiteral("\t");
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return QStringLiteral("\r");
    case Qt::Key_Escape:
      return QStringLiteral("\x1b");
    default:
      return {};
  }
}

// Arrows, Home, Delete, F-keys, dead keys, modifiers: Qt numbers them from
// Key_Escape up and they type nothing themselves (the platform may still
// attach a text, such as 0x7F for Delete).
bool TypesNoCharacter(int key) { return key >= Qt::Key_Escape && key != Qt::Key_unknown; }

bool IsClipboardKey(const QKeyEvent* key) {
  return key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Copy) ||
         key->matches(QKeySequence::Cut);
}

// Ctrl turns a key into a control character; Ctrl with Alt is AltGr on
// Windows and types the key's own character.
bool WithCtrlOnly(const QKeyEvent* key) {
  const Qt::KeyboardModifiers mods = key->modifiers();
  return (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
}

bool IsMouseEvent(QEvent::Type type) {
  return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
         type == QEvent::MouseButtonDblClick;
}

}  // namespace

TKeyFilter::TKeyFilter(QLineEdit* edit, TAdmittedChars admitted, TMessages& messages)
    : QObject(edit), admitted_(admitted), messages_(messages) {
  edit->installEventFilter(this);
}

bool TKeyFilter::TextAdmitted(const QString& text) const {
  std::string bytes;
  if (!Utf8ToCp1251(text.toStdString(), bytes)) return false;
  for (const unsigned char c : bytes)
    if (!admitted_.Admits(c)) return false;
  return true;
}

bool TKeyFilter::KeyAdmitted(const QKeyEvent* key) const {
  if (IsClipboardKey(key)) return false;
  const QString editKey = EditKeyText(key->key());
  if (!editKey.isEmpty()) return TextAdmitted(editKey);
  if (TypesNoCharacter(key->key()) || key->text().isEmpty()) return true;
  if (WithCtrlOnly(key)) return false;
  return TextAdmitted(key->text());
}

bool TKeyFilter::Refuse(QEvent* event) {
  event->accept();
  messages_.ErrorBeep();
  return true;
}

bool TKeyFilter::eventFilter(QObject*, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress)
    return !KeyAdmitted(static_cast<QKeyEvent*>(event)) && Refuse(event);
  if (type == QEvent::InputMethod)
    return !TextAdmitted(static_cast<QInputMethodEvent*>(event)->commitString()) && Refuse(event);
  if (type == QEvent::ContextMenu) {
    event->accept();
    return true;
  }
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    event->ignore();
    return true;
  }
  if (IsMouseEvent(type)) return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
  return false;
}

TKeyFilter* AttachKeyFilter(QLineEdit* edit, TKeyFilterKind kind, TMessages& messages) {
  return new TKeyFilter(edit, AdmittedBy(kind), messages);
}

TKeyFilter* AttachKeyFilter(QLineEdit* edit, TAdmittedChars admitted, TMessages& messages) {
  return new TKeyFilter(edit, admitted, messages);
}
