/*
 * Clears the clipboard, and the selection where the platform has one, when the locker is
 * destroyed.
 */
#include "Locker.h"

#include <QClipboard>
#include <QGuiApplication>

TLocker::TLocker() = default;

TLocker::~TLocker() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear(QClipboard::Clipboard);
  if (clipboard->supportsSelection()) clipboard->clear(QClipboard::Selection);
}
