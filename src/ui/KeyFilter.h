#pragma once
// TKeyFilter: the key filter of one entry field. Every character typed into
// the field is judged, before the field sees it (and before it turns letters
// to capitals), by the field's admitted set: an admitted character passes
// unchanged; any other one, control characters and characters without a
// Windows-1251 byte included, never reaches the field and the warning beep
// sounds. Keys that type no character (arrows, Home, End, Delete, Insert,
// F-keys, modifiers alone) pass untouched. Backspace types 8, Tab 9, Enter
// 13 and Escape 27; a letter with Ctrl types a control character, so copy
// and paste by keys are refused, and so are the other clipboard keys
// (Shift+Insert, Ctrl+Insert, Shift+Delete). Text cannot enter around the
// keys either: the field gets no context menu, no middle-click paste of the
// selection and no drops, and text committed by an input method is judged
// like typed text.

#include <QObject>

#include "ui/Tools.h"

class QKeyEvent;
class QLineEdit;
class TMessages;

class TKeyFilter : public QObject {
  Q_OBJECT

 public:
  // Watches edit from now on; the filter is a child of edit and goes with it.
  // The extra characters of admitted must outlive the filter.
  TKeyFilter(QLineEdit* edit, TAdmittedChars admitted, TMessages& messages);

  // The free answer changes its admitted set with every task.
  void SetAdmitted(TAdmittedChars admitted) { admitted_ = admitted; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeyAdmitted(const QKeyEvent* key) const;
  bool TextAdmitted(const QString& text) const;
  bool Refuse(QEvent* event);

  TAdmittedChars admitted_;
  TMessages& messages_;
};

TKeyFilter* AttachKeyFilter(QLineEdit* edit, TKeyFilterKind kind, TMessages& messages);
TKeyFilter* AttachKeyFilter(QLineEdit* edit, TAdmittedChars admitted, TMessages& messages);
