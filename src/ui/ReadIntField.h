#pragma once
// ReadIntField: the value of a numeric entry field for the "Далее" checks.

class QLineEdit;

// The whole text of field read by the store's integer text rule (leading
// blanks, a sign, decimal or hexadecimal digits). A valid value within
// low..high is returned; otherwise the field becomes the form's active
// control with all its text selected, and EProgramError is raised with
// "Недопустимое значение.\nУкажите целое число от low до high."
int ReadIntField(QLineEdit* field, int low, int high);
