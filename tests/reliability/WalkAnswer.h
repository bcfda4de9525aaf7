#pragma once
// Gives the walk's response (WalkPlan.h) through the test window's own
// answer controls, as a participant would.

#include <QWidget>

#include "storage/Banker.h"

// Clicks the options or boxes, or types the free answer, of variant q shown
// at position k in the test window form (which must be shown).
void GiveWalkResponse(QWidget& form, const TQues& q, std::int32_t k);
