#pragma once
// The audit of a protocol against its bank: everything the protocol states
// about the test is recomputed from its recorded answers ("Resp"), the
// bank's answer keys and the rules of the test window (src/delivery), and
// every disagreement is named.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "storage/Banker.h"
#include "storage/Header.h"

// One thing the protocol states that its answers and the bank do not give.
struct TDisagreement {
  std::string Where;       // section, e.g. "Clip_003"
  std::string Key;         // key, empty when the section as a whole is meant
  std::string Stated;      // what the protocol holds (UTF-8)
  std::string Recomputed;  // what the bank, the answers and the rules give
};

// One task position as recomputed.
struct TPositionReview {
  std::int32_t Task = 0;      // bank number of the task shown
  std::int32_t Ques = 0;      // its variant
  bool Answered = false;      // left with "Далее": its answer counts
  std::int32_t Comp = 0;      // 1 when the recorded answer matches the key
  std::int32_t Seconds = -1;  // time on the task, -1 when the protocol cannot tell
};

// How many disagreements of one protocol are kept and printed; the rest are
// only counted, so that a file made of thousands of faults gives a line that
// can be read.
inline constexpr std::size_t kListedDisagreements = 20;

struct TAudit {
  // Not 0 when the protocol belongs to another test: the first of "Bank"'s
  // keys that differs, as a disagreement.
  bool OtherTest = false;
  std::vector<TDisagreement> Disagreements;  // the first kListedDisagreements
  std::size_t Unlisted = 0;                  // how many more there were
  std::vector<TPositionReview> Positions;    // positions 1.. as far as the session went
  std::size_t Count() const { return Disagreements.size() + Unlisted; }
  bool Agrees() const { return !OtherTest && Count() == 0; }
};

// What every protocol of one bank is checked against, prepared once.
class TAuditor {
 public:
  explicit TAuditor(const TBank& bank);

  // Audits the loaded protocol store of the file named name ("SSS-PPP.p").
  TAudit Audit(const TMemFile& store, const std::string& name) const;

  const TBank& Bank() const { return bank_; }

 private:
  const TBank& bank_;
  TMemFile header_;                  // "Bank" and "Test" as a new protocol records them
  std::vector<std::int32_t> steps_;  // the step codes a session passes, in order
};

// The audit's line for one protocol: "name: OK", or the name followed by
// each disagreement kept and the count of the others.
std::string AuditLine(const std::string& name, const TAudit& audit);

// Loads the bank at path with password; throws TToolError with the
// program's words when it cannot be opened or the password is wrong.
void LoadBankForAudit(const std::string& path, std::int32_t password, TBank& bank);

// One protocol of a folder as read and audited; Store is null when the file
// does not load (its audit is then empty).
struct TReviewed {
  std::string Name;
  const TMemFile* Store = nullptr;
  TAudit Audit;
};

// Loads (within the limits of LoadProtocolWithinLimits) and audits every
// protocol ("NNN-NNN.p", ProtocolNames) of folder in the order of
// their names and hands each to each, one at a time. A file that does not
// load gets a message on err. Returns 0 when every protocol loaded and
// agrees, 1 otherwise.
int ReviewFolder(const std::string& folder, const TAuditor& auditor, std::ostream& err,
                 const std::function<void(const TReviewed&)>& each);

// zorkan-prot audit: one line per protocol of folder, then a summary line.
int AuditFolder(const std::string& folder, const std::string& bankPath, std::int32_t password,
                std::ostream& out, std::ostream& err);
