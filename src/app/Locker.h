#pragma once
// TLocker: the station lock-down, taken before the first form is shown and
// released after the last one, on every way out. For now it empties the
// clipboard at release, so nothing typed or copied during the session is
// left behind for the next user of the station.

class TLocker {
 public:
  TLocker();
  ~TLocker();
  TLocker(const TLocker&) = delete;
  TLocker& operator=(const TLocker&) = delete;
};
