#pragma once
// Helpers for the tests of forms: answering modal windows from a timer,
// typing Cyrillic, waiting for a window to become active.

#include <QString>
#include <QWidget>
#include <functional>

// Runs action on the active modal widget as soon as there is one (polling),
// or gives up after timeoutMs; a guard so that a failing test cannot hang.
void WhenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

// Shows w, activates it and waits until it is the active window.
bool ShowActive(QWidget* w);

// The object name of the application's focus widget, "(none)" without one.
QString FocusName();

// Types text into w one character at a time (QTest::keyClicks cannot type
// Cyrillic).
void TypeText(QWidget* w, const QString& text);
